/*
 * Hands out scripted sessions in place of real rooms. The caller owns each session, while the
 * client keeps a weak pointer to it and shares one call log with it, so a test can look back at
 * both. playCannedCall() builds a list of steps and passes it to a session together with the clock
 * for it.
 */
#include "platform/voice/scripted_voice_room_client.h"

using namespace std::chrono_literals;

ScriptedVoiceRoomClient::ScriptedVoiceRoomClient(Prepare prepare) : m_prepare(std::move(prepare))
{}

std::unique_ptr<VoiceAgentSession> ScriptedVoiceRoomClient::createAgentSession(
    QString agentName, VoiceSessionOptions options, TokenSource tokenSource)
{
    auto session = std::make_unique<ScriptedVoiceAgentSession>(
        std::move(agentName), options, std::move(tokenSource));
    // Set before m_prepare runs, so the callback gets a session that already has the shared log.
    session->setCallLog(m_log);
    if (m_prepare)
        m_prepare(*session);
    m_sessions.append(session.get());
    return session;
}

ScriptedVoiceAgentSession *ScriptedVoiceRoomClient::lastSession() const
{
    // Null when no session was made and also when the newest one is gone; it does not fall back to
    // an older session that still lives.
    return m_sessions.isEmpty() ? nullptr : m_sessions.last().data();
}

void ScriptedVoiceRoomClient::playCannedCall(ScriptedVoiceAgentSession &session, AppClock &clock)
{
    using Session = ScriptedVoiceAgentSession;
    std::vector<Session::Step> steps;
    // Builds a step that adds one message. The inner lambda captures by value, as these parameters
    // are gone by the time the step runs.
    const auto message = [](QString id, VoiceReceivedMessage::Kind kind, QString text) {
        return [id, kind, text](Session &s) {
            s.addMessage({id, kind, text});
        };
    };
    // The times do not rise down the list (1500 ms is followed by 400 ms), so they read as waits
    // between steps, not as offsets from the start.
    steps.push_back({0ms, [](Session &s) {
                         s.setLocalParticipant(true, true);
                         s.setConnectionState(VoiceConnectionState::connected);
                         s.setAgentState(VoiceAgentState::initializing);
                     }});
    steps.push_back({800ms, [](Session &s) {
                         s.setAgentState(VoiceAgentState::listening);
                     }});
    steps.push_back({1500ms,
                     message(QStringLiteral("canned-user-1"),
                             VoiceReceivedMessage::Kind::userTranscript,
                             QStringLiteral("What can you help me with today?"))});
    steps.push_back({400ms, [](Session &s) {
                         s.setAgentState(VoiceAgentState::thinking);
                     }});
    steps.push_back({1200ms, [](Session &s) {
                         s.setAgentState(VoiceAgentState::speaking);
                     }});
    steps.push_back({300ms,
                     message(QStringLiteral("canned-agent-1"),
                             VoiceReceivedMessage::Kind::agentTranscript,
                             QStringLiteral("I can answer questions, draft text and talk "
                                            "through ideas with you, live."))});
    steps.push_back({2500ms, [](Session &s) {
                         s.setAgentState(VoiceAgentState::listening);
                     }});
    session.setScript(std::move(steps), &clock);
}
