/*
 * Runs a dictation on the speech engine and passes its text, end and errors to the callbacks given
 * to start(). Starting, stopping and destroying the input each raise a shared counter. run()
 * compares it with its own attempt number after initialising, and the engine listeners do so
 * before each delivery. run() is static and works from its arguments alone, because the input may
 * be destroyed while the coroutine is suspended.
 */
#include "platform/speech/system_chat_speech_input.h"

#include "core/app_exception.h"

#include <exception>

using namespace Qt::StringLiterals;

// One unchanging set, shared by the coroutine and the three engine listeners, so it lives as long
// as the last of them.
struct SystemChatSpeechInput::Callbacks
{
    DoneCallback onDone;
    ErrorCallback onError;
    TextCallback onText;
};

SystemChatSpeechInput::SystemChatSpeechInput(SpeechEngine &engine) : m_engine(engine)
{}

SystemChatSpeechInput::~SystemChatSpeechInput()
{
    // A start still initialising must not begin listening for an input that is gone.
    ++m_attempts->current;
}

SpeechListenOptions SystemChatSpeechInput::listenOptions()
{
    SpeechListenOptions options;
    options.partialResults = true;
    options.onDeviceOnly = false;
    options.dictationMode = true;
    options.sampleRate = 0;
    options.hapticFeedback = false;
    options.autoPunctuation = false;
    options.pauseFor = kPauseFor;
    options.listenFor = kListenFor;
    return options;
}

QCoro::Task<bool>
SystemChatSpeechInput::start(DoneCallback onDone, ErrorCallback onError, TextCallback onText)
{
    // Not a coroutine itself: the callbacks are converted and moved here, in a plain call,
    // before the coroutine frame takes them over.
    const int attempt = ++m_attempts->current;
    auto callbacks = std::make_shared<const Callbacks>(
        Callbacks{std::move(onDone), std::move(onError), std::move(onText)});
    return run(&m_engine, m_attempts, attempt, std::move(callbacks));
}

QCoro::Task<> SystemChatSpeechInput::stop()
{
    // Raised before the engine stops, so the final words and the "done" that it still reports are
    // dropped.
    ++m_attempts->current;
    return m_engine.stop();
}

QCoro::Task<bool> SystemChatSpeechInput::run(SpeechEngine *engine,
                                             std::shared_ptr<Attempts> attempts,
                                             int attempt,
                                             std::shared_ptr<const Callbacks> callbacks)
{
    try {
        const bool available = co_await engine->initialize();
        // A stop, another start or the destructor may have come during the wait. If this is
        // attempt 1 and a stop has raised the counter to 2, the start returns false and no
        // callback runs.
        if (!available || attempts->current != attempt)
            co_return false;

        // The engine may outlive this input: its listeners check a weak reference.
        const std::weak_ptr<Attempts> weak = attempts;
        const auto current = [weak, attempt] {
            const std::shared_ptr<Attempts> alive = weak.lock();
            return alive && alive->current == attempt;
        };

        SpeechEngine::StatusListener statusListener = [current, callbacks](const QString &status) {
            if (status == SpeechEngine::kStatusDone && current() && callbacks->onDone)
                callbacks->onDone();
        };
        // The listeners are set before listen(), which reports its first status while it runs, and
        // they replace those of the earlier attempt.
        engine->setStatusListener(std::move(statusListener));

        SpeechEngine::ErrorListener errorListener = [current, callbacks](const QString &message) {
            if (!current() || !callbacks->onError)
                return;
            const QString trimmed = message.trimmed();
            // A blank message is replaced, so onError is not handed empty text here.
            callbacks->onError(trimmed.isEmpty() ? u"Speech recognition failed"_s : trimmed);
        };
        engine->setErrorListener(std::move(errorListener));

        SpeechEngine::ResultListener resultListener =
            [current, callbacks](const SpeechRecognitionResult &result) {
                if (!current() || !callbacks->onText)
                    return;
                // Partial and final results are passed on alike, each holding all the words so
                // far, so a new text replaces the one before it.
                const QString words = result.recognizedWords.trimmed();
                if (!words.isEmpty())
                    callbacks->onText(words);
            };
        engine->listen(listenOptions(), std::move(resultListener));
        co_return true;
    } catch (const AppException &error) {
        if (callbacks->onError)
            callbacks->onError(error.message());
    } catch (const std::exception &error) {
        if (callbacks->onError)
            callbacks->onError(QString::fromUtf8(error.what()));
    }
    // Reached after an exception: the caller gets false as well as onError, whereas an unavailable
    // engine gives false alone.
    co_return false;
}
