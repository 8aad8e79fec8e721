/*
 * Passes the JSON to mapValue as a whole instead of picking out keys.
 */
#include "features/video/product_video_quality_report.h"

#include "features/video/video_json.h"

namespace VideoStudio {

ProductVideoQualityReport ProductVideoQualityReport::fromJson(const Json &json)
{
    return ProductVideoQualityReport{.report = VideoJson::mapValue(&json)};
}

} // namespace VideoStudio
