/*
 * Runs one call from the request for a room to the release of its resources. runStart() fetches
 * credentials, builds the session and joins it; from then on each session signal rebuilds the
 * transcript, phase and error, and changed() tells the page. runEnd() closes the room on the
 * service and tears the session down side by side, each waiting for a running start where it needs
 * its result. m_ending stops late changes from showing, and the task guard is checked after a wait
 * before members are touched again.
 */
#include "features/chat/voice/live_kit_voice_conversation_controller.h"

#include "features/chat/voice/live_kit_session_service.h"

#include "platform/voice/voice_agent_session.h"
#include "platform/voice/voice_room_client.h"

#include "core/app_exception.h"
#include "core/app_quit_gate.h"
#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/finished_within.h"

#include <QPointer>

using namespace Qt::StringLiterals;

// With the default limit the quit gate gets 8 s + 2 s = 10 s. setServerRoomCloseLimit() changes
// the wait for the service, not this figure. The callback holds a weak pointer, so it does not
// keep the controller alive.
LiveKitVoiceConversationController::LiveKitVoiceConversationController(
    LiveKitSessionService &sessionService,
    std::shared_ptr<VoiceRoomClient> roomClient,
    AppClock &clock,
    VoiceConversationRequest request,
    QObject *parent)
    : VoiceConversationController(parent)
    , m_sessionService(sessionService)
    , m_roomClient(std::move(roomClient))
    , m_clock(clock)
    , m_request(std::move(request))
{
    // Quitting waits for the call's ending, which waits for the server room at most its
    // close limit.
    AppQuitGate::instance().add(
        this,
        [self = QPointer(this)] { return endBeforeQuit(self); },
        kServerRoomCloseLimit + std::chrono::seconds(2));
}

LiveKitVoiceConversationController::~LiveKitVoiceConversationController()
{
    m_disposed = true;
    m_ending = true;
    // The session is destroyed after the members declared below it, so a signal sent during its
    // teardown would run handleSessionChanged() on members that are already gone.
    if (m_session)
        QObject::disconnect(m_session.get(), nullptr, this, nullptr);
}

// After dispose() state still changes, as when runEnd() sets the ended phase, but without a
// signal.
void LiveKitVoiceConversationController::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

// A controller asks for one room at most: the task is kept once made, so a second call joins it,
// and a call after the ending began does nothing.
QCoro::Task<> LiveKitVoiceConversationController::start()
{
    if (m_ending || m_session)
        co_return;
    if (!m_startTask.isValid())
        m_startTask = SharedTask<void>(runStart());
    const SharedTask<void> pending = m_startTask;
    co_await pending;
}

// Failures do not leave this coroutine; they become the error phase and message. So
// closeServerRoom() and disconnectRoom() can wait for a failed start and still go on with the
// ending.
QCoro::Task<> LiveKitVoiceConversationController::runStart()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    m_phase = VoiceConversationPhase::connecting;
    m_errorMessage.reset();
    notify();
    std::exception_ptr failure;
    try {
        QCoro::Task<LiveKitSessionCredentials> create = m_sessionService.createSession(
            m_request.conversationSessionId, m_request.locale, m_request.model);
        const LiveKitSessionCredentials credentials = co_await std::move(create);
        if (!guard)
            co_return;
        // Stored before the check of m_ending: if the user hung up during the request,
        // closeServerRoom() is waiting for this task and needs the name to close the room just
        // opened.
        m_credentials = credentials;
        m_roomName = credentials.roomName;
        if (m_ending)
            co_return;
        // The session can ask for a token long after this step, so the source holds the controller
        // weakly and reads the stored credentials at each request.
        const QPointer<LiveKitVoiceConversationController> self = this;
        VoiceRoomClient::TokenSource tokens = [self]() -> QCoro::Task<VoiceRoomConnectionDetails> {
            if (!self || self->m_ending || !self->m_credentials)
                throw AppException(u"Voice conversation ended"_s);
            const LiveKitSessionCredentials &given = *self->m_credentials;
            co_return VoiceRoomConnectionDetails{
                given.serverUrl, given.participantToken, given.participantName, given.roomName};
        };
        VoiceSessionOptions options;
        options.preConnectAudio = false;
        options.agentConnectTimeout = kAgentConnectTimeout;
        m_session =
            m_roomClient->createAgentSession(credentials.agentName, options, std::move(tokens));
        VoiceAgentSession *session = m_session.get();
        // Connected before start(), so that changes during the joining already show.
        connect(session, &VoiceAgentSession::changed, this, [this] { handleSessionChanged(); });
        connect(
            session, &VoiceAgentSession::agentChanged, this, [this] { handleSessionChanged(); });
        QCoro::Task<> started = session->start();
        co_await std::move(started);
        if (!guard || m_ending)
            co_return;
        m_microphoneEnabled =
            session->hasLocalParticipant() ? session->isMicrophoneEnabled() : true;
        handleSessionChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure that arrives once the ending began is dropped, because runEnd() sets the final
    // phase.
    if (!failure || !guard || m_ending)
        co_return;
    m_phase = VoiceConversationPhase::error;
    m_errorMessage = voiceFailureText(failure);
    notify();
}

