#include "platform/speech/speech_engine.h"

#include "platform/speech/microphone_audio_feed.h"
#include "platform/speech/pocket_sphinx_decoder.h"
#include "platform/speech/streaming_speech_engine.h"

#include <QCoreApplication>
#include <QPointer>

SpeechEngine &SpeechEngine::system()
{
    static QPointer<StreamingSpeechEngine> shared;
    if (!shared) {
        StreamingSpeechEngine::DecoderFactory makeDecoder = []() -> std::unique_ptr<SpeechDecoder> {
            return PocketSphinxDecoder::create(PocketSphinxDecoder::defaultModelDirectory());
        };
        shared = new StreamingSpeechEngine(std::make_unique<MicrophoneAudioFeed>(),
                                           std::move(makeDecoder),
                                           AppClock::system(),
                                           QCoreApplication::instance());
    }
    return *shared;
}
