#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"

#include <QString>

// How the media page treats a job's result: pictures and other files are downloaded before
// they are shown, videos and speech play while their copy downloads.
enum class TavviMediaKind {
    image,
    video,
    audio,
    document,
};

// "image", "video" and "export", "audio"; every other kind is a document.
TavviMediaKind tavviMediaKind(const QString &jobKind);

// The extension of a result's media type; anything unknown, a missing type included, is "png".
QString tavviMediaExtension(const QString &mime);

// The fixed name of the job's local copy: "reference.<ext>", "video.mp4", "speech.mp3" or
// "delivery.<ext>" ("delivery.srt" for subtitles whatever their type).
QString tavviMediaFileName(const TavviJob &job);
