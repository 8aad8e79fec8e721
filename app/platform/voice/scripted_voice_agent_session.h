#pragma once

#include "platform/voice/voice_agent_session.h"
#include "platform/voice/voice_room_client.h"

#include "core/app_clock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AsyncWakeup;

// A voice session that plays what it is told: connection and agent states, messages, agent
// failures and session errors, each with its notification. Its start asks the token source
// once and can be held until released or made to fail; every ending step can be made to
// fail. It records what was asked of it. A script of timed steps plays after a start.
class ScriptedVoiceAgentSession : public VoiceAgentSession
{
    Q_OBJECT

public:
    struct Step
    {
        std::chrono::milliseconds delay{0};
        std::function<void(ScriptedVoiceAgentSession &session)> apply;
    };

    ScriptedVoiceAgentSession(QString agentName,
                              VoiceSessionOptions options,
                              VoiceRoomClient::TokenSource tokenSource);
    ~ScriptedVoiceAgentSession() override;

    const QString &agentName() const { return m_agentName; }
    const VoiceSessionOptions &options() const { return m_options; }

    // Start: held until releaseStart(), or failing with message.
    void holdStart() { m_holdStart = true; }
    void releaseStart();
    void failStartWith(const QString &message) { m_startFailure = message; }
    bool isStartHeld() const { return m_startWaiting != nullptr; }
    // Asks the token source as a reconnect would; the token or the failure's text.
    QCoro::Task<> requestToken();
    const QList<VoiceRoomConnectionDetails> &tokens() const { return m_tokens; }
    const QStringList &tokenFailures() const { return m_tokenFailures; }
    // Steps that start() plays on clock once it succeeded.
    void setScript(std::vector<Step> steps, AppClock *clock);

    // The room as the test wants it; each notifies like a room would.
    void setConnectionState(VoiceConnectionState state);
    void setAgentState(VoiceAgentState state);
    void setAgentFailure(VoiceAgentFailure failure);
    void setError(std::optional<VoiceSessionError> error);
    void addMessage(VoiceReceivedMessage message);
    void setLocalParticipant(bool present, bool microphoneEnabled = true);
    // Joined without a microphone: the microphone stays off.
    void setListenOnly(bool listenOnly);
    // The microphone switch keeps its state instead of following the request.
    void setMicrophoneStuck(bool stuck) { m_microphoneStuck = stuck; }
    // Ending steps that throw: "stopLocal", "stopRemote", "end", "dispose", "disposeRoom".
    void failStep(const QString &step) { m_failingSteps.append(step); }

    // What was asked, in order: "start", "microphone:on", "text:...", "stopLocal", ...
    const QStringList &calls() const { return m_calls; }
    // Also writes every call into log, which outlives the session.
    void setCallLog(std::shared_ptr<QStringList> log) { m_log = std::move(log); }

    QCoro::Task<> start() override;
    VoiceConnectionState connectionState() const override { return m_connection; }
    VoiceAgentState agentState() const override { return m_agentState; }
    VoiceAgentFailure agentFailure() const override { return m_agentFailure; }
    std::optional<VoiceSessionError> error() const override { return m_error; }
    QList<VoiceReceivedMessage> messages() const override { return m_messages; }
    bool hasLocalParticipant() const override { return m_hasParticipant; }
    bool isMicrophoneEnabled() const override { return m_microphone; }
    bool isListenOnly() const override { return m_listenOnly; }
    QCoro::Task<> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<> sendText(QString text) override;
    QCoro::Task<> stopLocalAudioTracks() override;
    QCoro::Task<> stopRemoteAudioTracks() override;
    QCoro::Task<> end() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> disposeRoom() override;

private:
    void step(const QString &name);
    void playFrom(std::size_t index);

    QString m_agentName;
    VoiceSessionOptions m_options;
    VoiceRoomClient::TokenSource m_tokenSource;
    bool m_holdStart = false;
    std::shared_ptr<AsyncWakeup> m_startWaiting;
    std::optional<QString> m_startFailure;
    QList<VoiceRoomConnectionDetails> m_tokens;
    QStringList m_tokenFailures;
    std::vector<Step> m_script;
    AppClock *m_clock = nullptr;
    AppClock::Timer m_scriptTimer;
    VoiceConnectionState m_connection = VoiceConnectionState::disconnected;
    VoiceAgentState m_agentState = VoiceAgentState::none;
    VoiceAgentFailure m_agentFailure = VoiceAgentFailure::none;
    std::optional<VoiceSessionError> m_error;
    QList<VoiceReceivedMessage> m_messages;
    bool m_hasParticipant = false;
    bool m_microphone = false;
    bool m_microphoneStuck = false;
    bool m_listenOnly = false;
    QStringList m_failingSteps;
    QStringList m_calls;
    std::shared_ptr<QStringList> m_log;
};
