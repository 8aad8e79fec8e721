/*
 * Fetches usage figures through the borrowed API client. Both loads turn the range into query
 * parameters, await the answer and parse its JSON, while the export leaves the writing of the file
 * to the client. Ranges and paths are taken by value, so they live in the coroutine while it is
 * suspended.
 */
#include "features/billing/usage/usage_service.h"

#include "core/api/api_client.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTransactionsPath = u"/api/usage/recent-transactions"_s;

Json rangeQuery(const UsageRange &range)
{
    return Json::object({{"from", range.from}, {"to", range.to}});
}

} // namespace

UsageService::UsageService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<UsageSummary> UsageService::loadSummary(UsageRange range)
{
    // Named, not temporaries inside co_await: g++ 12 destroys those twice.
    ApiCallOptions options;
    options.queryParameters = rangeQuery(range);
    const HttpResponse response =
        co_await m_apiClient.get(u"/api/usage/summary"_s, std::move(options));
    co_return UsageSummary::fromJson(response.json());
}

QCoro::Task<UsageTransactionPage> UsageService::loadRecentTransactions(UsageRange range, int page)
{
    ApiCallOptions options;
    options.queryParameters = rangeQuery(range);
    options.queryParameters["page"] = page;
    options.queryParameters["pageSize"] = kPageSize;
    const HttpResponse response = co_await m_apiClient.get(kTransactionsPath, std::move(options));
    co_return UsageTransactionPage::fromJson(response.json());
}

QCoro::Task<> UsageService::exportCsv(UsageRange range, QString path)
{
    Json query = rangeQuery(range);
    // Same path as the page of transactions; this key asks for CSV, and no page or page size goes
    // with it.
    query["export"] = "csv";
    co_await m_apiClient.downloadToFile(kTransactionsPath, path, std::move(query));
}
