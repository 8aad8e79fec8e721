#include "features/referral/referral_service.h"

#include "core/api/api_client.h"

using namespace Qt::StringLiterals;

ReferralService::ReferralService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<Json> ReferralService::loadSummary()
{
    QCoro::Task<Json> load = loadSummary(1);
    Json summary = co_await std::move(load);
    co_return summary;
}

QCoro::Task<Json> ReferralService::loadSummary(int page)
{
    ApiCallOptions options;
    options.queryParameters["page"] = page;
    options.queryParameters["pageSize"] = kSummaryPageSize;
    QCoro::Task<HttpResponse> request = m_apiClient.get(u"/api/referral/me"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    Json summary = response.json().is_object() ? response.json() : Json::object();
    co_return summary;
}

QString ReferralService::referralUrlOf(const Json &summary)
{
    const Json *url = JsonRead::firstPresent(summary, {"referralUrl", "referral_url"});
    return url && url->is_string() ? utf8Text(url->get_ref<const std::string &>()) : QString();
}

QCoro::Task<QString> ReferralService::loadReferralUrl()
{
    QCoro::Task<Json> load = loadSummary();
    const Json summary = co_await std::move(load);
    co_return referralUrlOf(summary);
}
