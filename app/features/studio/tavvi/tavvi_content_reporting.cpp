/*
 * Turns generated media, document texts and storyboard shots into report targets, and clears a
 * shot from the draft once it has been reported. A target's content is first brought into one
 * canonical form and then serialized; texts and shots also carry a digest of that form in their
 * keys, so changed content gets a new key. The page state's methods send a shot's report, check
 * that the shot is still the one reported, and then replace the draft and save it. A shot found
 * reported later takes the same clearing step from the event loop.
 */
#include "features/studio/tavvi/tavvi_content_reporting.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/api/encode_path_segment.h"
#include "core/detached_task.h"
#include "core/reporting/reported_content_controller.h"

#include <QCryptographicHash>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// An absent text becomes a JSON null, so its key stays in the content and the layout is the same
// with or without a value.
Json optionalText(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Kinds other than image and export, unknown ones included, count as video results.
QString surfaceOf(const QString &kind)
{
    if (kind == u"image")
        return u"image_result"_s;
    if (kind == u"export")
        return u"studio_film"_s;
    return u"video_result"_s;
}

// Kinds not named here, such as a caption, fall to the film surface.
QString textSurfaceOf(const QString &kind)
{
    if (kind == u"script")
        return u"studio_script"_s;
    if (kind == u"character" || kind == u"scene")
        return u"studio_assets"_s;
    if (kind == u"shot")
        return u"studio_storyboard"_s;
    return u"studio_film"_s;
}

} // namespace

// Works recursively, so maps inside arrays are sorted too: {"b":1,"a":[NaN]} becomes
// {"a":["NaN"],"b":1}. The entries are sorted through pointers, which spares copying values that
// the recursion rebuilds anyway; value must therefore stay unchanged during the call.
Json tavviReportValue(const Json &value)
{
    if (value.is_object()) {
        QList<std::pair<QString, const Json *>> entries;
        entries.reserve(qsizetype(value.size()));
        for (auto entry = value.begin(); entry != value.end(); ++entry)
            entries.append({QString::fromStdString(entry.key()), &entry.value()});
        std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
            return a.first < b.first;
        });
        Json sorted = Json::object();
        for (const auto &[key, entry] : std::as_const(entries))
            sorted[key.toStdString()] = tavviReportValue(*entry);
        return sorted;
    }
    // The order of an array is part of its meaning, so the items are converted in place and not
    // sorted.
    if (value.is_array()) {
        Json items = Json::array();
        for (const Json &item : value)
            items.push_back(tavviReportValue(item));
        return items;
    }
    // JSON has no literal for these numbers. As text the three stay distinct, where a plain
    // serializer would lose the difference.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isnan(number))
            return "NaN";
        if (std::isinf(number))
            return number > 0 ? "Infinity" : "-Infinity";
    }
    return value;
}

QByteArray tavviReportJson(const Json &value)
{
    return toJsonBytes(value);
}

ContentReportTarget
tavviReportTarget(const QString &orgId, const QString &projectId, const TavviJob &job)
{
    Json content = Json::object();
    content["source"] = "tavvi";
    content["projectId"] = projectId.toStdString();
    content["jobId"] = job.id.toStdString();
    content["kind"] = job.kind.toStdString();
    content["shotId"] = job.shotId ? Json(*job.shotId) : Json(nullptr);
    content["inputShot"] = tavviReportValue(job.inputShot);
    content["inputShots"] = tavviReportValue(job.inputShots);
    content["sourceJobId"] = optionalText(job.sourceJobId);
    content["result"] = tavviReportValue(job.result);
    // The ids are encoded only in this path. The reference and the visibility keys below join them
    // as they are, and changing that would stop them from matching keys already stored.
    content["mediaPath"] = (u"/api/studio/tavvi/projects/"_s + encodePathSegment(projectId) +
                            u"/jobs/"_s + encodePathSegment(job.id) + u"/video"_s)
                               .toStdString();
    ContentReportTarget target;
    target.surface = surfaceOf(job.kind);
    target.reference = u"tavvi:"_s + projectId + u':' + job.id;
    target.content = QString::fromUtf8(tavviReportJson(content)).toStdString();
    target.extraVisibilityKeys = {u"tavvi-job:"_s + orgId + u':' + projectId + u':' + job.id};
    return target;
}

