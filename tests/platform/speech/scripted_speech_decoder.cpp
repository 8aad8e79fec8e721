/*
 * Turns scripted pieces into a hypothesis and a closing text, reset at each beginUtterance().
 */
#include "platform/speech/scripted_speech_decoder.h"

void ScriptedSpeechDecoder::beginUtterance()
{
    m_words.clear();
    m_final.clear();
    m_hasFinal = false;
    m_inSpeech = false;
}

void ScriptedSpeechDecoder::process(const QByteArray &pcm)
{
    m_inSpeech = pcm.startsWith("say:");
    if (m_inSpeech) {
        m_words = QString::fromUtf8(pcm.mid(4));
    } else if (pcm.startsWith("final:")) {
        m_final = QString::fromUtf8(pcm.mid(6));
        m_hasFinal = true;
    }
}

QString ScriptedSpeechDecoder::endUtterance()
{
    m_inSpeech = false;
    // The flag decides, not the text, so an empty "final:" ends without words.
    return m_hasFinal ? m_final : m_words;
}
