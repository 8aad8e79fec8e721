// The usage chart's rows from 10 to 10,000 buckets, in both modes, for ranges of few and of
// many models: the median and the fastest time of a build, and the fastest per unit of work,
// buckets plus days x models (every day holds a value for every model). Linear work keeps the
// last column flat; the fastest run is the figure a busy machine disturbs least.
#include "features/billing/usage/usage_chart_data.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 31;

struct Shape
{
    int buckets = 0;
    int models = 0;
};

// Consecutive days with every model on each; amounts vary so the order of models is a real
// sort.
QList<UsageDailyBucket> bucketsOf(const Shape &shape)
{
    QList<UsageDailyBucket> buckets;
    buckets.reserve(shape.buckets);
    for (int index = 0; index < shape.buckets; ++index) {
        const int day = index / shape.models;
        const int model = index % shape.models;
        buckets.append({.day = QStringLiteral("%1-%2-%3")
                                   .arg(2000 + day / 336)
                                   .arg(1 + day / 28 % 12, 2, 10, QLatin1Char('0'))
                                   .arg(1 + day % 28, 2, 10, QLatin1Char('0')),
                        .model = QStringLiteral("model-%1").arg(model),
                        .spendUsd = 0.01 * ((index * 7919) % 1000)});
    }
    return buckets;
}

struct Timing
{
    double medianUs = 0;
    double fastestUs = 0;
};

Timing measure(const QList<UsageDailyBucket> &buckets, UsageChartMode mode, qsizetype *days)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        const UsageChartData data = UsageChartData::fromBuckets(buckets, mode);
        times.push_back(clock.nsecsElapsed() / 1e3);
        *days = data.rows.size();
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

} // namespace

int main()
{
    const QList<Shape> shapes = {
        {10, 4},
        {100, 4},
        {1000, 4},
        {10000, 4},
        {10, 10},
        {100, 10},
        {1000, 50},
        {10000, 200},
    };
    // A first pass warms the allocator and caches up.
    qsizetype days = 0;
    measure(bucketsOf(shapes.last()), UsageChartMode::daily, &days);
    std::printf("buckets  models   days  mode        median (us)  fastest (us)  "
                "fastest ns per (buckets + days x models)\n");
    for (const Shape &shape : shapes) {
        const QList<UsageDailyBucket> buckets = bucketsOf(shape);
        for (const UsageChartMode mode : {UsageChartMode::daily, UsageChartMode::cumulative}) {
            const Timing timing = measure(buckets, mode, &days);
            const double work = shape.buckets + double(days) * shape.models;
            std::printf("%7d  %6d  %5lld  %-10s  %11.1f  %12.1f  %8.1f\n",
                        shape.buckets,
                        shape.models,
                        static_cast<long long>(days),
                        mode == UsageChartMode::daily ? "daily" : "cumulative",
                        timing.medianUs,
                        timing.fastestUs,
                        timing.fastestUs * 1e3 / work);
        }
    }
    std::printf("goal: the last column about flat from 100 buckets up\n");
    return 0;
}
