/*
 * Translates the chosen scope into the word the analytics query expects.
 */
#include "features/billing/dashboard/dashboard_token_scope.h"

QString dashboardTokenScopeQueryValue(DashboardTokenScope scope)
{
    switch (scope) {
    case DashboardTokenScope::combined:
        return QStringLiteral("all");
    case DashboardTokenScope::platform:
        return QStringLiteral("platform");
    case DashboardTokenScope::subaccount:
        return QStringLiteral("subaccount");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // about an unhandled new scope.
    return QStringLiteral("all");
}
