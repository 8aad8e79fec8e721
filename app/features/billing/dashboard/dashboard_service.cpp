/*
 * Fetches the dashboard's two records with GET requests and parses each reply into its struct. The
 * client is held by reference and must outlive the service and its running calls.
 */
#include "features/billing/dashboard/dashboard_service.h"

#include "core/api/api_client.h"

using namespace Qt::StringLiterals;

DashboardService::DashboardService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<DashboardSummary> DashboardService::loadDashboard()
{
    const HttpResponse response = co_await m_apiClient.get(u"/api/dashboard"_s);
    co_return DashboardSummary::fromJson(response.json());
}

QCoro::Task<DashboardModelAnalytics> DashboardService::loadModelAnalytics(DashboardTokenScope scope)
{
    // Named, not temporaries inside co_await: g++ 12 destroys those twice.
    ApiCallOptions options;
    // Only the scope varies between calls: the sub-account tab sends scope=subaccount, the
    // combined one scope=all.
    options.queryParameters = Json::object({{"metric", "tokens"},
                                            {"range", "month"},
                                            {"scope", dashboardTokenScopeQueryValue(scope)},
                                            {"model", "all"}});
    // The reply is kept in a local, so it stays alive while its JSON is parsed.
    const HttpResponse response =
        co_await m_apiClient.get(u"/api/dashboard/model-analytics"_s, std::move(options));
    co_return DashboardModelAnalytics::fromJson(response.json());
}
