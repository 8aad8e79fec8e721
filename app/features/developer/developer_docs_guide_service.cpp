/*
 * Gathers the data for the integration guide from three JSON endpoints. loadGuideData() starts
 * three fetch() coroutines that share one failure record and waits for each of them. Only then
 * does it rethrow the recorded failure or join the answers: each gateway row becomes a model,
 * together with the catalogue entry found under its id.
 */
#include "features/developer/developer_docs_guide_service.h"

#include "features/developer/guide/developer_docs_guide_read.h"

#include "core/api/api_client.h"

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The first failure in the order the requests ended, not the order they were asked.
struct FirstFailure
{
    std::exception_ptr failure;
};

QCoro::Task<Json> fetch(ApiClient &client, QString path, std::shared_ptr<FirstFailure> first)
{
    try {
        const HttpResponse response = co_await client.get(path);
        Json json = response.json();
        co_return json;
    } catch (...) {
        // A failed request is recorded and answered with an empty Json instead of thrown, so the
        // awaits in loadGuideData() run through to the last request.
        if (!first->failure)
            first->failure = std::current_exception();
    }
    co_return Json();
}

} // namespace

DeveloperDocsGuideService::DeveloperDocsGuideService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<DeveloperDocsGuideData> DeveloperDocsGuideService::loadGuideData()
{
    auto first = std::make_shared<FirstFailure>();
    // All three start here; the awaits below only collect them.
    QCoro::Task<Json> keys = fetch(m_apiClient, u"/api/api-keys"_s, first);
    QCoro::Task<Json> catalogue = fetch(m_apiClient, u"/api/models"_s, first);
    QCoro::Task<Json> gateway = fetch(m_apiClient, u"/api/v1/models"_s, first);
    const Json keyList = co_await std::move(keys);
    const Json catalogueList = co_await std::move(catalogue);
    const Json gatewayAnswer = co_await std::move(gateway);
    if (first->failure)
        std::rethrow_exception(first->failure);

    using namespace DeveloperDocsGuideRead;
    const QHash<QString, Json> index = catalogueIndex(mapRows(catalogueList));
    DeveloperDocsGuideData data;
    const Json *gatewayRows = JsonRead::find(gatewayAnswer, "data");
    for (const Json &row : mapRows(gatewayRows ? *gatewayRows : Json())) {
        // A row without a catalogue entry still gives a model; modelFromPublic() then gets a null
        // entry.
        const auto entry = index.constFind(stringValue(JsonRead::find(row, "id")));
        data.models.append(modelFromPublic(row, entry == index.constEnd() ? nullptr : &*entry));
    }
    data.maskedKey = maskedKey(mapRows(keyList));
    co_return data;
}
