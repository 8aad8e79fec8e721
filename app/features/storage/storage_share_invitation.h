#pragma once

#include "core/json.h"

#include <QString>

// An e-mail invitation to an artifact that has not been accepted yet.
struct StorageShareInvitation
{
    QString id;
    QString email;
    QString scope = QStringLiteral("user");
    QString status;

    static StorageShareInvitation fromJson(const Json &json);

    bool operator==(const StorageShareInvitation &) const = default;
};
