#pragma once

#include "features/billing/usage/usage_daily_bucket.h"

#include "core/json.h"

#include <QList>

// What the range cost, in US dollars, and its spend per day and model.
struct UsageSummary
{
    double totalSpendUsd = 0;
    double includedUsd = 0;
    double onDemandUsd = 0;
    QList<UsageDailyBucket> daily;
    // Amounts are shown as credits ("billingMode" exactly "credit_pack").
    bool creditPack = false;

    static UsageSummary fromJson(const Json &json);
};
