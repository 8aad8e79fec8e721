#pragma once

#include "platform/speech/speech_audio_feed.h"

// The default microphone, its library loaded the first time the feed is asked anything:
// making the process-wide speech engine costs nothing until dictation starts.
class LazyMicrophoneFeed : public SpeechAudioFeed
{
    Q_OBJECT

public:
    using SpeechAudioFeed::SpeechAudioFeed;

    bool isAvailable() const override;
    bool start() override;
    void stop() override;
    QString errorString() const override;

private:
    // None, with m_loadError, when the library cannot be loaded.
    SpeechAudioFeed *feed() const;

    mutable SpeechAudioFeed *m_feed = nullptr;
    mutable QString m_loadError;
};
