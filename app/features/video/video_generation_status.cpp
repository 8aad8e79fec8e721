/*
 * Reads a polled job state and recognises one particular provider error by its text.
 */
#include "features/video/video_generation_status.h"

#include "features/video/video_json.h"

using namespace Qt::StringLiterals;

namespace VideoStudio {

VideoGenerationStatus VideoGenerationStatus::fromJson(const Json &json)
{
    using namespace VideoJson;
    VideoGenerationStatus status;
    status.status = text(find(json, "status"));
    for (const Json &entry : mapList(find(json, "data"))) {
        VideoGenerationResult result = VideoGenerationResult::fromJson(entry);
        if (!result.url.isEmpty())
            status.results.append(std::move(result));
    }
    status.error = optionalText(find(json, "error"));
    return status;
}

bool VideoGenerationStatus::isTemplateAudioCopyrightFailure() const
{
    // The whole text has to match, case included, so any other wording counts as an ordinary
    // error. A status without an error compares unequal.
    return error == u"The video provider rejected the generated audio for copyright reasons."_s;
}

} // namespace VideoStudio
