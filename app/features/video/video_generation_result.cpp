#include "features/video/video_generation_result.h"

#include "features/video/video_json.h"

namespace VideoStudio {

VideoGenerationResult VideoGenerationResult::fromJson(const Json &json)
{
    using namespace VideoJson;
    VideoGenerationResult result;
    result.url = text(find(json, "url"));
    // The camel-case key wins whenever it is there, even empty.
    result.downloadUrl = optionalText(firstPresent(json, "downloadUrl", "download_url"));
    result.storageKey = optionalText(firstPresent(json, "storageKey", "storage_key"));
    return result;
}

} // namespace VideoStudio
