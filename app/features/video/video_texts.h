#pragma once

#include "core/strings/area_texts.h"

// Product videos: its texts (video_texts.inc), in the language of the nearest AppStringsScope.
class VideoTexts : public AreaTexts<VideoTexts>
{
public:
    using AreaTexts::AreaTexts;

    QString createVideosLabel() const;
};
