#pragma once

#include "platform/voice/scripted_voice_agent_session.h"
#include "platform/voice/voice_room_client.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

// A room client of scripted sessions, for the tests and the dev flavour's canned call.
class ScriptedVoiceRoomClient : public VoiceRoomClient
{
public:
    // Prepares each new session before it is handed out.
    using Prepare = std::function<void(ScriptedVoiceAgentSession &session)>;

    explicit ScriptedVoiceRoomClient(Prepare prepare = {});

    std::unique_ptr<VoiceAgentSession> createAgentSession(QString agentName,
                                                          VoiceSessionOptions options,
                                                          TokenSource tokenSource) override;

    // The sessions made, oldest first (null once destroyed).
    const QList<QPointer<ScriptedVoiceAgentSession>> &sessions() const { return m_sessions; }
    ScriptedVoiceAgentSession *lastSession() const;
    // The calls of every session made, in order, kept after the sessions are gone.
    const QStringList &callLog() const { return *m_log; }

    // A call that connects, listens, hears a question, thinks, answers and listens again.
    static void playCannedCall(ScriptedVoiceAgentSession &session, AppClock &clock);

private:
    Prepare m_prepare;
    QList<QPointer<ScriptedVoiceAgentSession>> m_sessions;
    std::shared_ptr<QStringList> m_log = std::make_shared<QStringList>();
};
