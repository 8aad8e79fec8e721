/*
 * Reduces the answer of a keyframe comparison to the one flag the caller needs.
 */
#include "features/video/keyframe_comparison.h"

#include "features/video/video_json.h"

namespace VideoStudio {

KeyframeComparison KeyframeComparison::fromJson(const Json &json)
{
    return KeyframeComparison{.tooSimilar = VideoJson::isTrue(VideoJson::find(json, "tooSimilar"))};
}

} // namespace VideoStudio
