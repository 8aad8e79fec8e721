#pragma once

#include "platform/voice/voice_room_client.h"

// The room client of this build, which carries no real-time media stack: a session asks
// for its token, as a real one would, and then fails to start with the message given.
// Everything else is a quiet no-op, so ending the call still works.
class UnavailableVoiceRoomClient : public VoiceRoomClient
{
public:
    explicit UnavailableVoiceRoomClient(QString failure);

    std::unique_ptr<VoiceAgentSession> createAgentSession(QString agentName,
                                                          VoiceSessionOptions options,
                                                          TokenSource tokenSource) override;

private:
    QString m_failure;
};
