/*
 * Reads the point balances, each as a whole number that falls back to 0.
 */
#pragma once

#include "features/referral/models/referral_read.h"

// The user's point balances, shown as credits one for one.
struct ReferralPointsSummary
{
    qint64 available = 0;
    qint64 pending = 0;
    qint64 lifetimeRedeemed = 0;

    static ReferralPointsSummary fromJson(const Json &json)
    {
        using namespace ReferralRead;
        using namespace JsonValueRead;
        // Filled by position, so the order must follow the fields; all three are qint64 and a swap
        // would still compile.
        return {intValue(member(json, "available")),
                intValue(member(json, "pending")),
                intValue(member(json, "lifetimeRedeemed", "lifetime_redeemed"))};
    }
};
