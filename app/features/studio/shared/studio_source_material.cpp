/*
 * Builds a source material from its JSON object; textContent may be unset, so callers have to test
 * it before use.
 */
#include "features/studio/shared/studio_source_material.h"

#include "features/studio/shared/studio_json.h"

StudioSourceMaterial StudioSourceMaterial::fromJson(const Json &json)
{
    StudioSourceMaterial material;
    material.id = JsonRead::string(json, "id");
    material.kind = JsonRead::string(json, "kind");
    material.title = JsonRead::string(json, "title");
    material.textContent = StudioJson::nonEmptyString(json, "textContent");
    return material;
}
