/*
 * Reads the reward cap from JSON and derives credits and the used share from its dollar amounts. A
 * missing limit or remainder stays empty through the conversions, which keeps "no cap" apart from
 * a cap of 0.
 */
#include "features/referral/models/referral_cap_summary.h"

#include <algorithm>

using namespace ReferralRead;

using namespace JsonValueRead;

std::optional<qint64> ReferralCapSummary::limitCredits() const
{
    if (!limitUsd)
        return std::nullopt;
    return usdToCredits(*limitUsd);
}

std::optional<qint64> ReferralCapSummary::remainingCredits() const
{
    if (!remainingUsd)
        return std::nullopt;
    return usdToCredits(*remainingUsd);
}

// Used 30 of a limit of 120 gives 0.25; 150 of 120 is held at 1. The zero test comes first because
// the limit is the divisor.
double ReferralCapSummary::usedShare() const
{
    if (!limitUsd || *limitUsd == 0)
        return 0;
    return std::clamp(usedUsd / *limitUsd, 0.0, 1.0);
}

ReferralCapSummary ReferralCapSummary::fromJson(const Json &json)
{
    ReferralCapSummary cap;
    cap.usedUsd = numberOrZero(member(json, "usedUsd", "used_usd"));
    cap.limitUsd = nullableNumValue(member(json, "limitUsd", "limit_usd"));
    // Taken as sent, not worked out from limit and used.
    cap.remainingUsd = nullableNumValue(member(json, "remainingUsd", "remaining_usd"));
    // Either key counts, and only the JSON true: a text "true" leaves the cap open.
    cap.isReached =
        isTrue(JsonRead::find(json, "isReached")) || isTrue(JsonRead::find(json, "is_reached"));
    return cap;
}
