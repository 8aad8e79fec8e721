/*
 * Builds the shared engine on first use from a lazy microphone feed and a decoder factory, then
 * hands out the same one. The factory runs later, on the decoding thread.
 */
#include "platform/speech/speech_engine.h"

#include "core/app_exception.h"
#include "core/debug_printer.h"
#include "platform/speech/lazy_microphone_feed.h"
#include "platform/speech/speech_library.h"
#include "platform/speech/streaming_speech_engine.h"

#include <QCoreApplication>
#include <QPointer>

SpeechEngine &SpeechEngine::system()
{
    // The application object owns the engine as its parent; the QPointer becomes null when the
    // engine is deleted with it.
    static QPointer<StreamingSpeechEngine> shared;
    if (!shared) {
        // Microphone and recogniser are loaded when dictation first starts.
        StreamingSpeechEngine::DecoderFactory makeDecoder = []() -> std::unique_ptr<SpeechDecoder> {
            try {
                return SpeechLibrary::createDecoder();
            } catch (const AppException &error) {
                // The exception must not leave the factory, as it would pass through the decoding
                // thread's event loop. The null decoder makes the load report failure.
                debugPrint(error.message());
                return nullptr;
            }
        };
        shared = new StreamingSpeechEngine(std::make_unique<LazyMicrophoneFeed>(),
                                           std::move(makeDecoder),
                                           AppClock::system(),
                                           QCoreApplication::instance());
    }
    return *shared;
}
