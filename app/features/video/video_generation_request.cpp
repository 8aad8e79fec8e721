/*
 * Builds the JSON body of a video job, where template and prompt runs carry different keys and the
 * model's own rules fill the image slots.
 */
#include "features/video/video_generation_request.h"

namespace VideoStudio {

Json VideoGenerationRequest::body() const
{
    Json body{{"model", model.id}};
    if (usesTemplate()) {
        body["templateId"] = *templateId;
        // An empty prompt is left out here, whereas a directed run sends its key even when empty.
        if (!prompt.isEmpty())
            body["templatePrompt"] = prompt;
        if (!templateTextLines.isEmpty()) {
            Json lines = Json::array();
            for (const QString &line : templateTextLines)
                lines.push_back(line);
            body["templateText"] = std::move(lines);
        }
    } else {
        body["prompt"] = prompt;
    }
    // A copy, so the flag added below does not reach the request's own parameters.
    Json params = parameters.is_object() ? parameters : Json::object();
    // The merge brings the sound; a template run keeps what the model makes.
    if (!usesTemplate())
        params["__studio_disable_native_audio"] = true;
    body["params"] = std::move(params);
    body["image_slots"] = model.imageSlots(primaryImageKey, endImageKey);
    body["requestId"] = requestId;
    return body;
}

} // namespace VideoStudio
