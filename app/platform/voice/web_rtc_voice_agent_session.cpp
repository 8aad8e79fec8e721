/*
 * Drives a hidden web page that holds the actual call. start() builds the page, waits for its
 * ready report and sends the connect command; requests go out through send(), and the page's
 * events come back over the bridge to handleEvent(). A waiting step parks on an entry in m_pending
 * until settle() finishes it with a reply or a failure. The microphone, agent and message state
 * follows the page's reports. start() has to come before other commands, which throw without a
 * page, and disposeRoom() or the destructor releases the page.
 */
#include "platform/voice/web_rtc_voice_agent_session.h"

#include "platform/voice/voice_room_bridge.h"
#include "platform/voice/voice_room_page.h"
#include "platform/web/web_engine_runtime.h"

#include "core/app_exception.h"
#include "core/async_wakeup.h"
#include "core/detached_task.h"

#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace {

// The page's ready report is waited for like a command's reply, under this id.
constexpr int kReadyId = 0;

// An unknown name gives nullopt, and the caller then keeps the state it had.
std::optional<VoiceConnectionState> connectionStateNamed(const QString &name)
{
    static const QHash<QString, VoiceConnectionState> states = {
        {u"disconnected"_s, VoiceConnectionState::disconnected},
        {u"connecting"_s, VoiceConnectionState::connecting},
        {u"connected"_s, VoiceConnectionState::connected},
        {u"reconnecting"_s, VoiceConnectionState::reconnecting},
    };
    const auto found = states.constFind(name);
    return found == states.cend() ? std::nullopt : std::optional(*found);
}

VoiceAgentState agentStateNamed(const QString &name)
{
    static const QHash<QString, VoiceAgentState> states = {
        {u"initializing"_s, VoiceAgentState::initializing},
        {u"idle"_s, VoiceAgentState::idle},
        {u"listening"_s, VoiceAgentState::listening},
        {u"thinking"_s, VoiceAgentState::thinking},
        {u"speaking"_s, VoiceAgentState::speaking},
    };
    // Unlike an unknown connection state, an unknown agent state does replace the old one, with
    // none.
    return states.value(name, VoiceAgentState::none);
}

std::optional<VoiceReceivedMessage::Kind> messageKindNamed(const QString &name)
{
    static const QHash<QString, VoiceReceivedMessage::Kind> kinds = {
        {u"userTranscript"_s, VoiceReceivedMessage::Kind::userTranscript},
        {u"userInput"_s, VoiceReceivedMessage::Kind::userInput},
        {u"agentTranscript"_s, VoiceReceivedMessage::Kind::agentTranscript},
    };
    const auto found = kinds.constFind(name);
    return found == kinds.cend() ? std::nullopt : std::optional(*found);
}

// A missing or unknown kind counts as a connection error, so the detail is still reported.
VoiceSessionError::Kind errorKindNamed(const QString &name)
{
    if (name == u"sender")
        return VoiceSessionError::Kind::sender;
    if (name == u"receiver")
        return VoiceSessionError::Kind::receiver;
    return VoiceSessionError::Kind::connection;
}

} // namespace

// The outcome of one waiting step, shared by m_pending and the waiting coroutine. The coroutine's
// share keeps it alive after settle() has removed it from the map, or after the session itself is
// gone.
struct WebRtcVoiceAgentSession::Pending
{
    AsyncWakeup wakeup;
    bool done = false;
    bool ok = false;
    QString error;
};

WebRtcVoiceAgentSession::WebRtcVoiceAgentSession(QString returnScheme,
                                                 QString agentName,
                                                 VoiceSessionOptions options,
                                                 VoiceRoomClient::TokenSource tokenSource)
    : m_returnScheme(std::move(returnScheme))
    , m_agentName(std::move(agentName))
    , m_options(options)
    , m_tokenSource(std::move(tokenSource))
{}

WebRtcVoiceAgentSession::~WebRtcVoiceAgentSession()
{
    // Waiting steps end with a failure rather than never; they touch nothing of the session.
    failEverything(u"The session was released."_s);
    // The page before its profile, as the engine requires.
    delete m_page;
    delete m_channel;
    delete m_profile;
}

