/*
 * Fetches the model catalogue over the API client and turns the JSON answer into records, keeping
 * the parsing in a static method that needs no network.
 */
#include "features/developer/developer_service.h"

#include "core/api/api_client.h"

using namespace Qt::StringLiterals;

DeveloperService::DeveloperService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<QList<DeveloperModelInfo>> DeveloperService::loadModels()
{
    const HttpResponse response = co_await m_apiClient.get(u"/api/models"_s);
    QList<DeveloperModelInfo> models = readCatalogue(response.json());
    co_return models;
}

QList<DeveloperModelInfo> DeveloperService::readCatalogue(const Json &answer)
{
    // Points at the answer itself or at its "models" member, so both shapes share the reading
    // below.
    const Json *list = &answer;
    if (answer.is_object()) {
        list = JsonRead::find(answer, "models");
        if (!list)
            return {};
    }
    QList<DeveloperModelInfo> models = JsonRead::records<DeveloperModelInfo>(*list);
    models.removeIf([](const DeveloperModelInfo &model) { return model.name.isEmpty(); });
    return models;
}
