#include "features/video/studio_media_parameter.h"

#include "features/video/video_json.h"

namespace VideoStudio {

StudioMediaParameter StudioMediaParameter::fromJson(const Json &json)
{
    StudioMediaParameter parameter;
    parameter.name = VideoJson::text(VideoJson::find(json, "name"));
    parameter.kind = VideoJson::text(VideoJson::find(json, "kind"));
    parameter.media = VideoJson::text(VideoJson::find(json, "media"));
    parameter.required = VideoJson::isTrue(VideoJson::find(json, "required"));
    return parameter;
}

} // namespace VideoStudio
