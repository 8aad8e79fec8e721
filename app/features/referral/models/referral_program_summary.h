/*
 * Reads the two percentages of the referral programme, each from its own nested object.
 */
#pragma once

#include "features/referral/models/referral_rate_summary.h"

// The programme's terms; its "id", "key" and "version" are not read.
struct ReferralProgramSummary
{
    ReferralOfferSummary referredOffer;
    ReferralRewardSummary referrerReward;

    static ReferralProgramSummary fromJson(const Json &json)
    {
        using namespace ReferralRead;
        using namespace JsonValueRead;
        // Filled by position: both fields are aliases of one type, so the compiler would not
        // notice the offer and the reward changing places.
        return {ReferralOfferSummary::fromJson(
                    mapValue(member(json, "referredOffer", "referred_offer"))),
                ReferralRewardSummary::fromJson(
                    mapValue(member(json, "referrerReward", "referrer_reward")))};
    }
};
