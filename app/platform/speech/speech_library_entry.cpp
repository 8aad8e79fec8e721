// The entry of libkestrin_speech, the part of the program that links Qt Multimedia's audio
// input and PocketSphinx.
#include "platform/speech/microphone_audio_feed.h"
#include "platform/speech/pocket_sphinx_decoder.h"

extern "C" Q_DECL_EXPORT SpeechAudioFeed *kestrinCreateMicrophoneFeed(QObject *parent)
{
    return new MicrophoneAudioFeed(parent);
}

extern "C" Q_DECL_EXPORT SpeechDecoder *kestrinCreateSpeechDecoder()
{
    return PocketSphinxDecoder::create(PocketSphinxDecoder::defaultModelDirectory()).release();
}
