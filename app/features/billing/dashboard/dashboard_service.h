#pragma once

#include "features/billing/dashboard/dashboard_model_analytics.h"
#include "features/billing/dashboard/dashboard_summary.h"
#include "features/billing/dashboard/dashboard_token_scope.h"

#include <QCoroTask>

class ApiClient;

// The client of the organisation's dashboard. Created once by the root; pages borrow it.
// Catches nothing: request failures reach the page as the client raised them.
class DashboardService
{
public:
    explicit DashboardService(ApiClient &apiClient);

    QCoro::Task<DashboardSummary> loadDashboard();
    // The month's token use by model within scope.
    QCoro::Task<DashboardModelAnalytics> loadModelAnalytics(DashboardTokenScope scope);

private:
    ApiClient &m_apiClient;
};
