#pragma once

#include "features/chat/voice/live_kit_session_credentials.h"
#include "features/chat/voice/voice_conversation_controller.h"
#include "features/chat/voice/voice_conversation_request.h"

#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class AppClock;
class LiveKitSessionService;
class VoiceAgentSession;
class VoiceRoomClient;

// A live voice conversation over the room client: room credentials from the service, an
// agent session joined with them, the transcript and phase derived from the session at every
// change. Start and end are single flight; once the ending began, room changes, the
// microphone, the keyboard and typing change nothing, and a late token request fails.
class LiveKitVoiceConversationController : public VoiceConversationController
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kServerRoomCloseLimit{8'000};
    static constexpr std::chrono::milliseconds kAgentConnectTimeout{20'000};

    // The service, the clock and the client outlive the controller.
    LiveKitVoiceConversationController(LiveKitSessionService &sessionService,
                                       std::shared_ptr<VoiceRoomClient> roomClient,
                                       AppClock &clock,
                                       VoiceConversationRequest request,
                                       QObject *parent = nullptr);
    ~LiveKitVoiceConversationController() override;

    // For tests: the wait for the server room's closing.
    void setServerRoomCloseLimit(std::chrono::milliseconds limit) { m_closeLimit = limit; }

    VoiceConversationPhase phase() const override { return m_phase; }
    std::optional<QString> errorMessage() const override { return m_errorMessage; }
    QList<VoiceConversationTurn> turns() const override { return m_turns; }
    bool isMicrophoneEnabled() const override { return m_microphoneEnabled; }
    bool isListenOnly() const override { return m_listenOnly; }
    bool isKeyboardVisible() const override { return m_keyboardVisible; }
    bool isEnding() const { return m_ending; }
    bool isDisposed() const { return m_disposed; }
    const std::optional<QString> &roomName() const { return m_roomName; }
    VoiceAgentSession *session() const { return m_session.get(); }

    QCoro::Task<> start() override;
    QCoro::Task<> end() override;
    QCoro::Task<> setMicrophoneEnabled(bool enabled) override;
    void setKeyboardVisible(bool visible) override;
    QCoro::Task<> sendText(QString text) override;
    void dispose() override;
    // The application's quit blocker: a call that began ends as hanging up ends it, the
    // server room closed, before the task completes.
    static QCoro::Task<> endBeforeQuit(QPointer<LiveKitVoiceConversationController> self);

    static VoiceConversationPhase phaseFrom(const VoiceAgentSession &session);

private:
    QCoro::Task<> runStart();
    QCoro::Task<> runEnd();
    QCoro::Task<> closeServerRoom();
    QCoro::Task<> disconnectRoom();
    void handleSessionChanged();
    void notify();

    LiveKitSessionService &m_sessionService;
    std::shared_ptr<VoiceRoomClient> m_roomClient;
    AppClock &m_clock;
    VoiceConversationRequest m_request;
    std::chrono::milliseconds m_closeLimit = kServerRoomCloseLimit;
    std::unique_ptr<VoiceAgentSession> m_session;
    std::optional<LiveKitSessionCredentials> m_credentials;
    std::optional<QString> m_roomName;
    SharedTask<void> m_startTask;
    SharedTask<void> m_endTask;
    bool m_ending = false;
    bool m_disposed = false;
    VoiceConversationPhase m_phase = VoiceConversationPhase::idle;
    std::optional<QString> m_errorMessage;
    bool m_microphoneEnabled = true;
    bool m_listenOnly = false;
    bool m_keyboardVisible = false;
    QList<VoiceConversationTurn> m_turns;
    TaskOwner m_tasks;
};

// The controller of one conversation, as the chat shell's voice page builder makes it.
VoiceConversationController *
createLiveKitVoiceConversationController(LiveKitSessionService &sessionService,
                                         std::shared_ptr<VoiceRoomClient> roomClient,
                                         AppClock &clock,
                                         VoiceConversationRequest request);
