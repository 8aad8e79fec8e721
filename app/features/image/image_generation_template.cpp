/*
 * Restores the settings of an earlier generation from stored JSON and tolerates bad parts.
 * Unusable entries are dropped one by one and values out of range are brought back into it, so one
 * bad field does not cost the user the rest of the template.
 */
#include "features/image/image_generation_template.h"

#include "features/image/image_json.h"

#include <algorithm>

namespace ImageStudio {

ImageGenerationTemplate ImageGenerationTemplate::fromJson(const Json &json)
{
    ImageGenerationTemplate generation;
    generation.model = ImageJson::text(ImageJson::find(json, "model"));
    generation.scenario =
        imageScenarioFromWireName(ImageJson::text(ImageJson::find(json, "scenario")))
            .value_or(ImageScenario::textToImage);
    generation.prompt = ImageJson::text(ImageJson::find(json, "prompt"));
    // The string check must stay before get_ref(), which throws on any other type; such entries
    // are skipped and the others keep their order.
    if (const Json *keys = ImageJson::find(json, "preset_keys"); keys && keys->is_array()) {
        for (const Json &key : *keys) {
            if (key.is_string())
                generation.presetKeys.append(utf8Text(key.get_ref<const std::string &>()));
        }
    }
    // Anything but an object leaves the configuration unset, which differs from an empty object.
    if (const Json *config = ImageJson::find(json, "scenario_config");
        config && config->is_object())
        generation.scenarioConfig = *config;
    generation.params = ImageJson::mapValue(ImageJson::find(json, "params"));
    for (const Json &entry : ImageJson::mapList(ImageJson::find(json, "references"))) {
        ImageGenerationTemplateReference reference =
            ImageGenerationTemplateReference::fromJson(entry);
        // The storage key is what identifies the image, so a reference without one cannot be used
        // again.
        if (!reference.storageKey.isEmpty())
            generation.references.append(std::move(reference));
    }
    // A stored 9 becomes 4 and a 0 becomes 1.
    generation.count =
        std::clamp(ImageJson::intValue(ImageJson::find(json, "count"), 1), kMinCount, kMaxCount);
    return generation;
}

} // namespace ImageStudio
