/*
 * A session that never connects: its getters return fixed values, and its operations other than
 * start() complete at once without effect. Only start() uses the stored failure text and token
 * source.
 */
#pragma once

#include "platform/voice/voice_agent_session.h"
#include "platform/voice/voice_room_client.h"

// A session of UnavailableVoiceRoomClient.
class UnavailableVoiceAgentSession : public VoiceAgentSession
{
    Q_OBJECT

public:
    UnavailableVoiceAgentSession(QString failure, VoiceRoomClient::TokenSource tokenSource);

    QCoro::Task<> start() override;
    VoiceConnectionState connectionState() const override
    {
        return VoiceConnectionState::disconnected;
    }
    VoiceAgentState agentState() const override { return VoiceAgentState::none; }
    VoiceAgentFailure agentFailure() const override { return VoiceAgentFailure::none; }
    // Stays empty even after start() has failed: the failure reaches the caller as the exception
    // from start() and is not kept as state.
    std::optional<VoiceSessionError> error() const override { return std::nullopt; }
    QList<VoiceReceivedMessage> messages() const override { return {}; }
    bool hasLocalParticipant() const override { return false; }
    bool isMicrophoneEnabled() const override { return false; }
    bool isListenOnly() const override { return false; }
    // The co_return makes each of these bodies a coroutine, so a caller can await it like a real
    // operation.
    QCoro::Task<> setMicrophoneEnabled(bool) override { co_return; }
    QCoro::Task<> sendText(QString) override { co_return; }
    QCoro::Task<> stopLocalAudioTracks() override { co_return; }
    QCoro::Task<> stopRemoteAudioTracks() override { co_return; }
    QCoro::Task<> end() override { co_return; }
    QCoro::Task<> dispose() override { co_return; }
    QCoro::Task<> disposeRoom() override { co_return; }

private:
    QString m_failure;
    VoiceRoomClient::TokenSource m_tokenSource;
};
