#include "features/image/image_generation_status.h"

#include "features/image/image_json.h"

using namespace Qt::StringLiterals;

namespace ImageStudio {

ImageGenerationStatus ImageGenerationStatus::fromJson(const Json &json)
{
    ImageGenerationStatus status;
    status.status = ImageJson::text(ImageJson::find(json, "status"));
    // The server settles a job it lost track of; the studio treats that as a failure.
    if (status.status == u"reconciling")
        status.status = u"failed"_s;
    for (const Json &entry : ImageJson::mapList(ImageJson::find(json, "data"))) {
        ImageGenerationResult result = ImageGenerationResult::fromJson(entry);
        if (!result.url.isEmpty())
            status.results.append(std::move(result));
    }
    status.error = ImageJson::optionalText(ImageJson::find(json, "error"));
    status.errorCode = ImageJson::optionalText(ImageJson::find(json, "error_code"));
    return status;
}

} // namespace ImageStudio
