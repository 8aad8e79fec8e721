/*
 * Delivers scripted audio events between a successful start and stop(); a start fails when an
 * error text has been set.
 */
#include "platform/speech/scripted_audio_feed.h"

bool ScriptedAudioFeed::start()
{
    ++m_startCount;
    m_error = m_startError;
    m_running = m_startError.isEmpty();
    return m_running;
}

void ScriptedAudioFeed::push(const QByteArray &pcm)
{
    if (m_running)
        Q_EMIT samples(pcm);
}

// The feed stays running until stop().
void ScriptedAudioFeed::end()
{
    if (m_running)
        Q_EMIT ended();
}

void ScriptedAudioFeed::fail(const QString &message)
{
    if (m_running)
        Q_EMIT failed(message);
}