qint64 WebRtcVoiceAgentSession::renderProcessId() const
{
    return m_page ? m_page->renderProcessPid() : 0;
}

void WebRtcVoiceAgentSession::createPage()
{
    WebEngineRuntime::prepare(m_returnScheme);
    // Off the record: nothing of the call stays on disk.
    m_profile = new QWebEngineProfile();
    m_page = new VoiceRoomPage(m_profile, nullptr);
    m_page->setCaptureAllowed(true);
    // A child of the page, so deleting the page deletes the bridge as well.
    m_bridge = new VoiceRoomBridge(m_page);
    m_channel = new QWebChannel();
    // Registered before start() loads the document, so the page script can find the object under
    // this name.
    m_channel->registerObject(u"bridge"_s, m_bridge);
    m_page->setWebChannel(m_channel);
    connect(m_bridge, &VoiceRoomBridge::posted, this, &WebRtcVoiceAgentSession::handleEvent);
    // A successful load settles nothing, since the script must still report that it is ready; only
    // a failed load ends the wait here.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            settle(kReadyId, false, u"The voice page did not load."_s);
    });
    connect(m_page,
            &QWebEnginePage::renderProcessTerminated,
            this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus || m_ending)
                    return;
                failEverything(u"the voice page stopped"_s);
                // A running call may have no command waiting to carry the failure, so it is also
                // stored for error() and announced by changed().
                m_error = VoiceSessionError{VoiceSessionError::Kind::connection,
                                            u"the voice page stopped"_s};
                m_connection = VoiceConnectionState::disconnected;
                Q_EMIT changed();
            });
}

QCoro::Task<> WebRtcVoiceAgentSession::start()
{
    // The session may be destroyed while this coroutine is suspended. After each wait, self has to
    // be checked before a member is used.
    const QPointer<WebRtcVoiceAgentSession> self = this;
    m_connection = VoiceConnectionState::connecting;
    createPage();
    auto ready = std::make_shared<Pending>();
    // Inserted before the load begins, so a report from the page finds its entry.
    m_pending.insert(kReadyId, ready);
    m_page->load(VoiceRoomPage::address());
    while (!ready->done)
        co_await ready->wakeup.wait();
    if (!self)
        throw AppException(u"The session was released."_s);
    // The failure gets the connection prefix: "The voice page did not load." reaches the caller as
    // "Connection failed: The voice page did not load."
    if (!ready->ok)
        throw AppException(
            VoiceSessionError{VoiceSessionError::Kind::connection, ready->error}.message());
    // The timeout travels as a plain number of milliseconds, so the default of 20 s is sent as
    // 20000.
    QJsonObject options{
        {u"agentName"_s, m_agentName},
        {u"preConnectAudio"_s, m_options.preConnectAudio},
        {u"agentConnectTimeoutMs"_s, double(m_options.agentConnectTimeout.count())},
    };
    try {
        QCoro::Task<> connecting = command(u"connect"_s, {{u"options"_s, options}});
        co_await std::move(connecting);
    } catch (const AppException &failure) {
        // Once the session is gone, the failure passes on unchanged, without the connection
        // prefix.
        if (!self)
            throw;
        throw AppException(
            VoiceSessionError{VoiceSessionError::Kind::connection, failure.message()}.message());
    }
}

QCoro::Task<> WebRtcVoiceAgentSession::command(QString name, QJsonObject arguments)
{
    if (!m_page)
        throw AppException(u"The room is closed."_s);
    const QPointer<WebRtcVoiceAgentSession> self = this;
    // Ids start at 1, so a command never takes kReadyId, which is 0.
    const int id = m_nextId++;
    auto pending = std::make_shared<Pending>();
    m_pending.insert(id, pending);
    // insert() replaces an existing key, so a command's own arguments must not be called "id" or
    // "name".
    arguments.insert(u"id"_s, id);
    arguments.insert(u"name"_s, name);
    send(arguments, "command");
    // The flag is tested before waiting, so a command settled already does not wait at all.
    while (!pending->done)
        co_await pending->wakeup.wait();
    // Reads only the shared entry, so it works even if the session was destroyed meanwhile. The
    // check of self below covers a command that succeeded before the session went away.
    if (!pending->ok)
        throw AppException(pending->error);
    if (!self)
        throw AppException(u"The session was released."_s);
}

