#pragma once

#include "platform/speech/speech_engine.h"

#include <QString>

#include <QPointer>

#include <optional>
#include <vector>

class AsyncWakeup;

// A speech engine scripted by the test: it answers initialise as told (at once or when
// released), records every call and emits results, statuses and errors on demand to the
// listeners registered last.
class FakeSpeechEngine : public SpeechEngine
{
public:
    FakeSpeechEngine();
    ~FakeSpeechEngine() override;

    void setAvailable(bool available) { m_available = available; }
    // initialize() waits until releaseInitialize().
    void holdInitialize() { m_holdInitialize = true; }
    void releaseInitialize();
    // stop() waits until releaseStop().
    void holdStop() { m_holdStop = true; }
    void releaseStop();
    void failListenWith(const QString &message) { m_listenFailure = message; }

    void emitResult(const QString &words, bool finalResult = false);
    void emitStatus(const QString &status);
    void emitError(const QString &message);

    int initializeCalls() const { return m_initializeCalls; }
    int listenCalls() const { return m_listenCalls; }
    int stopCalls() const { return m_stopCalls; }
    const SpeechListenOptions &lastOptions() const { return m_lastOptions; }

    QCoro::Task<bool> initialize() override;
    void setStatusListener(StatusListener listener) override { m_status = std::move(listener); }
    void setErrorListener(ErrorListener listener) override { m_error = std::move(listener); }
    void listen(const SpeechListenOptions &options, ResultListener onResult) override;
    QCoro::Task<> stop() override;

private:
    static void wakeAll(std::vector<QPointer<AsyncWakeup>> &waiters);

    bool m_available = true;
    bool m_holdInitialize = false;
    bool m_holdStop = false;
    std::optional<QString> m_listenFailure;
    std::vector<QPointer<AsyncWakeup>> m_initializeWaiters;
    std::vector<QPointer<AsyncWakeup>> m_stopWaiters;
    int m_initializeCalls = 0;
    int m_listenCalls = 0;
    int m_stopCalls = 0;
    SpeechListenOptions m_lastOptions;
    StatusListener m_status;
    ErrorListener m_error;
    ResultListener m_result;
};
