#pragma once

#include "features/billing/usage/usage_daily_bucket.h"

#include <QList>
#include <QStringList>

enum class UsageChartMode { daily, cumulative };

// One day of the chart: each model's amount in the models' order.
struct UsageChartRow
{
    QString day;
    QList<double> values;

    double total() const;
    bool operator==(const UsageChartRow &) const = default;
};

// The buckets of a range as rows of days and stacks of models.
struct UsageChartData
{
    // By total spend, highest first; ties keep the order they first appeared in.
    QStringList models;
    // The days that have a bucket, in ascending order.
    QList<UsageChartRow> rows;

    // Buckets without a day or a model are ignored. Cumulative rows carry running totals,
    // which continue over days without buckets.
    static UsageChartData fromBuckets(const QList<UsageDailyBucket> &buckets, UsageChartMode mode);
};
