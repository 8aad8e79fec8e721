/*
 * Acts out a voice session from plain members: the setters change them and emit the matching
 * signal, while each overridden request goes through step(), which records it and may throw.
 * start() asks for a token, waits if held, applies the set failure, then connects and begins the
 * script. Steps of the script call back into the session through playFrom(), one timer after
 * another.
 */
#include "platform/voice/scripted_voice_agent_session.h"

#include "core/app_exception.h"
#include "core/async_wakeup.h"

#include <QPointer>

ScriptedVoiceAgentSession::ScriptedVoiceAgentSession(QString agentName,
                                                     VoiceSessionOptions options,
                                                     VoiceRoomClient::TokenSource tokenSource)
    : m_agentName(std::move(agentName)), m_options(options), m_tokenSource(std::move(tokenSource))
{}

ScriptedVoiceAgentSession::~ScriptedVoiceAgentSession() = default;

void ScriptedVoiceAgentSession::releaseStart()
{
    // Cleared even when nothing waits yet, so a release that comes before start() reaches the hold
    // lets it pass straight through.
    m_holdStart = false;
    // The member is emptied before waking, so isStartHeld() is already false when start() resumes,
    // and a second release wakes nothing.
    if (const std::shared_ptr<AsyncWakeup> waiting = std::exchange(m_startWaiting, nullptr))
        waiting->wake();
}

// A standard exception from the source ends up as text in m_tokenFailures instead of reaching the
// awaiting caller; start() reads that list to decide whether to throw.
QCoro::Task<> ScriptedVoiceAgentSession::requestToken()
{
    const QPointer<ScriptedVoiceAgentSession> self = this;
    try {
        QCoro::Task<VoiceRoomConnectionDetails> token = m_tokenSource();
        const VoiceRoomConnectionDetails details = co_await std::move(token);
        // The session may have been deleted during the wait, so the result is then dropped.
        if (self)
            m_tokens.append(details);
    } catch (const std::exception &failure) {
        if (self)
            m_tokenFailures.append(QString::fromUtf8(failure.what()));
    }
}

void ScriptedVoiceAgentSession::setScript(std::vector<Step> steps, AppClock *clock)
{
    m_script = std::move(steps);
    // Not owned: the clock has to live as long as the script may play.
    m_clock = clock;
}

QCoro::Task<> ScriptedVoiceAgentSession::start()
{
    const QPointer<ScriptedVoiceAgentSession> self = this;
    // Comes first, so a failing "start" step leaves the connection state untouched.
    step(QStringLiteral("start"));
    m_connection = VoiceConnectionState::connecting;
    QCoro::Task<> token = requestToken();
    co_await std::move(token);
    if (!self)
        throw AppException(QStringLiteral("The session was released."));
    if (!m_tokenFailures.isEmpty())
        throw AppException(m_tokenFailures.last());
    if (m_holdStart) {
        // The local copy keeps the wakeup alive after releaseStart() has emptied the member.
        auto waiting = std::make_shared<AsyncWakeup>();
        m_startWaiting = waiting;
        co_await waiting->wait();
        if (!self)
            throw AppException(QStringLiteral("The session was released."));
    }
    // Checked after the hold, so a failure can still be set while the start is held.
    if (m_startFailure)
        throw AppException(*m_startFailure);
    // A state set from outside during the waits stands: disconnected, for instance, is not
    // overwritten with connected.
    if (m_connection == VoiceConnectionState::connecting)
        m_connection = VoiceConnectionState::connected;
    if (m_clock && !m_script.empty())
        playFrom(0);
}

// Each delay counts from the step before: delays of 100 ms and 50 ms apply their steps 100 ms and
// 150 ms after the start. Running past the last index ends the chain.
void ScriptedVoiceAgentSession::playFrom(std::size_t index)
{
    if (index >= m_script.size() || !m_clock)
        return;
    m_scriptTimer = m_clock->startTimer(m_script[index].delay, [this, index] {
        // A step without a function is simply a pause.
        if (m_script[index].apply)
            m_script[index].apply(*this);
        playFrom(index + 1);
    });
}

void ScriptedVoiceAgentSession::setConnectionState(VoiceConnectionState state)
{
    m_connection = state;
    Q_EMIT changed();
}

void ScriptedVoiceAgentSession::setAgentState(VoiceAgentState state)
{
    m_agentState = state;
    Q_EMIT agentChanged();
}

void ScriptedVoiceAgentSession::setAgentFailure(VoiceAgentFailure failure)
{
    m_agentFailure = failure;
    Q_EMIT agentChanged();
}

void ScriptedVoiceAgentSession::setError(std::optional<VoiceSessionError> error)
{
    m_error = std::move(error);
    Q_EMIT changed();
}

void ScriptedVoiceAgentSession::addMessage(VoiceReceivedMessage message)
{
    m_messages.append(std::move(message));
    Q_EMIT changed();
}

void ScriptedVoiceAgentSession::setLocalParticipant(bool present, bool microphoneEnabled)
{
    m_hasParticipant = present;
    // The microphone needs a participant: present false with microphoneEnabled true still gives
    // off.
    m_microphone = present && microphoneEnabled;
    Q_EMIT changed();
}

void ScriptedVoiceAgentSession::setListenOnly(bool listenOnly)
{
    m_listenOnly = listenOnly;
    // Leaving listen-only mode does not turn the microphone back on.
    if (listenOnly)
        m_microphone = false;
    Q_EMIT changed();
}

void ScriptedVoiceAgentSession::step(const QString &name)
{
    // Recorded before the throw, so failed requests appear in the calls and the log too.
    m_calls.append(name);
    if (m_log)
        m_log->append(name);
    // Matches the whole name, so "text:hello" fails that one text and "microphone:on" leaves
    // switching off alone. The callers are coroutines, so the exception reaches whoever awaits
    // their task.
    if (m_failingSteps.contains(name))
        throw AppException(QStringLiteral("The scripted room failed at ") + name);
}

QCoro::Task<> ScriptedVoiceAgentSession::setMicrophoneEnabled(bool enabled)
{
    step(enabled ? QStringLiteral("microphone:on") : QStringLiteral("microphone:off"));
    // When stuck or listen-only the request still succeeds; callers have to read
    // isMicrophoneEnabled() to learn the outcome.
    if (!m_microphoneStuck && !m_listenOnly)
        m_microphone = enabled;
    co_return;
}

QCoro::Task<> ScriptedVoiceAgentSession::sendText(QString text)
{
    step(QStringLiteral("text:") + text);
    co_return;
}

QCoro::Task<> ScriptedVoiceAgentSession::stopLocalAudioTracks()
{
    step(QStringLiteral("stopLocal"));
    co_return;
}

QCoro::Task<> ScriptedVoiceAgentSession::stopRemoteAudioTracks()
{
    step(QStringLiteral("stopRemote"));
    co_return;
}

QCoro::Task<> ScriptedVoiceAgentSession::end()
{
    // Cancelled before step(), so the pending script timer stops even when "end" is set to fail.
    m_scriptTimer.cancel();
    step(QStringLiteral("end"));
    // Reached only if the step did not throw; a failed end keeps the previous connection state.
    m_connection = VoiceConnectionState::disconnected;
    co_return;
}

QCoro::Task<> ScriptedVoiceAgentSession::dispose()
{
    // Also ahead of step(), for a session disposed without end(); the connection state is left
    // alone.
    m_scriptTimer.cancel();
    step(QStringLiteral("dispose"));
    co_return;
}

QCoro::Task<> ScriptedVoiceAgentSession::disposeRoom()
{
    step(QStringLiteral("disposeRoom"));
    co_return;
}
