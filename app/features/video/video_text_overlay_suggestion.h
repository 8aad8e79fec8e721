#pragma once

#include "features/video/video_text_overlay_style.h"

#include <QString>

namespace VideoStudio {

// A recommended overlay, named in both languages.
struct VideoTextOverlaySuggestion
{
    QString labelZh;
    QString labelEn;
    QString text;
    VideoTextOverlayStyle style;

    bool operator==(const VideoTextOverlaySuggestion &) const = default;
};

} // namespace VideoStudio
