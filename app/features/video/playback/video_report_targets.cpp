/*
 * Describes each kind of video content as a report target: a surface name, a reference, JSON
 * content and the storage keys. Pages use the same function for reporting an item and for asking
 * whether it is hidden, so both sides work on an equal target. pushUnlessReported() applies that
 * check before opening a page, and the remaining helpers open links and format cue times.
 */
#include "features/video/playback/video_report_targets.h"

#include "features/video/video_json.h"

#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"

using namespace Qt::StringLiterals;

namespace VideoStudio {

ContentReportTarget videoReportTarget(const VideoGenerationResult &result)
{
    // A missing storage key is written as JSON null, so the content has the same two fields either
    // way, while the key list stays empty. Results without a key share surface and reference and
    // differ only in the content's url.
    return ContentReportTarget{
        .surface = u"video_result"_s,
        .reference = result.storageKey.value_or(u"video-preview"_s),
        .content = Json{{"url", result.url},
                        {"storage_key", result.storageKey ? Json(*result.storageKey) : Json()}},
        .storageKeys = result.storageKey ? QStringList{*result.storageKey} : QStringList(),
        .extraVisibilityKeys = {}};
}

ContentReportTarget videoJobReportTarget(const VideoGenerationJob &job)
{
    // A job has no storage key here, so its id is what tells it apart from other jobs.
    return ContentReportTarget{
        .surface = u"video_history"_s,
        .reference = job.id,
        .content = Json{{"prompt", job.prompt}, {"model", job.model}, {"status", job.status}},
        .storageKeys = {},
        .extraVisibilityKeys = {}};
}

ContentReportTarget keyframesReportTarget(const QList<ProductKeyframe> &keyframes)
{
    // Created as an array on purpose: an empty keyframe list then gives [] and not null.
    Json frames = Json::array();
    QStringList keys;
    for (const ProductKeyframe &frame : keyframes) {
        // Content and keys grow together, so entry n of one list belongs to entry n of the other.
        frames.push_back(
            Json{{"role", frame.role}, {"url", frame.url}, {"storage_key", frame.storageKey}});
        keys.append(frame.storageKey);
    }
    return ContentReportTarget{.surface = u"video_keyframe"_s,
                               .reference = u"keyframes"_s,
                               .content = frames,
                               .storageKeys = keys,
                               .extraVisibilityKeys = {}};
}

ContentReportTarget briefReportTarget(const ProductVideoBriefResult &brief)
{
    return ContentReportTarget{.surface = u"video_brief"_s,
                               .reference = u"product-analysis"_s,
                               .content = brief.toJson(),
                               .storageKeys = {},
                               .extraVisibilityKeys = {}};
}

void pushUnlessReported(QWidget *context,
                        const VideoGenerationResult &result,
                        const QString &routeName,
                        const std::function<QWidget *()> &makePage)
{
    // The null test comes first because the report lookup needs a widget to start from.
    if (!context || isContentReported(context, videoReportTarget(result)))
        return;
    AppNavigator *navigator = AppNavigator::of(context);
    // Checked before makePage() runs, so no page is built that would have no navigator to take it.
    if (!navigator)
        return;
    // The route stays on the stack; its result is not awaited.
    QCoro::Task<AppNavigator::Result> shown =
        navigator->push(AppRoute::page(makePage(), routeName));
    Q_UNUSED(shown);
}

void openExternalUrl(const QString &url)
{
    // Whether the desktop took it is not shown either way.
    openExternalLink(url);
}

QString cueRangeLabel(const Json &cue)
{
    // A value that wholeNumber() yields nothing for counts as missing. With only a startMs of 2400
    // the end falls back to the start and the label reads "2.4s – 2.4s".
    const qint64 start = VideoJson::wholeNumber(VideoJson::find(cue, "startMs")).value_or(0);
    const qint64 end = VideoJson::wholeNumber(VideoJson::find(cue, "endMs")).value_or(start);
    // Dividing as double keeps the fraction; whole-number division would turn 2400 ms into 2.
    // QString::number() writes a decimal point in any locale.
    return QString::number(double(start) / 1000, 'f', 1) + u"s \u2013 "_s +
           QString::number(double(end) / 1000, 'f', 1) + u's';
}

} // namespace VideoStudio
