#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One purchased pack of credits: a paid part and a bonus part, each with its own expiry.
struct CreditLot
{
    QString source;
    double remainingPoints = 0;
    double remainingPaidPoints = 0;
    double remainingBonusPoints = 0;
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> bonusExpiresAt;

    // Without "remainingPaidPoints" the paid part is the rest after the bonus; a
    // "bonusExpiresAt" key holding null means no bonus expiry, no key the lot's own.
    static CreditLot fromJson(const Json &json);
};
