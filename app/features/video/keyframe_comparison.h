#pragma once

#include "core/json.h"

namespace VideoStudio {

// Whether the closing keyframe is too close to the first one (the answer's similarity
// measures are not read).
struct KeyframeComparison
{
    bool tooSimilar = false;

    static KeyframeComparison fromJson(const Json &json);

    bool operator==(const KeyframeComparison &) const = default;
};

} // namespace VideoStudio
