/*
 * Runs one listen at a time: samples from the feed are queued to a worker on the decoding thread,
 * and its words come back as signals and go on to the listeners. listen() opens a numbered
 * session, finish() stops the feed and asks for the final words, and handleFinished() closes the
 * session and reports it. m_listening covers that whole span, m_finishing only the part between
 * the request and the reply. Replies with another session number are dropped. initialize() must
 * have succeeded before listen() is called.
 */
#include "platform/speech/streaming_speech_engine.h"

#include "core/app_exception.h"
#include "core/async_wakeup.h"
#include "core/debug_printer.h"
#include "platform/speech/speech_audio_feed.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace {

// The C locale is what a system without a language setting reports; it gets the default,
// English, recogniser.
bool recognises(const QLocale &locale)
{
    return locale.language() == QLocale::English || locale.language() == QLocale::C;
}

} // namespace

StreamingSpeechEngine::StreamingSpeechEngine(std::unique_ptr<SpeechAudioFeed> feed,
                                             DecoderFactory makeDecoder,
                                             AppClock &clock,
                                             QObject *parent)
    : QObject(parent), m_feed(std::move(feed)), m_clock(clock)
{
    m_thread.setObjectName(u"speech-decoder"_s);
    m_worker = new SpeechDecodeWorker(std::move(makeDecoder));
    m_worker->moveToThread(&m_thread);
    // The worker has no parent, since a child object cannot be moved to another thread. It is
    // deleted on the decoding thread as that thread ends, and its decoder with it.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(
        m_worker, &SpeechDecodeWorker::hypothesis, this, &StreamingSpeechEngine::handleHypothesis);
    connect(m_worker, &SpeechDecodeWorker::finished, this, &StreamingSpeechEngine::handleFinished);
    m_thread.start();

    connect(m_feed.get(), &SpeechAudioFeed::samples, this, &StreamingSpeechEngine::handleSamples);
    connect(m_feed.get(), &SpeechAudioFeed::failed, this, &StreamingSpeechEngine::handleFeedFailed);
    connect(m_feed.get(), &SpeechAudioFeed::ended, this, [this] {
        if (m_listening && !m_finishing)
            finish();
    });
}

StreamingSpeechEngine::~StreamingSpeechEngine()
{
    m_feed->stop();
    // quit() takes effect once the worker's current call returns, so this can block for a while.
    // The wait is needed because a QThread must not be destroyed while it runs.
    m_thread.quit();
    m_thread.wait();
}

void StreamingSpeechEngine::setLocale(const QLocale &locale)
{
    m_locale = locale;
}

std::chrono::milliseconds StreamingSpeechEngine::now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        m_clock.monotonicNow().time_since_epoch());
}

QCoro::Task<bool> StreamingSpeechEngine::initialize()
{
    if (!recognises(m_locale) || !m_feed->isAvailable())
        co_return false;
    if (m_decoderReady)
        co_return true;
    // One load for every caller; a failed load is tried again by the next initialise.
    if (!m_loading.isValid() || m_loading.isFinished())
        m_loading = SharedTask<bool>(loadDecoder());
    // A local copy, because another caller may replace m_loading after this load has finished and
    // before this coroutine resumes.
    const SharedTask<bool> loading = m_loading;
    const bool ready = co_await loading;
    co_return ready;
}

QCoro::Task<bool> StreamingSpeechEngine::loadDecoder()
{
    AsyncWakeup wakeup;
    std::optional<bool> ready;
    // Connected before the load is queued, so the answer cannot be missed. With wakeup as the
    // context, the lambda runs on this thread and is disconnected when wakeup goes, so its
    // references to locals do not dangle.
    connect(m_worker, &SpeechDecodeWorker::loaded, &wakeup, [&ready, &wakeup](bool loaded) {
        ready = loaded;
        wakeup.wake();
    });
    QMetaObject::invokeMethod(m_worker, &SpeechDecodeWorker::load, Qt::QueuedConnection);
    while (!ready)
        co_await wakeup.wait();
    m_decoderReady = *ready;
    if (!m_decoderReady)
        debugPrint(u"[speech] no recogniser could be loaded (is the English model installed?)"_s);
    const bool result = *ready;
    co_return result;
}

void StreamingSpeechEngine::setStatusListener(StatusListener listener)
{
    m_statusListener = std::move(listener);
}

void StreamingSpeechEngine::setErrorListener(ErrorListener listener)
{
    m_errorListener = std::move(listener);
}

