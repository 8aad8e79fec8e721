#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace VideoStudio {

// One produced file of a video or keyframe job, or of the merge.
struct VideoGenerationResult
{
    QString url;
    std::optional<QString> downloadUrl;
    std::optional<QString> storageKey;

    static VideoGenerationResult fromJson(const Json &json);

    bool operator==(const VideoGenerationResult &) const = default;
};

} // namespace VideoStudio
