/*
 * Reads the credentials of a voice session from a JSON response, accepting snake case and camel
 * case names. A response without a server address or participant token is rejected with an
 * exception.
 */
#include "features/chat/voice/live_kit_session_credentials.h"

#include "core/format_exception.h"

namespace {

// The snake case key is tried first. A missing, non-string or blank value moves on to the camel
// case key, and if both fail the result is empty.
QString firstText(const Json &json, std::string_view snake, std::string_view camel)
{
    for (const std::string_view key : {snake, camel}) {
        const Json *value = JsonRead::find(json, key);
        if (!value || !value->is_string())
            continue;
        const QString text = JsonRead::toString(*value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

LiveKitSessionCredentials LiveKitSessionCredentials::fromJson(const Json &json)
{
    LiveKitSessionCredentials credentials;
    credentials.serverUrl = firstText(json, "server_url", "serverUrl");
    credentials.participantToken = firstText(json, "participant_token", "participantToken");
    credentials.participantName = firstText(json, "participant_name", "participantName");
    credentials.roomName = firstText(json, "room_name", "roomName");
    credentials.agentName = firstText(json, "agent_name", "agentName");
    if (credentials.agentName.isEmpty())
        credentials.agentName = kDefaultAgentName;
    // Only these two are required; the participant and room names may stay empty.
    if (credentials.serverUrl.isEmpty() || credentials.participantToken.isEmpty())
        throw FormatException(QStringLiteral("LiveKit session response is invalid."));
    return credentials;
}
