/*
 * Turns spend buckets into chart rows, one per day that has data. A first pass sums per model and
 * per day; the models are then ordered by total, and a second pass writes each row's values in
 * that order, so position i belongs to models[i].
 */
#include "features/billing/usage/usage_chart_data.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <numeric>

double UsageChartRow::total() const
{
    return std::accumulate(values.cbegin(), values.cend(), 0.0);
}

UsageChartData UsageChartData::fromBuckets(const QList<UsageDailyBucket> &buckets,
                                           UsageChartMode mode)
{
    QStringList firstSeen;
    QHash<QString, double> totals;
    // Day text to model to amount; the map keeps the days in ascending text order.
    std::map<QString, QHash<QString, double>> cells;
    for (const UsageDailyBucket &bucket : buckets) {
        // Skipped before the sums, so such a bucket affects neither the order nor a row.
        if (bucket.day.isEmpty() || bucket.model.isEmpty())
            continue;
        // Must precede the addition, which inserts the model.
        if (!totals.contains(bucket.model))
            firstSeen.append(bucket.model);
        totals[bucket.model] += bucket.spendUsd;
        cells[bucket.day][bucket.model] += bucket.spendUsd;
    }
    UsageChartData data;
    data.models = firstSeen;
    // Stable, so equal totals keep the order of first appearance.
    std::stable_sort(
        data.models.begin(), data.models.end(), [&totals](const QString &a, const QString &b) {
            return totals[a] > totals[b];
        });
    QList<double> running(data.models.size(), 0.0);
    for (const auto &[day, amounts] : cells) {
        UsageChartRow row{.day = day};
        row.values.reserve(data.models.size());
        for (qsizetype index = 0; index < data.models.size(); ++index) {
            const double amount = amounts.value(data.models[index], 0.0);
            if (mode == UsageChartMode::cumulative) {
                // Amounts 3, 0 and 2 become 3, 3 and 5.
                running[index] += amount;
                row.values.append(running[index]);
            } else {
                row.values.append(amount);
            }
        }
        data.rows.append(std::move(row));
    }
    return data;
}