// Failures outrank the connection, and the connection outranks the agent: a session whose agent
// left while speaking gives error, not speaking. A joined room whose agent is still initializing
// or idle counts as connecting.
VoiceConversationPhase
LiveKitVoiceConversationController::phaseFrom(const VoiceAgentSession &session)
{
    if (session.error() || session.agentFailure() != VoiceAgentFailure::none)
        return VoiceConversationPhase::error;
    if (session.connectionState() == VoiceConnectionState::disconnected)
        return VoiceConversationPhase::connecting;
    switch (session.agentState()) {
    case VoiceAgentState::listening:
        return VoiceConversationPhase::listening;
    case VoiceAgentState::thinking:
        return VoiceConversationPhase::thinking;
    case VoiceAgentState::speaking:
        return VoiceConversationPhase::speaking;
    case VoiceAgentState::none:
    case VoiceAgentState::initializing:
    case VoiceAgentState::idle:
        break;
    }
    return VoiceConversationPhase::connecting;
}

// Rebuilds everything shown from the session's present state, so a missed or repeated signal does
// no harm. Once the ending began, the last transcript stays as it was.
void LiveKitVoiceConversationController::handleSessionChanged()
{
    if (m_ending || !m_session)
        return;
    const VoiceAgentSession &session = *m_session;
    QList<VoiceConversationTurn> turns;
    const QList<VoiceReceivedMessage> messages = session.messages();
    for (const VoiceReceivedMessage &message : messages) {
        // Blankness is tested on the trimmed text, but the turn keeps the text as received. Any
        // kind other than the two user kinds counts as the agent's.
        if (message.text.trimmed().isEmpty())
            continue;
        turns.append({message.id,
                      message.kind == VoiceReceivedMessage::Kind::userTranscript ||
                          message.kind == VoiceReceivedMessage::Kind::userInput,
                      message.text});
    }
    m_turns = std::move(turns);
    // The session's own error goes before the agent's failure; with neither, a message from an
    // earlier change is cleared.
    if (const std::optional<VoiceSessionError> error = session.error())
        m_errorMessage = error->message();
    else if (session.agentFailure() == VoiceAgentFailure::timedOut)
        m_errorMessage = u"Agent did not connect"_s;
    else if (session.agentFailure() == VoiceAgentFailure::left)
        m_errorMessage = u"Agent left the room unexpectedly"_s;
    else
        m_errorMessage.reset();
    m_phase = phaseFrom(session);
    if (session.hasLocalParticipant())
        m_microphoneEnabled = session.isMicrophoneEnabled();
    m_listenOnly = session.isListenOnly();
    notify();
}

// Without a joined participant only the stored value changes. Otherwise the session is asked and
// its state read back: if true was asked for and the session still reports false, the button shows
// false.
QCoro::Task<> LiveKitVoiceConversationController::setMicrophoneEnabled(bool enabled)
{
    if (m_ending)
        co_return;
    const TaskOwner::Guard guard = m_tasks.guard();
    if (m_session && m_session->hasLocalParticipant()) {
        QCoro::Task<> change = m_session->setMicrophoneEnabled(enabled);
        co_await std::move(change);
        if (!guard)
            co_return;
    }
    if (m_ending)
        co_return;
    m_microphoneEnabled =
        m_session && m_session->hasLocalParticipant() ? m_session->isMicrophoneEnabled() : enabled;
    notify();
}

void LiveKitVoiceConversationController::setKeyboardVisible(bool visible)
{
    if (m_ending || m_keyboardVisible == visible)
        return;
    m_keyboardVisible = visible;
    notify();
}

// Adds no turn itself; a typed line shows once the session lists it among its messages.
QCoro::Task<> LiveKitVoiceConversationController::sendText(QString text)
{
    const QString trimmed = text.trimmed();
    if (m_ending || trimmed.isEmpty() || !m_session)
        co_return;
    QCoro::Task<> send = m_session->sendText(trimmed);
    co_await std::move(send);
}

QCoro::Task<> LiveKitVoiceConversationController::end()
{
    if (!m_endTask.isValid())
        m_endTask = SharedTask<void>(runEnd());
    const SharedTask<void> pending = m_endTask;
    co_await pending;
}

