#pragma once

#include "features/video/product_video_director_input.h"
#include "features/video/uploaded_product_image.h"
#include "features/video/video_advertising_plan.h"

#include "core/json.h"

#include <QString>

namespace VideoStudio {

// The video job the page waits for, remembered so that a later visit can resume it.
struct PendingVideoGeneration
{
    QString jobId;
    UploadedProductImage image;
    QString modelId;
    Json parameters = Json::object();
    QString prompt;
    int durationSeconds = 0;
    QString locale = QStringLiteral("en");
    ProductVideoDirectorInput directorInput;
    Json directorPlan = Json::object();
    VideoAdvertisingPlan advertisingPlan;

    // Never fails: what is missing or mistyped takes its default.
    static PendingVideoGeneration fromJson(const Json &json);
    // The keys in the order of the fields; the director input's too.
    Json toJson() const;

    bool operator==(const PendingVideoGeneration &) const = default;
};

} // namespace VideoStudio
