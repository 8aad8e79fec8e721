#pragma once

#include "platform/speech/speech_decoder.h"

// A decoder whose "audio" is a script: a piece reading "say:<words>" is speech that makes the
// hypothesis <words>, "final:<words>" sets what the utterance ends with, anything else is
// silence. It runs on the decoding thread like a real one.
class ScriptedSpeechDecoder : public SpeechDecoder
{
public:
    static QByteArray say(const QString &words) { return "say:" + words.toUtf8(); }
    static QByteArray finalWords(const QString &words) { return "final:" + words.toUtf8(); }
    static QByteArray silence() { return QByteArray(3200, '\0'); }

    void beginUtterance() override;
    void process(const QByteArray &pcm) override;
    QString hypothesis() override { return m_words; }
    bool inSpeech() const override { return m_inSpeech; }
    QString endUtterance() override;

private:
    QString m_words;
    QString m_final;
    bool m_hasFinal = false;
    bool m_inSpeech = false;
};