// Sorting first makes the digest independent of key order: {"b":1,"a":2} and {"a":2,"b":1} give
// the same text and so the same digest.
QString tavviReportDigest(const Json &value)
{
    return QString::fromLatin1(QCryptographicHash::hash(tavviReportJson(tavviReportValue(value)),
                                                        QCryptographicHash::Sha256)
                                   .toHex());
}

ContentReportTarget tavviTextReportTarget(const QString &orgId,
                                          const QString &projectId,
                                          const QString &kind,
                                          const Json &value,
                                          qint64 projectVersion,
                                          const std::optional<QString> &sourceJobId)
{
    // A script without a source job gets "script:document:" and its digest. The project version
    // goes into the content but not into this id, so a text keeps its key across saves that leave
    // it alone and gets a new one when it is edited.
    const QString itemId =
        kind + u':' + sourceJobId.value_or(u"document"_s) + u':' + tavviReportDigest(value);
    Json content = Json::object();
    content["source"] = "tavvi";
    content["projectId"] = projectId.toStdString();
    content["projectVersion"] = projectVersion;
    content["kind"] = kind.toStdString();
    content["sourceJobId"] = optionalText(sourceJobId);
    content["content"] = tavviReportValue(value);
    ContentReportTarget target;
    target.surface = textSurfaceOf(kind);
    target.reference = u"tavvi:"_s + projectId + u':' + itemId;
    target.content = QString::fromUtf8(tavviReportJson(content)).toStdString();
    target.extraVisibilityKeys = {u"tavvi-text:"_s + orgId + u':' + projectId + u':' + itemId};
    return target;
}

ContentReportTarget tavviShotReportTarget(const QString &orgId,
                                          const QString &projectId,
                                          const Json &shot,
                                          const QList<TavviJob> &jobs,
                                          qint64 episodeNumber,
                                          const QString &episodeVersionId,
                                          qint64 projectVersion)
{
    // A string id is used without quotes and any other id as its compact JSON, so "7" and 7 both
    // read 7 here. The digest of the whole shot still tells the two apart.
    const Json &id = tavviAt(shot, "id");
    const QString idText = id.is_string()
                               ? QString::fromStdString(id.get<std::string>())
                               : QString::fromUtf8(tavviReportJson(tavviReportValue(id)));
    // Shot 7 of episode 2 in version v1 gives "2:v1:7:" and the digest, so the same shot in
    // another episode version has a different key.
    const QString shotId = QString::number(episodeNumber) + u':' + episodeVersionId + u':' +
                           idText + u':' + tavviReportDigest(shot);
    ContentReportTarget target;
    target.surface = u"studio_storyboard"_s;
    target.reference = u"tavvi:"_s + projectId + u":shot:"_s + shotId;
    target.extraVisibilityKeys = {u"tavvi-shot:"_s + orgId + u':' + projectId + u':' + shotId};
    Json media = Json::array();
    for (const TavviJob &job : jobs) {
        const ContentReportTarget jobTarget = tavviReportTarget(orgId, projectId, job);
        target.extraVisibilityKeys += jobTarget.extraVisibilityKeys;
        // The job's content is parsed back from its text so that it nests as an object and not as
        // an escaped string. Text that does not parse leaves a null in its place.
        media.push_back(parseJson(jobTarget.contentText().toUtf8()).value_or(Json()));
    }
    Json content = Json::object();
    content["source"] = "tavvi";
    content["projectId"] = projectId.toStdString();
    content["projectVersion"] = projectVersion;
    content["episodeNumber"] = episodeNumber;
    content["episodeVersionId"] = episodeVersionId.toStdString();
    content["kind"] = "shot";
    content["shot"] = tavviReportValue(shot);
    content["media"] = std::move(media);
    target.content = QString::fromUtf8(tavviReportJson(content)).toStdString();
    return target;
}

ContentReportTarget TavviWorkspacePageState::shotTarget(const Json &shot,
                                                        const QList<TavviJob> &jobs) const
{
    return tavviShotReportTarget(m_session.orgId,
                                 m_project.id,
                                 shot,
                                 jobs,
                                 episodeNumber(),
                                 tavviVersionId(m_draft),
                                 m_project.version);
}

