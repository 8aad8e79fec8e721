#pragma once

#include "features/billing/dashboard/dashboard_token_scope.h"
#include "features/billing/dashboard/dashboard_token_stats.h"

#include "core/json.h"

// The token figures of every scope.
struct DashboardTokenScopes
{
    DashboardTokenStats combined;
    DashboardTokenStats platform;
    DashboardTokenStats subaccount;

    // "combined", else the object itself when that is absent, no object or empty.
    static DashboardTokenScopes fromJson(const Json &json);

    // Sub-accounts used tokens today, in the last seven days or on a day of the trend.
    bool hasSubaccountUsage() const;
    const DashboardTokenStats &of(DashboardTokenScope scope) const;
};
