/*
 * Writes a generation request as the JSON body sent to the service. Absent or empty optional parts
 * leave no key behind, while references, count and params are present in each body.
 */
#include "features/image/image_generation_request.h"

namespace ImageStudio {

Json ImageGenerationRequest::body() const
{
    // The service reads the keys in this order; ordered_json keeps it.
    Json body = Json::object();
    body["requestId"] = requestId;
    if (!promptReferences.isEmpty()) {
        Json materials = Json::array();
        for (const UploadedReferenceImage &reference : promptReferences) {
            // Each inner pair begins with a string, so the braces make a JSON object. Only these
            // three fields are sent; the reference's size and URL stay here.
            materials.push_back({{"storageKey", reference.storageKey},
                                 {"mimeType", reference.mimeType},
                                 {"name", reference.name}});
        }
        body["promptMaterials"] = std::move(materials);
    }
    if (locale)
        body["locale"] = *locale;
    body["model"] = model.id;
    body["scenario"] = imageScenarioWireName(scenario);
    body["prompt"] = prompt;
    if (!presetKeys.isEmpty()) {
        Json keys = Json::array();
        for (const QString &key : presetKeys)
            keys.push_back(key);
        body["presetKeys"] = std::move(keys);
    }
    if (scenarioConfig)
        body["scenarioConfig"] = *scenarioConfig;
    // The member can hold any JSON value, so one that is not an array is replaced by an empty
    // array to keep the type of the key fixed; params below gets the same treatment with an
    // object.
    body["references"] = references.is_array() ? references : Json::array();
    body["count"] = count;
    body["params"] = params.is_object() ? params : Json::object();
    return body;
}

} // namespace ImageStudio
