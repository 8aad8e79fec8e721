/*
 * Checks two time limits against times passed in by the caller; begin() sets both starting points.
 */
#include "platform/speech/speech_listening_limits.h"

SpeechListeningLimits::SpeechListeningLimits(Duration pauseFor, Duration listenFor)
    : m_pauseFor(pauseFor), m_listenFor(listenFor)
{}

void SpeechListeningLimits::begin(Duration now)
{
    m_startedAt = now;
    m_lastSpeechAt = now;
}

void SpeechListeningLimits::heard(Duration now)
{
    if (now > m_lastSpeechAt)
        m_lastSpeechAt = now;
}

bool SpeechListeningLimits::reached(Duration now) const
{
    // With limits of 3000 and 60000 ms, a start at 0 and speech last heard at 58000, this ends the
    // listen at 60000, before the pause would at 61000.
    if (m_listenFor > Duration::zero() && now - m_startedAt >= m_listenFor)
        return true;
    return m_pauseFor > Duration::zero() && now - m_lastSpeechAt >= m_pauseFor;
}
