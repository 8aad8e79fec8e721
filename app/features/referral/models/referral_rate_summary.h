#pragma once

#include "features/referral/models/referral_read.h"

// A percentage of the programme: what a referred account is offered, or what the referrer
// earns (20 is 20 %). The server's "type" is not read.
struct ReferralRateSummary
{
    double value = 0;

    static ReferralRateSummary fromJson(const Json &json)
    {
        return {JsonValueRead::numberOrZero(JsonValueRead::member(json, "value"))};
    }
};

using ReferralOfferSummary = ReferralRateSummary;
using ReferralRewardSummary = ReferralRateSummary;
