/*
 * Builds one row of the top models list. The keys stand in order of preference, so moving one
 * changes which value wins.
 */
#include "features/billing/dashboard/dashboard_model_usage.h"

#include "features/billing/dashboard/dashboard_read.h"

DashboardModelUsage DashboardModelUsage::fromJson(const Json &json)
{
    return {.name = DashboardRead::text(
                JsonRead::firstPresent(json, {"model", "model_id", "display_name"})),
            .value = DashboardRead::integer(
                JsonRead::firstPresent(json, {"value", "tokens", "requests"}))};
}
