#pragma once

#include "features/billing/dashboard/dashboard_trend_point.h"

#include "core/json.h"

#include <QList>

#include <optional>

// The token figures of one scope.
struct DashboardTokenStats
{
    qint64 today = 0;
    qint64 sevenDays = 0;
    qint64 avgPerDay = 0;
    // Percent change against yesterday; absent when there was no use yesterday.
    std::optional<qint64> vsYesterday;
    QList<DashboardTrendPoint> trend;

    static DashboardTokenStats fromJson(const Json &json);
};
