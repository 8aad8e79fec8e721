#pragma once

#include "platform/voice/voice_agent_session.h"
#include "platform/voice/voice_room_client.h"

#include <QHash>
#include <QJsonObject>
#include <QPointer>

#include <memory>

class QWebChannel;
class QWebEngineProfile;
class VoiceRoomBridge;
class VoiceRoomPage;

// A session on the web engine's WebRTC: a hidden page of its own, in an off-the-record
// profile of its own, runs the room service's JavaScript client (voice_room_page.js). The
// session sends the page commands and follows what the page reports; disposeRoom() deletes
// the page, and with it the page's render process.
class WebRtcVoiceAgentSession : public VoiceAgentSession
{
    Q_OBJECT

public:
    WebRtcVoiceAgentSession(QString returnScheme,
                            QString agentName,
                            VoiceSessionOptions options,
                            VoiceRoomClient::TokenSource tokenSource);
    ~WebRtcVoiceAgentSession() override;

    // The page while there is one, and its render process (0 without).
    bool hasPage() const { return m_page != nullptr; }
    qint64 renderProcessId() const;
    // The loudest the agent's audio has been so far, 0 to 1, as the page measures it.
    double remoteAudioLevel() const { return m_remoteLevel; }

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

Q_SIGNALS:
    // Each level the page measures, for tests.
    void remoteAudioLevelMeasured(double level);

private:
    struct Pending;

    void createPage();
    // Runs a command of the page script and waits for its reply; throws AppException with
    // the script's failure.
    QCoro::Task<> command(QString name, QJsonObject arguments = {});
    void send(const QJsonObject &request, const char *function);
    void handleEvent(const QJsonObject &event);
    void settle(int id, bool ok, const QString &error);
    void failEverything(const QString &error);
    QCoro::Task<> answerToken(int id);

    QString m_returnScheme;
    QString m_agentName;
    VoiceSessionOptions m_options;
    VoiceRoomClient::TokenSource m_tokenSource;
    QWebEngineProfile *m_profile = nullptr;
    VoiceRoomPage *m_page = nullptr;
    QWebChannel *m_channel = nullptr;
    VoiceRoomBridge *m_bridge = nullptr;
    QHash<int, std::shared_ptr<Pending>> m_pending;
    int m_nextId = 1;
    bool m_ending = false;
    VoiceConnectionState m_connection = VoiceConnectionState::disconnected;
    VoiceAgentState m_agentState = VoiceAgentState::none;
    VoiceAgentFailure m_agentFailure = VoiceAgentFailure::none;
    std::optional<VoiceSessionError> m_error;
    QList<VoiceReceivedMessage> m_messages;
    bool m_hasParticipant = false;
    bool m_microphone = false;
    bool m_listenOnly = false;
    double m_remoteLevel = 0;
};
