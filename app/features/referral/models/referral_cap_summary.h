#pragma once

#include "features/referral/models/referral_read.h"

#include <optional>

// The user-level cap on rewards, in US dollars; no limit means no cap.
struct ReferralCapSummary
{
    double usedUsd = 0;
    std::optional<double> limitUsd;
    std::optional<double> remainingUsd;
    bool isReached = false;

    qint64 usedCredits() const { return ReferralRead::usdToCredits(usedUsd); }
    std::optional<qint64> limitCredits() const;
    std::optional<qint64> remainingCredits() const;
    // The used part of the limit, 0 to 1; 0 without a limit or with a limit of 0.
    double usedShare() const;

    static ReferralCapSummary fromJson(const Json &json);
};
