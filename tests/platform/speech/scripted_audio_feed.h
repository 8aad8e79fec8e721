#pragma once

#include "platform/speech/speech_audio_feed.h"

// An audio feed the test pushes samples through, as the microphone would deliver them.
class ScriptedAudioFeed : public SpeechAudioFeed
{
    Q_OBJECT

public:
    using SpeechAudioFeed::SpeechAudioFeed;

    void setAvailable(bool available) { m_available = available; }
    void failStartWith(const QString &message) { m_startError = message; }

    bool isAvailable() const override { return m_available; }
    bool start() override;
    void stop() override { m_running = false; }
    QString errorString() const override { return m_error; }

    bool isRunning() const { return m_running; }
    int startCount() const { return m_startCount; }

    // Each only while running, as a real source delivers nothing once stopped.
    void push(const QByteArray &pcm);
    void end();
    void fail(const QString &message);

private:
    bool m_available = true;
    bool m_running = false;
    int m_startCount = 0;
    QString m_startError;
    QString m_error;
};