void WebRtcVoiceAgentSession::send(const QJsonObject &request, const char *function)
{
    if (!m_page)
        return;
    // JSON is a JavaScript literal: the values cannot change what the script runs.
    const QString json = QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // For example, window.kestrinVoice.command({"enabled":true,"id":2,"name":"setMicrophone"}); is
    // run. Both places are filled by one arg() call, so a "%1" inside a typed message stays as it
    // is.
    m_page->runJavaScript(
        u"window.kestrinVoice.%1(%2);"_s.arg(QString::fromLatin1(function), json));
}

void WebRtcVoiceAgentSession::settle(int id, bool ok, const QString &error)
{
    // Taking the entry out makes the first outcome final: a second reply, a late one or one with
    // an unknown id finds nothing and is ignored.
    const std::shared_ptr<Pending> pending = m_pending.take(id);
    if (!pending)
        return;
    pending->done = true;
    pending->ok = ok;
    pending->error = error;
    // Woken last, as the waiting coroutine reads the fields set above.
    pending->wakeup.wake();
}

void WebRtcVoiceAgentSession::failEverything(const QString &error)
{
    // Works on a copy of the keys, because settle() removes entries from the map.
    const QList<int> ids = m_pending.keys();
    for (const int id : ids)
        settle(id, false, error);
}

// Replies, token requests and levels are handled even while the call is ending, since end() itself
// waits for a reply. The events after the m_ending check change the visible state and are ignored
// from then on.
void WebRtcVoiceAgentSession::handleEvent(const QJsonObject &event)
{
    const QString type = event.value(u"type"_s).toString();
    if (type == u"ready") {
        settle(kReadyId, event.value(u"ok"_s).toBool(), event.value(u"error"_s).toString());
        return;
    }
    if (type == u"reply") {
        // Without the -1, a reply that lacks an id would read as 0 and settle the ready wait.
        settle(event.value(u"id"_s).toInt(-1),
               event.value(u"ok"_s).toBool(),
               event.value(u"error"_s).toString());
        return;
    }
    if (type == u"tokenRequest") {
        // Detached, so that handling the event does not wait for the token source.
        runDetached(answerToken(event.value(u"id"_s).toInt()), u"voice: answer a token request"_s);
        return;
    }
    if (type == u"level") {
        // Keeps the peak, and the signal carries that peak: levels of 0.2, 0.6 and 0.4 are
        // announced as 0.2, 0.6 and 0.6.
        m_remoteLevel = std::max(m_remoteLevel, event.value(u"level"_s).toDouble());
        Q_EMIT remoteAudioLevelMeasured(m_remoteLevel);
        return;
    }
    if (m_ending)
        return;
    if (type == u"connection") {
        if (const auto state = connectionStateNamed(event.value(u"state"_s).toString())) {
            m_connection = *state;
            Q_EMIT changed();
        }
    } else if (type == u"participant") {
        m_hasParticipant = event.value(u"present"_s).toBool();
        m_microphone = event.value(u"microphone"_s).toBool();
        m_listenOnly = event.value(u"listenOnly"_s).toBool();
        Q_EMIT changed();
    } else if (type == u"agent") {
        m_agentState = agentStateNamed(event.value(u"state"_s).toString());
        Q_EMIT agentChanged();
    } else if (type == u"agentFailure") {
        // Whatever is not "left" counts as a timeout, including a missing value.
        m_agentFailure = event.value(u"failure"_s).toString() == u"left"
                             ? VoiceAgentFailure::left
                             : VoiceAgentFailure::timedOut;
        Q_EMIT agentChanged();
    } else if (type == u"error") {
        m_error = VoiceSessionError{errorKindNamed(event.value(u"kind"_s).toString()),
                                    event.value(u"detail"_s).toString()};
        Q_EMIT changed();
    } else if (type == u"message") {
        const std::optional<VoiceReceivedMessage::Kind> kind =
            messageKindNamed(event.value(u"kind"_s).toString());
        const QString id = event.value(u"id"_s).toString();
        // Without an id, later text could not be matched to its message, so such an event is
        // dropped, as is one of unknown kind.
        if (!kind || id.isEmpty())
            return;
        const QString text = event.value(u"text"_s).toString();
        // Two events with the same id, first "What can" and then "What can you", leave one entry
        // holding the second text: the text is replaced, not appended.
        auto known = std::find_if(m_messages.begin(), m_messages.end(), [&id](const auto &message) {
            return message.id == id;
        });
        // A message grows as its stream arrives; it keeps its place and its kind.
        if (known != m_messages.end())
            known->text = text;
        else
            m_messages.append({id, *kind, text});
        Q_EMIT changed();
    }
}

