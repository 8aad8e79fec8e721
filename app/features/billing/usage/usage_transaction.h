#pragma once

#include "features/billing/usage/usage_transaction_category.h"

#include "core/json.h"

#include <QString>

#include <optional>

// One charged or credited item of the range.
struct UsageTransaction
{
    // As the server wrote it; the page parses it for display.
    QString createdAt;
    UsageTransactionCategory category = UsageTransactionCategory::unknown;
    QString resource;
    // "day" for a row that sums a whole day.
    std::optional<QString> aggregationPeriod;
    qint64 totalTokens = 0;
    double valueUsd = 0;
    // The wallet paid nothing for it.
    bool fullyIncluded = false;

    static UsageTransaction fromJson(const Json &json);
};
