/*
 * Reads a reference record from JSON with the lenient ImageJson readers, so a value of the wrong
 * kind doesn't throw.
 */
#include "features/image/image_generation_template_reference.h"

#include "features/image/image_json.h"

namespace ImageStudio {

ImageGenerationTemplateReference ImageGenerationTemplateReference::fromJson(const Json &json)
{
    return {ImageJson::text(ImageJson::find(json, "storage_key")),
            ImageJson::optionalText(ImageJson::find(json, "role"))};
}

} // namespace ImageStudio
