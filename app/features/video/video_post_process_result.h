#pragma once

#include "features/video/video_generation_result.h"

#include "core/json.h"

#include <QList>

#include <optional>

namespace VideoStudio {

// What the merge produced: at least one video, and the server's report on its sound.
struct VideoPostProcessResult
{
    QList<VideoGenerationResult> results;
    std::optional<Json> audioReport;

    bool operator==(const VideoPostProcessResult &) const = default;
};

} // namespace VideoStudio
