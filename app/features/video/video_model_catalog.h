#pragma once

#include "features/video/image_model_info.h"
#include "features/video/video_model_info.h"

#include "core/json.h"

#include <QList>

#include <optional>

namespace VideoStudio {

// The models the product-video studio offers, from the catalogue's answer.
struct VideoModelCatalog
{
    // Promo-capable video models with an id, in server order.
    QList<VideoModelInfo> videoModels;
    // Image models with an id, in server order: the keyframe models.
    QList<ImageModelInfo> imageModels;

    // From the answer of GET /api/media/models.
    static VideoModelCatalog fromJson(const Json &answer);

    // The default model among those that reshoot products, else the first of them.
    std::optional<ImageModelInfo> preferredFrameModel() const;

    bool operator==(const VideoModelCatalog &) const = default;
};

} // namespace VideoStudio
