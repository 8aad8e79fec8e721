/*
 * Reads one scope's figures, taking each two-word key in camel case first and in snake case
 * otherwise.
 */
#include "features/billing/dashboard/dashboard_token_stats.h"

#include "features/billing/dashboard/dashboard_read.h"

using namespace DashboardRead;

DashboardTokenStats DashboardTokenStats::fromJson(const Json &json)
{
    DashboardTokenStats stats;
    stats.today = integer(member(json, "today"));
    stats.sevenDays = integer(member(json, "sevenDays", "seven_days"));
    stats.avgPerDay = integer(member(json, "avgPerDay", "avg_per_day"));
    // Stays optional so that a missing comparison is not mistaken for a change of 0 percent.
    stats.vsYesterday = optionalInteger(member(json, "vsYesterday", "vs_yesterday"));
    for (const Json &point : mapList(member(json, "trend")))
        stats.trend.append(DashboardTrendPoint::fromJson(point));
    return stats;
}
