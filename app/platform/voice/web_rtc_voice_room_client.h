#pragma once

#include "platform/voice/voice_room_client.h"

// The room client on the web engine's WebRTC: each session is a hidden page of
// libkestrin_voice_web running the room service's JavaScript client, loaded the first time a
// call starts. createAgentSession() throws AppException when the library cannot be loaded.
class WebRtcVoiceRoomClient : public VoiceRoomClient
{
public:
    // The library's entry, unmangled: a new session, owned by the caller.
    using Create = VoiceAgentSession *(const QString &returnScheme,
                                       const QString &agentName,
                                       const VoiceSessionOptions &options,
                                       const VoiceRoomClient::TokenSource &tokenSource);

    // The web engine registers its schemes at its first page, whichever comes first: the
    // call's page brings the application's return scheme, as every web view does.
    explicit WebRtcVoiceRoomClient(QString returnScheme);

    std::unique_ptr<VoiceAgentSession> createAgentSession(QString agentName,
                                                          VoiceSessionOptions options,
                                                          TokenSource tokenSource) override;

private:
    QString m_returnScheme;
};
