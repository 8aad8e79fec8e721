#pragma once

#include "platform/voice/voice_agent_session.h"
#include "platform/voice/voice_room_types.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

// Makes agent sessions: a new room for the named agent, joined with what the token source
// gives whenever the client needs a token.
class VoiceRoomClient
{
public:
    using TokenSource = std::function<QCoro::Task<VoiceRoomConnectionDetails>()>;

    virtual ~VoiceRoomClient() = default;

    virtual std::unique_ptr<VoiceAgentSession>
    createAgentSession(QString agentName, VoiceSessionOptions options, TokenSource tokenSource) = 0;
};
