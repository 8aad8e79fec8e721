/*
 * Reads the token figures of the three scopes and tells whether sub-accounts have any use, which
 * decides if a scope other than combined can take effect.
 */
#include "features/billing/dashboard/dashboard_token_scopes.h"

#include "features/billing/dashboard/dashboard_read.h"

#include <algorithm>

using namespace DashboardRead;

DashboardTokenScopes DashboardTokenScopes::fromJson(const Json &json)
{
    // A flat reply such as {"today": 5} has no "combined", so the object itself is read and
    // combined.today becomes 5.
    const Json combined = mapValue(member(json, "combined"));
    return {.combined =
                DashboardTokenStats::fromJson(combined.empty() ? mapValue(&json) : combined),
            .platform = DashboardTokenStats::fromJson(mapValue(member(json, "platform"))),
            .subaccount = DashboardTokenStats::fromJson(mapValue(member(json, "subaccount")))};
}

bool DashboardTokenScopes::hasSubaccountUsage() const
{
    // The trend counts on its own: with both totals 0, a single day of 12 tokens is enough.
    return subaccount.today > 0 || subaccount.sevenDays > 0 ||
           std::any_of(subaccount.trend.cbegin(),
                       subaccount.trend.cend(),
                       [](const DashboardTrendPoint &point) { return point.tokens > 0; });
}

// The reference points into this object and must not outlive it.
const DashboardTokenStats &DashboardTokenScopes::of(DashboardTokenScope scope) const
{
    switch (scope) {
    case DashboardTokenScope::platform:
        return platform;
    case DashboardTokenScope::subaccount:
        return subaccount;
    case DashboardTokenScope::combined:
        break;
    }
    return combined;
}
