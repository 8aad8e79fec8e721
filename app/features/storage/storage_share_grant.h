#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Access to an artifact given to a user or an organisation.
struct StorageShareGrant
{
    QString id;
    // "user", or "tenant" for an organisation.
    QString scope = QStringLiteral("user");
    std::optional<QString> recipientEmail;
    std::optional<QString> recipientName;
    std::optional<QString> recipientTenantName;
    QString status;
    std::optional<QDateTime> expiresAt;

    static StorageShareGrant fromJson(const Json &json);

    bool operator==(const StorageShareGrant &) const = default;
};
