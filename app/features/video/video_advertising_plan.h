#pragma once

#include "core/json.h"

#include <QList>

namespace VideoStudio {

// The post-production plan the merge request carries: subtitles and the cues dubbed, the text
// overlays, the voice settings, the overlays' safety report and the target length.
struct VideoAdvertisingPlan
{
    QList<Json> subtitles;
    QList<Json> textOverlays;
    QList<Json> dubbingCues;
    Json dubbingSettings = Json::object();
    Json overlaySafetyReport = Json::object();
    qint64 targetDurationMs = 0;

    // Maps lose their null entries.
    static VideoAdvertisingPlan fromJson(const Json &json);
    // The six keys in the order of the fields.
    Json toJson() const;

    bool operator==(const VideoAdvertisingPlan &) const = default;
};

} // namespace VideoStudio
