// The entry of libkestrin_voice_web, the room client's part that links Qt WebEngine.
#include "platform/voice/web_rtc_voice_agent_session.h"
#include "platform/voice/web_rtc_voice_room_client.h"

#include <type_traits>

// C linkage gives the library an entry with an unmangled name. The session is returned as a bare
// pointer without a QObject parent, so the caller must take ownership.
extern "C" Q_DECL_EXPORT VoiceAgentSession *
kestrinCreateWebRtcVoiceAgentSession(const QString &returnScheme,
                                     const QString &agentName,
                                     const VoiceSessionOptions &options,
                                     const VoiceRoomClient::TokenSource &tokenSource)
{
    return new WebRtcVoiceAgentSession(returnScheme, agentName, options, tokenSource);
}

// A C symbol carries no parameter types, so this stops the build if the signature and the client's
// function type drift apart.
static_assert(
    std::is_same_v<decltype(kestrinCreateWebRtcVoiceAgentSession), WebRtcVoiceRoomClient::Create>);
