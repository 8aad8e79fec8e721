/*
 * Reads and writes a brief together with its fallback marks, leaving the brief's own keys to
 * ProductVideoBrief.
 */
#include "features/video/product_video_brief_result.h"

#include "features/video/video_json.h"

namespace VideoStudio {

ProductVideoBriefResult ProductVideoBriefResult::fromJson(const Json &json)
{
    using namespace VideoJson;
    return ProductVideoBriefResult{
        .brief = ProductVideoBrief::fromJson(mapValue(find(json, "brief"))),
        .fallback = isTrue(find(json, "fallback")),
        .fallbackCategory = optionalText(find(json, "fallbackCategory"))};
}

Json ProductVideoBriefResult::toJson() const
{
    Json json{{"brief", brief.toJson()}, {"fallback", fallback}};
    // Added after the fixed keys, as an initializer list cannot leave an entry out.
    if (fallbackCategory)
        json["fallbackCategory"] = *fallbackCategory;
    return json;
}

} // namespace VideoStudio
