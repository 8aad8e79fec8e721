#pragma once

#include "features/billing/dashboard/dashboard_model_analytics_totals.h"
#include "features/billing/dashboard/dashboard_model_usage.h"

#include "core/json.h"

#include <QList>

// The month's use by model, for one scope.
struct DashboardModelAnalytics
{
    DashboardModelAnalyticsTotals totals;
    QList<DashboardModelUsage> models;

    static DashboardModelAnalytics fromJson(const Json &json);
};
