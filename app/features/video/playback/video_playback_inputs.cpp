/*
 * Binds playback to the video service's cache; the service is captured by reference and must
 * outlive every copy of the inputs.
 */
#include "features/video/playback/video_playback_inputs.h"

#include "features/video/video_service.h"

VideoPlaybackInputs VideoPlaybackInputs::over(VideoService &videos, const QString &returnScheme)
{
    VideoPlaybackInputs inputs;
    inputs.cachedFile = [&videos](QString url, Progress progress) {
        return videos.cachedVideoFile(std::move(url), std::move(progress));
    };
    inputs.returnScheme = returnScheme;
    return inputs;
}
