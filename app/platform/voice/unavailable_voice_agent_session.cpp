/*
 * Fails a call at its start: start() awaits the token source, if there is one, and then throws the
 * stored text.
 */
#include "platform/voice/unavailable_voice_agent_session.h"

#include "core/app_exception.h"

UnavailableVoiceAgentSession::UnavailableVoiceAgentSession(QString failure,
                                                           VoiceRoomClient::TokenSource tokenSource)
    : m_failure(std::move(failure)), m_tokenSource(std::move(tokenSource))
{}

QCoro::Task<> UnavailableVoiceAgentSession::start()
{
    if (m_tokenSource) {
        QCoro::Task<VoiceRoomConnectionDetails> token = m_tokenSource();
        // If the token source fails, its own exception leaves here and m_failure is not used.
        co_await std::move(token);
    }
    throw AppException(m_failure);
}
