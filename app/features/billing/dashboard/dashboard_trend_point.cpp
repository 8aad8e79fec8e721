/*
 * Reads one day of the trend; the date stays a text and the tokens go through the lenient integer
 * reader.
 */
#include "features/billing/dashboard/dashboard_trend_point.h"

#include "features/billing/dashboard/dashboard_read.h"

DashboardTrendPoint DashboardTrendPoint::fromJson(const Json &json)
{
    return {.date = DashboardRead::text(DashboardRead::member(json, "date")),
            .tokens = DashboardRead::integer(DashboardRead::member(json, "tokens"))};
}
