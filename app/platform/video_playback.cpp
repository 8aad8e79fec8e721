/*
 * Creates the player from its separately loaded library and manages the relay a player reads from.
 */
#include "platform/video_playback.h"

#include "core/lazy_library.h"
#include "platform/media_stream_relay.h"

VideoPlayback *VideoPlayback::create(QObject *parent)
{
    // Static, so all players share one library object.
    static LazyLibrary library(QStringLiteral("kestrin_video"));
    using Create = VideoPlayback *(QObject *);
    return library.function<Create>("kestrinCreateVideoPlayback")(parent);
}

bool VideoPlayback::takeRelay(const QUrl &url)
{
    MediaStreamRelay *relay = MediaStreamRelay::serving(url);
    // Releasing first would delete the very relay being asked for.
    if (relay == m_relay && relay)
        return true;
    releaseRelay();
    if (!relay)
        return false;
    relay->setParent(this);
    m_relay = relay;
    return true;
}

void VideoPlayback::releaseRelay()
{
    delete m_relay.data();
}
