/*
 * Stands in for a speech engine whose answers and timing the test controls. While a hold flag is
 * set, initialize() and stop() wait on an AsyncWakeup; releasing clears the flag first, because
 * the woken loop checks it again. listen() keeps the callback that emitResult() later calls.
 */
#include "platform/speech/fake_speech_engine.h"

#include "core/app_exception.h"
#include "core/async_wakeup.h"

FakeSpeechEngine::FakeSpeechEngine() = default;

FakeSpeechEngine::~FakeSpeechEngine() = default;

void FakeSpeechEngine::releaseInitialize()
{
    m_holdInitialize = false;
    wakeAll(m_initializeWaiters);
}

void FakeSpeechEngine::releaseStop()
{
    m_holdStop = false;
    wakeAll(m_stopWaiters);
}

void FakeSpeechEngine::wakeAll(std::vector<QPointer<AsyncWakeup>> &waiters)
{
    // The list is emptied before waking, so a waiter that registers again cannot disturb the loop.
    // Waiters already destroyed read as null and are skipped.
    for (const QPointer<AsyncWakeup> &waiter : std::exchange(waiters, {})) {
        if (waiter)
            waiter->wake();
    }
}

void FakeSpeechEngine::emitResult(const QString &words, bool finalResult)
{
    if (m_result)
        m_result(SpeechRecognitionResult{words, finalResult});
}

void FakeSpeechEngine::emitStatus(const QString &status)
{
    if (m_status)
        m_status(status);
}

void FakeSpeechEngine::emitError(const QString &message)
{
    if (m_error)
        m_error(message);
}

QCoro::Task<bool> FakeSpeechEngine::initialize()
{
    ++m_initializeCalls;
    AsyncWakeup wakeup;
    while (m_holdInitialize) {
        m_initializeWaiters.emplace_back(&wakeup);
        co_await wakeup.wait();
    }
    // Read after the wait, so setAvailable() still counts during a hold.
    const bool available = m_available;
    co_return available;
}

void FakeSpeechEngine::listen(const SpeechListenOptions &options, ResultListener onResult)
{
    ++m_listenCalls;
    m_lastOptions = options;
    // A failed call is still counted and its options kept, but the new listener is not.
    if (m_listenFailure)
        throw AppException(*m_listenFailure);
    m_result = std::move(onResult);
}

QCoro::Task<> FakeSpeechEngine::stop()
{
    ++m_stopCalls;
    AsyncWakeup wakeup;
    while (m_holdStop) {
        m_stopWaiters.emplace_back(&wakeup);
        co_await wakeup.wait();
    }
}
