/*
 * Sorts the catalogue's answer into video and image models and picks the image model for
 * keyframes. Video models must pass supportsProductPromo, but image models need only an id, so
 * preferredFrameModel checks for reshoot support itself. An answer without a "models" map gives an
 * empty catalogue.
 */
#include "features/video/video_model_catalog.h"

#include "features/video/video_json.h"

#include <algorithm>

namespace VideoStudio {

VideoModelCatalog VideoModelCatalog::fromJson(const Json &answer)
{
    VideoModelCatalog catalog;
    const Json *models = VideoJson::find(answer, "models");
    if (models == nullptr || !models->is_object())
        return catalog;
    for (const Json &entry : VideoJson::mapList(VideoJson::find(*models, "video"))) {
        VideoModelInfo model = VideoModelInfo::fromJson(entry);
        // The promo test reads the model's parameters and media inputs, so it has to follow
        // fromJson.
        if (!model.id.isEmpty() && model.supportsProductPromo())
            catalog.videoModels.append(std::move(model));
    }
    for (const Json &entry : VideoJson::mapList(VideoJson::find(*models, "image"))) {
        ImageModelInfo model = ImageModelInfo::fromJson(entry);
        if (!model.id.isEmpty())
            catalog.imageModels.append(std::move(model));
    }
    return catalog;
}

std::optional<ImageModelInfo> VideoModelCatalog::preferredFrameModel() const
{
    // A default model that cannot reshoot is passed over, even if no other model qualifies.
    const auto reshootDefault = std::ranges::find_if(imageModels, [](const ImageModelInfo &m) {
        return m.supportsProductReshoot && m.isDefault;
    });
    if (reshootDefault != imageModels.cend())
        return *reshootDefault;
    const auto reshoot = std::ranges::find_if(
        imageModels, [](const ImageModelInfo &m) { return m.supportsProductReshoot; });
    if (reshoot != imageModels.cend())
        return *reshoot;
    return std::nullopt;
}

} // namespace VideoStudio
