/*
 * Reads the one total shown beside the top models title; the models are listed only when it is
 * above zero.
 */
#include "features/billing/dashboard/dashboard_model_analytics_totals.h"

#include "features/billing/dashboard/dashboard_read.h"

DashboardModelAnalyticsTotals DashboardModelAnalyticsTotals::fromJson(const Json &json)
{
    return {.value = DashboardRead::integer(DashboardRead::member(json, "value"))};
}
