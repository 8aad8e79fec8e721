#pragma once

#include "core/app_clock.h"
#include "core/shared_task.h"
#include "platform/speech/speech_decode_worker.h"
#include "platform/speech/speech_engine.h"
#include "platform/speech/speech_listening_limits.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class AsyncWakeup;
class SpeechAudioFeed;

// A speech engine that recognises on this machine: audio from a feed, decoded on a thread
// of its own, partial results as the words change, and the end of listening after the pause
// or the time limit of the listen. English only.
class StreamingSpeechEngine : public QObject, public SpeechEngine
{
    Q_OBJECT

public:
    using DecoderFactory = SpeechDecodeWorker::DecoderFactory;

    // How often the limits are checked while no audio comes in.
    static constexpr std::chrono::milliseconds kCheckInterval{100};

    // The limits are measured and checked on clock, which outlives the engine.
    StreamingSpeechEngine(std::unique_ptr<SpeechAudioFeed> feed,
                          DecoderFactory makeDecoder,
                          AppClock &clock = AppClock::system(),
                          QObject *parent = nullptr);
    ~StreamingSpeechEngine() override;

    // The speaker's language, the system's by default.
    void setLocale(const QLocale &locale);

    bool isListening() const { return m_listening; }

    QCoro::Task<bool> initialize() override;
    void setStatusListener(StatusListener listener) override;
    void setErrorListener(ErrorListener listener) override;
    void listen(const SpeechListenOptions &options, ResultListener onResult) override;
    QCoro::Task<> stop() override;

private:
    QCoro::Task<bool> loadDecoder();
    std::chrono::milliseconds now() const;
    void handleSamples(const QByteArray &pcm);
    void handleFeedFailed(const QString &message);
    void handleHypothesis(quint64 session, const QString &words, bool inSpeech);
    void handleFinished(quint64 session, const QString &words);
    void checkLimits();
    void scheduleCheck();
    // Ends the current listen; its final result and "done" follow from the decoding thread.
    void finish();
    void endSession();

    std::unique_ptr<SpeechAudioFeed> m_feed;
    QThread m_thread;
    SpeechDecodeWorker *m_worker = nullptr;
    AppClock &m_clock;
    QLocale m_locale = QLocale::system();
    bool m_decoderReady = false;
    SharedTask<bool> m_loading;

    StatusListener m_statusListener;
    ErrorListener m_errorListener;
    ResultListener m_onResult;
    SpeechListenOptions m_options;
    SpeechListeningLimits m_limits;
    quint64 m_session = 0;
    bool m_listening = false;
    bool m_finishing = false;
    QString m_words;
    AppClock::Timer m_checkTimer;
    std::vector<QPointer<AsyncWakeup>> m_stopWaiters;
};
