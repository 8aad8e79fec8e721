#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Credits the platform granted, with what is left of them.
struct CreditGrant
{
    QString kind;
    double remainingPoints = 0;
    std::optional<QDateTime> expiresAt;

    static CreditGrant fromJson(const Json &json);
};
