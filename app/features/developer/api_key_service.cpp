/*
 * Sends the list, create and revoke requests for API keys through the borrowed ApiClient and turns
 * the JSON answers into records. It keeps no keys itself, so a caller sees the effect of a change
 * only by loading the list again.
 */
#include "features/developer/api_key_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"

using namespace Qt::StringLiterals;

ApiKeyService::ApiKeyService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<QList<ApiKeyRecord>> ApiKeyService::loadKeys()
{
    const HttpResponse response = co_await m_apiClient.get(u"/api/api-keys"_s);
    QList<ApiKeyRecord> keys = JsonRead::recordsWithId<ApiKeyRecord>(response.json());
    co_return keys;
}

QCoro::Task<CreatedApiKey> ApiKeyService::createKey(QString name, QString description)
{
    ApiCallOptions options;
    options.data = QString::fromUtf8(toJsonBytes(creationBody(name, description)));
    options.headers.set(u"content-type"_s, u"application/json"_s);
    const HttpResponse response = co_await m_apiClient.post(u"/api/api-keys"_s, std::move(options));
    // An answer that is an array, a string or null is read as an empty object, so the parser gets
    // an object in every case.
    const Json &answer = response.json();
    CreatedApiKey created = CreatedApiKey::fromJson(answer.is_object() ? answer : Json::object());
    co_return created;
}

// The exception for a refused id is thrown inside the coroutine, so it surfaces where the task is
// awaited, just like a failed request.
QCoro::Task<> ApiKeyService::revokeKey(QString id)
{
    // URLs decode "%2E" back to a point and then drop the dot segment, so such an id would
    // reach the collection or its parent: it is refused before anything is sent.
    if (id.isEmpty() || id == u"." || id == u"..")
        throw ApiRequestException(u"api_key_not_found"_s);
    co_await m_apiClient.deleteResource(revocationPath(id));
}

Json ApiKeyService::creationBody(const QString &name, const QString &description)
{
    Json body = Json::object();
    body["name"] = name;
    body["description"] = description;
    body["providerScope"] = kProviderScope;
    return body;
}

QString ApiKeyService::revocationPath(const QString &id)
{
    // For example, the id "a/b" gives "/api/api-keys/a%2Fb".
    return u"/api/api-keys/"_s + encodePathSegment(id);
}