QCoro::Task<> LiveKitVoiceConversationController::runEnd()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Set before the two tasks begin, so that token requests and session changes from here on are
    // turned away.
    m_ending = true;
    // Both tasks are under way before either is awaited, so a service that takes the full 8 s does
    // not hold up the stopping of local audio.
    const SharedTask<void> closing(closeServerRoom());
    const SharedTask<void> disconnecting(disconnectRoom());
    co_await closing;
    co_await disconnecting;
    if (!guard)
        co_return;
    m_phase = VoiceConversationPhase::ended;
    notify();
}

QCoro::Task<> LiveKitVoiceConversationController::closeServerRoom()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // Waits for the start only while the name is unknown; a start still joining the room does not
    // delay the request.
    if (!m_roomName && m_startTask.isValid()) {
        const SharedTask<void> pending = m_startTask;
        co_await pending;
        if (!guard)
            co_return;
    }
    // No name means the credentials never came; an empty one means the service named no room.
    if (!m_roomName || m_roomName->isEmpty())
        co_return;
    bool failed = false;
    // Shared because it is awaited twice: once against the limit, then again to bring out its
    // exception. The second wait happens only for a finished request, otherwise it would outlast
    // the limit.
    const SharedTask<void> request(m_sessionService.endSession(*m_roomName));
    QCoro::Task<bool> within = finishedWithin(request, m_closeLimit, m_clock);
    const bool finished = co_await std::move(within);
    if (!finished) {
        failed = true;
    } else {
        try {
            co_await request;
        } catch (...) {
            failed = true;
        }
    }
    if (failed)
        debugPrint(u"[voice] Failed to close the server room."_s);
}

QCoro::Task<> LiveKitVoiceConversationController::disconnectRoom()
{
    const TaskOwner::Guard guard = m_tasks.guard();
    // The start must be over before the session is taken, since runStart() still uses it.
    if (m_startTask.isValid()) {
        const SharedTask<void> pending = m_startTask;
        co_await pending;
        if (!guard)
            co_return;
    }
    // Taken out of the member, so session() gives null from here on and this frame destroys the
    // session when it finishes. No member is read after the waits below, which is why the guard is
    // not checked again.
    std::unique_ptr<VoiceAgentSession> session = std::move(m_session);
    if (!session)
        co_return;
    QObject::disconnect(session.get(), nullptr, this, nullptr);
    bool failed = false;
    const SharedTask<void> stopLocal(session->stopLocalAudioTracks());
    const SharedTask<void> stopRemote(session->stopRemoteAudioTracks());
    for (const SharedTask<void> &stop : {stopLocal, stopRemote}) {
        // Each step has its own try, so that one failure does not skip the later steps, above all
        // the release of the room.
        try {
            co_await stop;
        } catch (...) {
            failed = true;
        }
    }
    try {
        QCoro::Task<> ending = session->end();
        co_await std::move(ending);
    } catch (...) {
        failed = true;
    }
    try {
        QCoro::Task<> disposal = session->dispose();
        co_await std::move(disposal);
    } catch (...) {
        failed = true;
    }
    if (failed)
        debugPrint(u"[voice] Failed to disconnect cleanly from the room."_s);
    try {
        QCoro::Task<> room = session->disposeRoom();
        co_await std::move(room);
    } catch (...) {
        debugPrint(u"[voice] Failed to release room resources."_s);
    }
}

void LiveKitVoiceConversationController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_ending = true;
    // The ending runs on with the controller alive; it deletes itself afterwards.
    runDetached(
        [](QPointer<LiveKitVoiceConversationController> self) -> QCoro::Task<> {
            QCoro::Task<> ending = self->end();
            co_await std::move(ending);
            if (self)
                self->deleteLater();
        }(this),
        u"voice: end the conversation"_s);
}

// A call in the error phase is ended too, since its room may be open on the service. One that
// never started has nothing to close.
QCoro::Task<>
LiveKitVoiceConversationController::endBeforeQuit(QPointer<LiveKitVoiceConversationController> self)
{
    if (!self || !self->m_startTask.isValid() || self->m_phase == VoiceConversationPhase::ended)
        co_return;
    // Single flight: joins an ending that already runs.
    QCoro::Task<> ending = self->end();
    co_await std::move(ending);
}

// The result has no parent. Its holder lets go of it with dispose(), which deletes it after the
// ending.
VoiceConversationController *
createLiveKitVoiceConversationController(LiveKitSessionService &sessionService,
                                         std::shared_ptr<VoiceRoomClient> roomClient,
                                         AppClock &clock,
                                         VoiceConversationRequest request)
{
    return new LiveKitVoiceConversationController(
        sessionService, std::move(roomClient), clock, std::move(request));
}
