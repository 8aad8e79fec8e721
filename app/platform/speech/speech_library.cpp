/*
 * Finds two entry points by name in a library loaded at run time and calls them, so callers need
 * only the abstract types.
 */
#include "platform/speech/speech_library.h"

#include "core/lazy_library.h"
#include "platform/speech/speech_audio_feed.h"
#include "platform/speech/speech_decoder.h"

namespace {

LazyLibrary &library()
{
    static LazyLibrary speech(QStringLiteral("kestrin_speech"));
    return speech;
}

} // namespace

namespace SpeechLibrary {

SpeechAudioFeed *createMicrophoneFeed(QObject *parent)
{
    using Create = SpeechAudioFeed *(QObject *);
    return library().function<Create>("kestrinCreateMicrophoneFeed")(parent);
}

std::unique_ptr<SpeechDecoder> createDecoder()
{
    using Create = SpeechDecoder *();
    // The entry point gives up ownership of a raw pointer, which is taken over here; null means no
    // decoder.
    return std::unique_ptr<SpeechDecoder>(
        library().function<Create>("kestrinCreateSpeechDecoder")());
}

} // namespace SpeechLibrary
