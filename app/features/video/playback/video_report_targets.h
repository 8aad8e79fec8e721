#pragma once

#include "features/video/product_keyframe.h"
#include "features/video/product_video_brief_result.h"
#include "features/video/video_generation_job.h"
#include "features/video/video_generation_result.h"

#include "core/reporting/content_report_target.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// What the video page reports and hides: produced videos, history jobs, keyframes and the
// product brief. None carries extra visibility keys.
namespace VideoStudio {

// "video_result"; the storage key as reference ("video-preview" when there is none; an empty
// one stays empty) and as the stored object.
ContentReportTarget videoReportTarget(const VideoGenerationResult &result);
// "video_history", by the job's id.
ContentReportTarget videoJobReportTarget(const VideoGenerationJob &job);
// "video_keyframe" "keyframes": one map per frame, every frame's storage key.
ContentReportTarget keyframesReportTarget(const QList<ProductKeyframe> &keyframes);
// "video_brief" "product-analysis", the brief's JSON form.
ContentReportTarget briefReportTarget(const ProductVideoBriefResult &brief);

// Pushes the page makePage builds as the route name on context's navigator, unless the result
// is hidden as reported; the page is built only then. The route's result is not awaited.
void pushUnlessReported(QWidget *context,
                        const VideoGenerationResult &result,
                        const QString &routeName,
                        const std::function<QWidget *()> &makePage);

// Hands a server link to the system's browser: only absolute http and https addresses with a
// host leave the application; any other text (file, smb, an application's own scheme, one
// that does not parse) does nothing and shows nothing.
void openExternalUrl(const QString &url);

// "0.0s – 2.4s": the cue's start and end in seconds to one decimal; a missing start is 0, a
// missing end the start.
QString cueRangeLabel(const Json &cue);

} // namespace VideoStudio
