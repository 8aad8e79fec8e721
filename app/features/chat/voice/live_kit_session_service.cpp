/*
 * Opens a voice room with a POST and closes it with a DELETE on the same path. createSession()
 * turns its optional arguments into a JSON body and the answer into credentials; endSession()
 * takes the room name those credentials carry. Neither method catches anything, so a failure
 * reaches the awaiting caller.
 */
#include "features/chat/voice/live_kit_session_service.h"

#include "core/api/api_client.h"
#include "core/format_exception.h"

LiveKitSessionService::LiveKitSessionService(ApiClient &apiClient) : m_apiClient(apiClient)
{}

QCoro::Task<LiveKitSessionCredentials>
LiveKitSessionService::createSession(std::optional<QString> conversationSessionId,
                                     std::optional<QString> locale,
                                     std::optional<QString> model)
{
    // Starts as an object, so a call without any value still posts {}.
    Json body = Json::object();
    const auto put = [&body](const char *key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            body[key] = *value;
    };
    put("conversation_session_id", conversationSessionId);
    put("locale", locale);
    put("model", model);
    ApiCallOptions options;
    options.data = std::move(body);
    QCoro::Task<HttpResponse> request = m_apiClient.post(kPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    // Throws what fromJson() throws, so callers meet one failure for an answer of the wrong shape.
    if (!response.isJson() || !response.json().is_object())
        throw FormatException(QStringLiteral("LiveKit session response is invalid."));
    LiveKitSessionCredentials credentials = LiveKitSessionCredentials::fromJson(response.json());
    co_return credentials;
}

QCoro::Task<> LiveKitSessionService::endSession(QString roomName)
{
    ApiCallOptions options;
    options.data = Json{{"room_name", roomName}};
    QCoro::Task<HttpResponse> request = m_apiClient.deleteResource(kPath, std::move(options));
    co_await std::move(request);
}
