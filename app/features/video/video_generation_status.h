#pragma once

#include "features/video/video_generation_result.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace VideoStudio {

// The polled state of a video job or of a keyframe image job.
struct VideoGenerationStatus
{
    QString status;
    // Results with a URL.
    QList<VideoGenerationResult> results;
    std::optional<QString> error;

    static VideoGenerationStatus fromJson(const Json &json);

    // The provider refused the audio it made; the page has its own message for that.
    bool isTemplateAudioCopyrightFailure() const;

    bool operator==(const VideoGenerationStatus &) const = default;
};

} // namespace VideoStudio
