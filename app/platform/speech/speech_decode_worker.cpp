/*
 * Drives one decoder through begin, feed and finish, and drops audio whose session is not the
 * current one. The decoder is made in load(); until that succeeds, begin() and feed() do nothing.
 * finish() emits a reply in every case, with empty words when no matching utterance is open, so
 * the engine is not left waiting.
 */
#include "platform/speech/speech_decode_worker.h"

SpeechDecodeWorker::SpeechDecodeWorker(DecoderFactory makeDecoder)
    : m_makeDecoder(std::move(makeDecoder))
{}

SpeechDecodeWorker::~SpeechDecodeWorker() = default;

void SpeechDecodeWorker::load()
{
    // A decoder that exists is kept; after a failed load the next call runs the factory again.
    if (!m_decoder && m_makeDecoder)
        m_decoder = m_makeDecoder();
    Q_EMIT loaded(m_decoder != nullptr);
}

void SpeechDecodeWorker::begin(quint64 session)
{
    if (!m_decoder)
        return;
    if (m_inUtterance)
        m_decoder->endUtterance();
    m_session = session;
    m_words.clear();
    m_inSpeech = false;
    m_decoder->beginUtterance();
    m_inUtterance = true;
}

void SpeechDecodeWorker::feed(quint64 session, const QByteArray &pcm)
{
    if (!m_decoder || !m_inUtterance || session != m_session)
        return;
    m_decoder->process(pcm);
    const QString words = m_decoder->hypothesis();
    const bool inSpeech = m_decoder->inSpeech();
    // Audio arrives many times a second; only news crosses back to the event loop.
    if (words == m_words && inSpeech == m_inSpeech && !inSpeech)
        return;
    // Also reached with unchanged words while speech goes on: these repeats let the engine put off
    // its pause limit.
    m_words = words;
    m_inSpeech = inSpeech;
    Q_EMIT hypothesis(session, words, inSpeech);
}

void SpeechDecodeWorker::finish(quint64 session)
{
    QString words;
    if (m_decoder && m_inUtterance && session == m_session) {
        words = m_decoder->endUtterance();
        m_inUtterance = false;
    }
    Q_EMIT finished(session, words);
}
