// The entry of libkestrin_video, the part of the program that plays video with Qt Multimedia.
#include "platform/media_video_playback.h"

extern "C" Q_DECL_EXPORT VideoPlayback *kestrinCreateVideoPlayback(QObject *parent)
{
    return new MediaVideoPlayback(parent);
}
