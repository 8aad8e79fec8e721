#pragma once

#include "platform/speech/speech_decoder.h"

#include <QObject>

#include <functional>
#include <memory>

// Runs the decoder on its own thread, so decoding never holds up the event loop. Every call
// is queued to that thread; a session number ties each result to the listen it belongs to.
class SpeechDecodeWorker : public QObject
{
    Q_OBJECT

public:
    // Called on the decoding thread; nullptr when no decoder can be made (no model).
    using DecoderFactory = std::function<std::unique_ptr<SpeechDecoder>()>;

    explicit SpeechDecodeWorker(DecoderFactory makeDecoder);
    ~SpeechDecodeWorker() override;

    void load();
    void begin(quint64 session);
    void feed(quint64 session, const QByteArray &pcm);
    void finish(quint64 session);

Q_SIGNALS:
    void loaded(bool ready);
    void hypothesis(quint64 session, const QString &words, bool inSpeech);
    void finished(quint64 session, const QString &words);

private:
    DecoderFactory m_makeDecoder;
    std::unique_ptr<SpeechDecoder> m_decoder;
    quint64 m_session = 0;
    bool m_inUtterance = false;
    QString m_words;
    bool m_inSpeech = false;
};
