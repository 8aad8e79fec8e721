#pragma once

#include "platform/speech/speech_listen_options.h"
#include "platform/speech/speech_recognition_result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// The platform's speech-to-text service. One engine serves the whole process: the listeners
// and the result callback of the latest registration replace the earlier ones.
class SpeechEngine
{
public:
    // "listening" while it listens; "done" once listening has ended.
    using StatusListener = std::function<void(const QString &status)>;
    using ErrorListener = std::function<void(const QString &message)>;
    using ResultListener = std::function<void(const SpeechRecognitionResult &result)>;

    static inline const QString kStatusListening = QStringLiteral("listening");
    static inline const QString kStatusDone = QStringLiteral("done");

    virtual ~SpeechEngine() = default;

    // The process-wide engine (the microphone and the on-device recogniser).
    static SpeechEngine &system();

    // Prepares the engine; false when recognition is unavailable here.
    virtual QCoro::Task<bool> initialize() = 0;
    virtual void setStatusListener(StatusListener listener) = 0;
    virtual void setErrorListener(ErrorListener listener) = 0;
    // Starts listening (ending a listen that still runs); throws AppException when it cannot.
    virtual void listen(const SpeechListenOptions &options, ResultListener onResult) = 0;
    // Completes once listening has ended; at once when it is not listening.
    virtual QCoro::Task<> stop() = 0;
};
