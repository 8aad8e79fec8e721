#include "platform/video_playback.h"

#include "core/lazy_library.h"

VideoPlayback *VideoPlayback::create(QObject *parent)
{
    static LazyLibrary library(QStringLiteral("kestrin_video"));
    using Create = VideoPlayback *(QObject *);
    return library.function<Create>("kestrinCreateVideoPlayback")(parent);
}
