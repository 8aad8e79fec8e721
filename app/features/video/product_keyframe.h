#pragma once

#include "features/video/video_generation_result.h"

#include <QString>

namespace VideoStudio {

// A generated keyframe image: the opening ("first") or closing ("last") frame of the product.
struct ProductKeyframe
{
    // Empty when the result had none.
    QString storageKey;
    QString url;
    QString role;

    static ProductKeyframe fromResult(const VideoGenerationResult &result, const QString &role)
    {
        return ProductKeyframe{
            .storageKey = result.storageKey.value_or(QString()), .url = result.url, .role = role};
    }

    bool operator==(const ProductKeyframe &) const = default;
};

} // namespace VideoStudio
