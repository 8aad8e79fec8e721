#include "platform/voice/web_rtc_voice_room_client.h"

#include "core/lazy_library.h"

WebRtcVoiceRoomClient::WebRtcVoiceRoomClient(QString returnScheme)
    : m_returnScheme(std::move(returnScheme))
{}

std::unique_ptr<VoiceAgentSession> WebRtcVoiceRoomClient::createAgentSession(
    QString agentName, VoiceSessionOptions options, TokenSource tokenSource)
{
    static LazyLibrary library(QStringLiteral("kestrin_voice_web"));
    // Throws AppException when the library cannot be loaded: the call then fails to start.
    Create *create = library.function<Create>("kestrinCreateWebRtcVoiceAgentSession");
    return std::unique_ptr<VoiceAgentSession>(
        create(m_returnScheme, agentName, options, tokenSource));
}
