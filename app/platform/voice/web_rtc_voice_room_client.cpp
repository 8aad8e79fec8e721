#include "platform/voice/web_rtc_voice_room_client.h"

#include "platform/voice/unavailable_voice_agent_session.h"

#include "core/app_exception.h"
#include "core/lazy_library.h"

WebRtcVoiceRoomClient::WebRtcVoiceRoomClient(QString returnScheme)
    : m_returnScheme(std::move(returnScheme))
{}

std::unique_ptr<VoiceAgentSession> WebRtcVoiceRoomClient::createAgentSession(
    QString agentName, VoiceSessionOptions options, TokenSource tokenSource)
{
    static LazyLibrary library(QStringLiteral("kestrin_voice_web"));
    try {
        Create *create = library.function<Create>("kestrinCreateWebRtcVoiceAgentSession");
        return std::unique_ptr<VoiceAgentSession>(
            create(m_returnScheme, agentName, options, tokenSource));
    } catch (const AppException &failure) {
        return std::make_unique<UnavailableVoiceAgentSession>(failure.message(),
                                                              std::move(tokenSource));
    }
}