void StreamingSpeechEngine::listen(const SpeechListenOptions &options, ResultListener onResult)
{
    if (!m_decoderReady)
        throw AppException(u"Speech recognition is not ready"_s);
    if (m_listening) {
        // A newer listen takes over; the old one ends without a word more.
        m_feed->stop();
        m_checkTimer.cancel();
        endSession();
    }

    m_options = options;
    m_onResult = std::move(onResult);
    // The new number makes late replies to an earlier listen fail the session checks.
    const quint64 session = ++m_session;
    m_words.clear();
    m_limits = SpeechListeningLimits(options.pauseFor, options.listenFor);
    m_limits.begin(now());
    // Runs on the decoding thread. Calls queued to the worker keep their order, so begin() comes
    // before the feed() and finish() calls of this session.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, session] { worker->begin(session); });
    // Set before the feed starts, so that samples arriving while start() runs are not discarded.
    m_listening = true;
    m_finishing = false;

    if (!m_feed->start()) {
        QMetaObject::invokeMethod(m_worker,
                                  [worker = m_worker, session] { worker->finish(session); });
        // With this false, the worker's reply to the finish() above is ignored: the caller gets
        // the exception and no "done".
        m_listening = false;
        endSession();
        const QString reason = m_feed->errorString();
        throw AppException(reason.isEmpty() ? u"The microphone could not be opened"_s : reason);
    }
    scheduleCheck();
    // The copy keeps the function alive if the listener replaces itself during the call.
    if (const StatusListener listener = m_statusListener)
        listener(kStatusListening);
}

QCoro::Task<> StreamingSpeechEngine::stop()
{
    if (!m_listening)
        co_return;
    if (!m_finishing)
        finish();
    const quint64 session = m_session;
    AsyncWakeup wakeup;
    // The session number ties the wait to this listen, so stop() does not go on to wait for a
    // newer one that took over.
    while (m_listening && m_session == session) {
        m_stopWaiters.emplace_back(&wakeup);
        co_await wakeup.wait();
    }
}

void StreamingSpeechEngine::handleSamples(const QByteArray &pcm)
{
    // Audio from after a limit was reached is not part of the listen.
    checkLimits();
    if (!m_listening || m_finishing)
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, session = m_session, pcm] { worker->feed(session, pcm); });
}

void StreamingSpeechEngine::handleFeedFailed(const QString &message)
{
    if (!m_listening || m_finishing)
        return;
    // Ending first means that a listener calling stop() does not finish the session twice. Words
    // decoded so far still follow as the final result, then "done".
    finish();
    if (const ErrorListener listener = m_errorListener)
        listener(message);
}

void StreamingSpeechEngine::handleHypothesis(quint64 session, const QString &words, bool inSpeech)
{
    // Audio taken before the end still yields its partial results while the end is decoded.
    if (session != m_session || !m_listening)
        return;
    const bool changed = words != m_words;
    // Continuing speech puts off the pause limit even when the words stay the same. With a pause
    // of 3000 ms and speech last reported at 4200, the limit is reached at 7200. Once finishing,
    // the limits no longer matter.
    if ((inSpeech || changed) && !m_finishing)
        m_limits.heard(now());
    if (changed) {
        m_words = words;
        if (m_options.partialResults && !words.isEmpty()) {
            if (const ResultListener listener = m_onResult)
                listener(SpeechRecognitionResult{words, false});
        }
    }
    checkLimits();
}

void StreamingSpeechEngine::handleFinished(quint64 session, const QString &words)
{
    if (session != m_session || !m_listening)
        return;
    // The session is closed before any listener runs, so a listener can call listen() as on an
    // idle engine.
    m_listening = false;
    m_finishing = false;
    endSession();
    // The listeners may start the next listen; copies keep them alive while they run.
    const ResultListener onResult = m_onResult;
    const StatusListener statusListener = m_statusListener;
    if (!words.isEmpty() && onResult)
        onResult(SpeechRecognitionResult{words, true});
    // If the result listener has just begun another listen, "done" is withheld, as it would seem
    // to belong to the new one.
    if (statusListener && !m_listening)
        statusListener(kStatusDone);
}

void StreamingSpeechEngine::checkLimits()
{
    if (m_listening && !m_finishing && m_limits.reached(now()))
        finish();
}

void StreamingSpeechEngine::scheduleCheck()
{
    // Checked every interval while no audio comes in; the handle goes with the engine.
    m_checkTimer = m_clock.startTimer(kCheckInterval, [this] {
        checkLimits();
        // Each check arms the next. The chain stops once checkLimits() has called finish(), which
        // sets m_finishing.
        if (m_listening && !m_finishing)
            scheduleCheck();
    });
}

void StreamingSpeechEngine::finish()
{
    // Set before the feed is stopped, so that samples or an end signalled during stop() are
    // ignored. m_listening stays true until the worker replies, and audio queued earlier is
    // decoded before that reply.
    m_finishing = true;
    m_checkTimer.cancel();
    m_feed->stop();
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, session = m_session] { worker->finish(session); });
}

void StreamingSpeechEngine::endSession()
{
    // The list is emptied before anyone is woken, because a woken stop() may add itself again. An
    // entry is null when the coroutine that owned the wakeup is already gone.
    const std::vector<QPointer<AsyncWakeup>> waiters = std::exchange(m_stopWaiters, {});
    for (const QPointer<AsyncWakeup> &waiter : waiters) {
        if (waiter)
            waiter->wake();
    }
}
