/*
 * Builds a summary from a decoded answer, the amounts from its "totals" object and the rest from
 * the top level.
 */
#include "features/billing/usage/usage_summary.h"

#include "features/billing/usage/usage_read.h"

using namespace UsageRead;

UsageSummary UsageSummary::fromJson(const Json &json)
{
    const Json totals = mapValue(member(json, "totals"));
    UsageSummary summary;
    summary.totalSpendUsd = numberOrZero(member(totals, "totalSpendUsd"));
    summary.includedUsd = numberOrZero(member(totals, "includedUsd"));
    summary.onDemandUsd = numberOrZero(member(totals, "onDemandUsd"));
    for (const Json &bucket : mapList(member(json, "daily")))
        summary.daily.append(UsageDailyBucket::fromJson(bucket));
    // The comparison is case-sensitive: "Credit_Pack" leaves the flag false.
    summary.creditPack = text(member(json, "billingMode")) == u"credit_pack";
    return summary;
}
