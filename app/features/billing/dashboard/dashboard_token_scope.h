#pragma once

#include <QMetaType>
#include <QString>

// Whose token use the dashboard shows, in the order of its tabs.
enum class DashboardTokenScope { combined, platform, subaccount };

// "all", "platform" or "subaccount", as the analytics query names them.
QString dashboardTokenScopeQueryValue(DashboardTokenScope scope);

Q_DECLARE_METATYPE(DashboardTokenScope)
