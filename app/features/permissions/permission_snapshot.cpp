/*
 * Turns the host's reply about permissions into a typed snapshot and answers lookups on it. The
 * reply must be a map holding a platform text and a nested map of texts. Parsing stops with an
 * exception at the first part of another shape, so a caller gets a whole snapshot or none.
 */
#include "features/permissions/permission_snapshot.h"

#include "core/app_exception.h"
#include "core/format_exception.h"

QString PermissionSnapshot::status(const QString &key) const
{
    return statuses.value(key, QStringLiteral("unknown"));
}

PermissionSnapshot PermissionSnapshot::fromReply(const EncodableValue &reply)
{
    // Tested before the map check: a null reply is not a map either, and would otherwise surface
    // as a FormatException.
    if (reply.isNull())
        throw AppException(QStringLiteral("Permission status unavailable"));
    const EncodableMap *map = reply.as<EncodableMap>();
    if (!map)
        throw FormatException(QStringLiteral("Permission statuses are not a map"));
    PermissionSnapshot snapshot;
    const EncodableValue *platform = map->find(EncodableValue(QStringLiteral("platform")));
    const QString *platformText = platform ? platform->as<QString>() : nullptr;
    if (!platformText)
        throw FormatException(QStringLiteral("Permission platform is not a text"));
    snapshot.platform = *platformText;
    const EncodableValue *statuses = map->find(EncodableValue(QStringLiteral("statuses")));
    const EncodableMap *entries = statuses ? statuses->as<EncodableMap>() : nullptr;
    if (!entries)
        throw FormatException(QStringLiteral("Permission statuses are not a map"));
    // One entry whose key or value is not a text rejects the whole reply, even after others were
    // inserted.
    for (const auto &[key, value] : *entries) {
        const QString *name = key.as<QString>();
        const QString *status = value.as<QString>();
        if (!name || !status)
            throw FormatException(QStringLiteral("Permission statuses are not texts"));
        snapshot.statuses.insert(*name, *status);
    }
    return snapshot;
}
