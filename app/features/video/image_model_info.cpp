/*
 * Reads one image model from the catalogue's JSON; a model without a label shows its id instead.
 */
#include "features/video/image_model_info.h"

#include "features/video/video_json.h"

namespace VideoStudio {

ImageModelInfo ImageModelInfo::fromJson(const Json &json)
{
    ImageModelInfo model;
    model.id = VideoJson::text(VideoJson::find(json, "id"));
    model.label = VideoJson::optionalText(VideoJson::find(json, "label")).value_or(model.id);
    const Json capabilities = VideoJson::mapValue(VideoJson::find(json, "scenario_capabilities"));
    const Json *reshoot = VideoJson::find(capabilities, "product_reshoot");
    // A missing entry, null or the string "false" leaves the support on; only the JSON boolean
    // turns it off.
    model.supportsProductReshoot =
        !(reshoot != nullptr && reshoot->is_boolean() && !reshoot->get<bool>());
    model.isDefault = VideoJson::isTrue(VideoJson::find(json, "is_default"));
    return model;
}

} // namespace VideoStudio
