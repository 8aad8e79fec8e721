#pragma once

#include "features/referral/models/referral_read.h"

// The answer of a redemption: the points redeemed, from its "redemption" object.
struct ReferralRedemption
{
    qint64 points = 0;

    static ReferralRedemption fromJson(const Json &json)
    {
        using namespace ReferralRead;
        using namespace JsonValueRead;
        const Json redemption = mapValue(member(json, "redemption"));
        return {intValue(member(redemption, "points"))};
    }
};