// Without a report controller no shot counts as reported. The target carries the digest of the
// shot as passed, so an edited shot is looked up under a new key.
bool TavviWorkspacePageState::shotReported(const Json &shot) const
{
    return m_reports && m_reports->isHidden(shotTarget(shot).visibilityKeys());
}

// The shot and the jobs are taken by value because the coroutine goes on after its caller's
// arguments may be gone. A call made while another report, a load or other work is running returns
// at once.
QCoro::Task<> TavviWorkspacePageState::reportShot(Json shot, QList<TavviJob> jobs)
{
    if (m_busy || m_loading || m_reporting || !validScope())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    // Episode, version and a copy of the shot are recorded before the wait, since the user can
    // move on or edit while the report dialog is open.
    const qint64 episode = episodeNumber();
    const QString version = tavviVersionId(m_draft);
    const Json recorded = tavviCopy(shot);
    ContentReportTarget target = shotTarget(shot, jobs);
    // Polling stops for the length of the report; schedulePoll below takes it up again.
    m_pollTimer.cancel();
    m_reporting = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        QCoro::Task<bool> reporting =
            m_ui.report(std::move(target), TavviStrings(*m_strings).reportShotDescription());
        const bool submitted = co_await std::move(reporting);
        const std::optional<qint64> id = shotId(recorded);
        // A shot, episode or version that changed meanwhile is cleared later, when its card
        // finds it reported.
        if (alive && submitted && id && current() && episodeNumber() == episode &&
            tavviVersionId(m_draft) == version) {
            const std::optional<Json> now = shotById(*id);
            // The same id is not enough: the report covered the recorded content, so a shot edited
            // in the meantime is left alone.
            if (now && tavviSame(*now, recorded)) {
                const qint64 cleared = *id;
                QCoro::Task<> clearing =
                    guard([this, cleared] { return clearReportedShot(cleared); });
                co_await std::move(clearing);
            }
        }
    } catch (...) {
        // The exception is held back so that the steps below run before it reaches the caller.
        failure = std::current_exception();
    }
    if (alive && m_shown) {
        m_reporting = false;
        Q_EMIT changed();
        // A slot connected to changed may have destroyed this object, so the guard is asked again.
        if (alive)
            schedulePoll();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Replaces the draft first and saves last, so the page shows the cleared shot before the service
// has answered. In a read-only session the change stays local.
QCoro::Task<> TavviWorkspacePageState::clearReportedShot(qint64 id)
{
    if (!current())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    Json cleared = tavviClearShot(m_draft, id, m_jobs);
    replaceDraft(std::move(cleared));
    m_navigation.stage = 2;
    ++m_navigation.revision;
    const QString idText = QString::number(id);
    for (auto entry = m_media.transitions.begin(); entry != m_media.transitions.end();) {
        // Whole segments are compared, not substrings: id 1 matches a key "1:2" but not "12:3".
        if (entry.key().split(u':').contains(idText))
            entry = m_media.transitions.erase(entry);
        else
            ++entry;
    }
    m_media.audioTrackId.clear();
    m_media.audioMix = false;
    syncSelection();
    Q_EMIT changed();
    if (alive && !m_session.readOnly) {
        QCoro::Task<> saving = save();
        co_await std::move(saving);
    }
}

bool TavviWorkspacePageState::shotClearable(qint64 id) const
{
    // A shot already listed in the draft's resets is not cleared again, which keeps a shot that
    // still counts as reported from being cleared over and over.
    return shotById(id) && !tavviShotResets(m_draft).contains(tavviKey(id));
}

void TavviWorkspacePageState::clearReportedShotLater(const Json &shot)
{
    const std::optional<qint64> id = shotId(shot);
    if (!id || !shotClearable(*id) || !m_reports || reportsLoading() || m_busy || m_loading ||
        m_reporting || !shotReported(shot))
        return;
    const qint64 target = *id;
    // The zero timer lets the caller finish before the draft is replaced. Only the id is captured,
    // so the shot is looked up again when the timer fires.
    QTimer::singleShot(0, this, [this, target] {
        // The flags and the shot as they stand now: an earlier request may have cleared it.
        if (!current() || m_busy || m_loading || !shotClearable(target))
            return;
        runDetached(guard([this, target] { return clearReportedShot(target); }),
                    u"tavvi reported shot"_s);
    });
}
