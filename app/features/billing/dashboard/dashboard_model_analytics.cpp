/*
 * Reads the totals and then the models, keeping the models in the order of the JSON. The page
 * shows the first few without sorting them, so that order decides which are seen.
 */
#include "features/billing/dashboard/dashboard_model_analytics.h"

#include "features/billing/dashboard/dashboard_read.h"

using namespace DashboardRead;

DashboardModelAnalytics DashboardModelAnalytics::fromJson(const Json &json)
{
    DashboardModelAnalytics analytics;
    analytics.totals = DashboardModelAnalyticsTotals::fromJson(mapValue(member(json, "totals")));
    for (const Json &entry : mapList(member(json, "models")))
        analytics.models.append(DashboardModelUsage::fromJson(entry));
    return analytics;
}
