/*
 * Stands in for the real microphone feed, which is created on the first availability check or
 * start and whose signals are then passed on as this object's own.
 */
#include "platform/speech/lazy_microphone_feed.h"

#include "core/app_exception.h"
#include "platform/speech/speech_library.h"

bool LazyMicrophoneFeed::isAvailable() const
{
    SpeechAudioFeed *microphone = feed();
    return microphone && microphone->isAvailable();
}

bool LazyMicrophoneFeed::start()
{
    SpeechAudioFeed *microphone = feed();
    return microphone && microphone->start();
}

void LazyMicrophoneFeed::stop()
{
    // Goes to m_feed directly, so stopping a feed that was never used does not load the library.
    if (m_feed)
        m_feed->stop();
}

QString LazyMicrophoneFeed::errorString() const
{
    return m_feed ? m_feed->errorString() : m_loadError;
}

SpeechAudioFeed *LazyMicrophoneFeed::feed() const
{
    // A recorded load error also ends here, returning null, so a failed load is not repeated on
    // every call.
    if (m_feed || !m_loadError.isEmpty())
        return m_feed;
    auto *self = const_cast<LazyMicrophoneFeed *>(this);
    try {
        m_feed = SpeechLibrary::createMicrophoneFeed(self);
    } catch (const AppException &error) {
        m_loadError = error.message();
        return nullptr;
    }
    connect(m_feed, &SpeechAudioFeed::samples, self, &SpeechAudioFeed::samples);
    connect(m_feed, &SpeechAudioFeed::failed, self, &SpeechAudioFeed::failed);
    connect(m_feed, &SpeechAudioFeed::ended, self, &SpeechAudioFeed::ended);
    return m_feed;
}
