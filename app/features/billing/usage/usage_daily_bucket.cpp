/*
 * Maps one JSON object to a bucket, accepting two spellings of the day and spend keys.
 */
#include "features/billing/usage/usage_daily_bucket.h"

#include "features/billing/usage/usage_read.h"

using namespace UsageRead;

UsageDailyBucket UsageDailyBucket::fromJson(const Json &json)
{
    return {.day = text(member(json, "day", "date")),
            .model = text(member(json, "model")),
            .spendUsd = numberOrZero(member(json, "spendUsd", "spend_usd"))};
}
