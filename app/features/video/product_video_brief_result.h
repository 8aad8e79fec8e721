#pragma once

#include "features/video/product_video_brief.h"

#include "core/json.h"

#include <QString>

#include <optional>

namespace VideoStudio {

// The server's analysis of the product image.
struct ProductVideoBriefResult
{
    ProductVideoBrief brief;
    // The server could not analyse the image and answered a generic brief.
    bool fallback = false;
    std::optional<QString> fallbackCategory;

    static ProductVideoBriefResult fromJson(const Json &json);
    // "brief", "fallback", and "fallbackCategory" only when there is one.
    Json toJson() const;

    bool operator==(const ProductVideoBriefResult &) const = default;
};

} // namespace VideoStudio
