#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Where a listen's audio comes from: the microphone in the application, a recording in tests.
// Audio is 16 kHz mono signed 16-bit little-endian PCM.
class SpeechAudioFeed : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSampleRate = 16000;

    using QObject::QObject;

    // Whether a source exists at all (a microphone is connected).
    virtual bool isAvailable() const = 0;
    // Starts delivering samples; false, with errorString(), when the source cannot open.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual QString errorString() const = 0;

Q_SIGNALS:
    void samples(const QByteArray &pcm);
    // The source broke down while delivering.
    void failed(const QString &message);
    // The source has no more audio (the end of a recording).
    void ended();
};
