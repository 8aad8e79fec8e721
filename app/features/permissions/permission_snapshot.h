#pragma once

#include "core/encodable_value.h"

#include <QMap>
#include <QString>

// What the host reports about the operating-system permissions: its platform ("ios",
// "android", ...) and a status per permission key ("granted", "denied", ...).
struct PermissionSnapshot
{
    QString platform;
    QMap<QString, QString> statuses;

    // "unknown" for a permission the host did not report.
    QString status(const QString &key) const;

    // The snapshot in a "getPermissionStatuses" reply. Throws AppException ("Permission
    // status unavailable") for an empty reply and FormatException when the reply is not a
    // map, its "platform" is not a text or its "statuses" is not a map of texts.
    static PermissionSnapshot fromReply(const EncodableValue &reply);

    bool operator==(const PermissionSnapshot &) const = default;
};
