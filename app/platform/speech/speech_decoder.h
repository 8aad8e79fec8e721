#pragma once

#include <QByteArray>
#include <QString>

// A recogniser of one utterance at a time, fed in pieces. Used from one thread only (the
// decoding thread), which may be busy for a while in endUtterance().
class SpeechDecoder
{
public:
    virtual ~SpeechDecoder() = default;

    virtual void beginUtterance() = 0;
    // 16 kHz mono signed 16-bit little-endian samples.
    virtual void process(const QByteArray &pcm) = 0;
    // The words recognised so far in the utterance.
    virtual QString hypothesis() = 0;
    // Whether the latest samples held speech.
    virtual bool inSpeech() const = 0;
    // Ends the utterance and returns its final words.
    virtual QString endUtterance() = 0;
};
