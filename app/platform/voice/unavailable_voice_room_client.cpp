/*
 * Makes sessions that fail with the text given here; the agent name and options are dropped, and
 * the token source is passed on.
 */
#include "platform/voice/unavailable_voice_room_client.h"

#include "platform/voice/unavailable_voice_agent_session.h"

UnavailableVoiceRoomClient::UnavailableVoiceRoomClient(QString failure)
    : m_failure(std::move(failure))
{}

std::unique_ptr<VoiceAgentSession> UnavailableVoiceRoomClient::createAgentSession(
    QString, VoiceSessionOptions, TokenSource tokenSource)
{
    return std::make_unique<UnavailableVoiceAgentSession>(m_failure, std::move(tokenSource));
}
