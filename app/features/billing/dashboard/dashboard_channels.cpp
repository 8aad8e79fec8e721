/*
 * Reads the two counts that the dashboard shows as "online / total" and compares for its caption.
 */
#include "features/billing/dashboard/dashboard_channels.h"

#include "features/billing/dashboard/dashboard_read.h"

DashboardChannels DashboardChannels::fromJson(const Json &json)
{
    return {.total = DashboardRead::integer(DashboardRead::member(json, "total")),
            .online = DashboardRead::integer(DashboardRead::member(json, "online"))};
}