QCoro::Task<> WebRtcVoiceAgentSession::answerToken(int id)
{
    const QPointer<WebRtcVoiceAgentSession> self = this;
    // The page's request id goes back with the answer, so the script can tell which request it
    // belongs to.
    QJsonObject answer{{u"id"_s, id}};
    try {
        QCoro::Task<VoiceRoomConnectionDetails> token = m_tokenSource();
        const VoiceRoomConnectionDetails details = co_await std::move(token);
        answer.insert(u"ok"_s, true);
        answer.insert(u"serverUrl"_s, details.serverUrl);
        answer.insert(u"participantToken"_s, details.participantToken);
        answer.insert(u"participantName"_s, details.participantName);
        answer.insert(u"roomName"_s, details.roomName);
    } catch (...) {
        // Any failure becomes an answer too, so the script is told of it instead of being left
        // without a reply.
        answer.insert(u"ok"_s, false);
        answer.insert(u"error"_s, voiceFailureText(std::current_exception()));
    }
    // The session may have gone while the token was fetched. If only the page has gone, send()
    // drops the answer.
    if (self)
        send(answer, "token");
}

QCoro::Task<> WebRtcVoiceAgentSession::setMicrophoneEnabled(bool enabled)
{
    // m_microphone is not touched here; it changes when the page reports the participant.
    QCoro::Task<> change = command(u"setMicrophone"_s, {{u"enabled"_s, enabled}});
    co_await std::move(change);
}

QCoro::Task<> WebRtcVoiceAgentSession::sendText(QString text)
{
    // The text is not added to m_messages here; it appears there only if the page reports it as a
    // message.
    QCoro::Task<> sending = command(u"sendText"_s, {{u"text"_s, text}});
    co_await std::move(sending);
}

QCoro::Task<> WebRtcVoiceAgentSession::stopLocalAudioTracks()
{
    QCoro::Task<> stopping = command(u"stopLocal"_s);
    co_await std::move(stopping);
}

QCoro::Task<> WebRtcVoiceAgentSession::stopRemoteAudioTracks()
{
    QCoro::Task<> stopping = command(u"stopRemote"_s);
    co_await std::move(stopping);
}

QCoro::Task<> WebRtcVoiceAgentSession::end()
{
    // Set before the command goes out, so state events that arrive during the ending no longer
    // change what the session shows.
    m_ending = true;
    // Ending a session without a page succeeds, where command() would throw.
    if (!m_page)
        co_return;
    m_page->setCaptureAllowed(false);
    QCoro::Task<> ending = command(u"end"_s);
    co_await std::move(ending);
}

// Leaves the page and the waiting steps alone; disposeRoom() is what fails the waits and deletes
// the page.
QCoro::Task<> WebRtcVoiceAgentSession::dispose()
{
    m_ending = true;
    if (m_page)
        m_page->setCaptureAllowed(false);
    co_return;
}

QCoro::Task<> WebRtcVoiceAgentSession::disposeRoom()
{
    m_ending = true;
    // No reply can arrive once the page is deleted, so the waiting steps are failed first.
    failEverything(u"The room is closed."_s);
    // The page before its profile, as the engine requires; the render process goes with it.
    delete std::exchange(m_page, nullptr);
    // Leaves the members null, so a second disposeRoom() or the destructor deletes nothing twice.
    delete std::exchange(m_channel, nullptr);
    delete std::exchange(m_profile, nullptr);
    // The bridge was deleted with its parent page, so only the pointer is cleared.
    m_bridge = nullptr;
    co_return;
}
