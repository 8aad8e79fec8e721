#pragma once

#include "platform/speech/speech_audio_feed.h"

#include <QAudio>
#include <QPointer>

class QAudioSource;
class QIODevice;

// The default microphone through Qt Multimedia, asked for 16 kHz mono 16-bit audio (the
// sound server converts from whatever the device records).
class MicrophoneAudioFeed : public SpeechAudioFeed
{
    Q_OBJECT

public:
    explicit MicrophoneAudioFeed(QObject *parent = nullptr);
    ~MicrophoneAudioFeed() override;

    bool isAvailable() const override;
    bool start() override;
    void stop() override;
    QString errorString() const override { return m_error; }

private:
    void handleStateChanged(QAudio::State state);

    QAudioSource *m_source = nullptr;
    QPointer<QIODevice> m_device;
    QString m_error;
};
