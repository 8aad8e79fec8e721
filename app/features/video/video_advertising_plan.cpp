#include "features/video/video_advertising_plan.h"

#include "features/video/video_json.h"

namespace VideoStudio {

namespace {

Json array(const QList<Json> &list)
{
    return Json(std::vector<Json>(list.cbegin(), list.cend()));
}

} // namespace

VideoAdvertisingPlan VideoAdvertisingPlan::fromJson(const Json &json)
{
    using namespace VideoJson;
    VideoAdvertisingPlan plan;
    plan.subtitles = objectMapList(find(json, "subtitles"));
    plan.textOverlays = objectMapList(find(json, "textOverlays"));
    plan.dubbingCues = objectMapList(find(json, "dubbingCues"));
    plan.dubbingSettings = objectMap(find(json, "dubbingSettings"));
    plan.overlaySafetyReport = objectMap(find(json, "overlaySafetyReport"));
    plan.targetDurationMs = wholeNumber(find(json, "targetDurationMs")).value_or(0);
    return plan;
}

Json VideoAdvertisingPlan::toJson() const
{
    return Json{{"subtitles", array(subtitles)},
                {"textOverlays", array(textOverlays)},
                {"dubbingCues", array(dubbingCues)},
                {"dubbingSettings", dubbingSettings},
                {"overlaySafetyReport", overlaySafetyReport},
                {"targetDurationMs", targetDurationMs}};
}

} // namespace VideoStudio
