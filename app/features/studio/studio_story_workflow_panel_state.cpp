/*
 * Loads a stage's resources over the workflow service, keeps them as JSON and runs user actions
 * against them. load() picks the loader for the current stage, stores the outcome, emits changed()
 * and lets schedule() decide whether to poll again. run() wraps an action with the busy flag and
 * ends a successful one with a quiet load(), while write() marks the data as outdated until a load
 * succeeds. After a wait, a coroutine checks its task guard before it touches members, and loads
 * also compare their generation, so an overtaken load changes nothing.
 */
#include "features/studio/studio_story_workflow_panel_state.h"

#include "features/studio/shared/studio_workflow_service.h"
#include "features/studio/shared/studio_workflow_values.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/json.h"
#include "core/reporting/content_report_storage_keys.h"

#include <QScopeGuard>

#include <vector>

using namespace Qt::StringLiterals;

namespace {} // namespace

StudioStoryWorkflowPanelState::StudioStoryWorkflowPanelState(StudioStoryWorkflowPanelInputs inputs,
                                                             QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{}

// Raising the generation makes a load still in flight stale, and cancelling the timer stops a poll
// that is already due.
StudioStoryWorkflowPanelState::~StudioStoryWorkflowPanelState()
{
    ++m_loadGeneration;
    m_pollTimer.cancel();
}

void StudioStoryWorkflowPanelState::setContext(QWidget *context, Editor editor)
{
    m_context = context;
    m_editor = std::move(editor);
}

void StudioStoryWorkflowPanelState::start()
{
    runDetached(load(), u"studio workflow load"_s);
}

// Compares with the old inputs before overwriting them. On a change of id or stage, the data
// cleared here must not be taken for the new stage's while its load is still running.
void StudioStoryWorkflowPanelState::update(const StudioProject &project, const QString &stage)
{
    const bool same = project.id == m_inputs.project.id && stage == m_inputs.stage;
    m_inputs.project = project;
    m_inputs.stage = stage;
    if (same) {
        Q_EMIT changed();
        return;
    }
    m_pollTimer.cancel();
    m_workspace = Json::object();
    m_production = Json::object();
    m_preflight = Json::object();
    m_candidates.clear();
    // Must be cleared before the load: loadFilm() keeps the present document while this flag is
    // set, and would carry the old project's edits over.
    m_timelineDirty = false;
    runDetached(load(), u"studio workflow load"_s);
}

// For project "p1", the segments "assets" and "missing" give "projects", "p1", "assets",
// "missing".
QStringList StudioStoryWorkflowPanelState::path(const QStringList &segments) const
{
    return QStringList{u"projects"_s, m_inputs.project.id} + segments;
}

// The parameters are taken by value and the full path is a named local, so both live in the
// coroutine frame until the answer arrives.
QCoro::Task<Json> StudioStoryWorkflowPanelState::read(QStringList segments,
                                                      std::optional<Json> query)
{
    StudioWorkflowService &service = *m_inputs.service;
    const QStringList full = path(segments);
    if (query)
        co_return co_await service.loadStudioResource(full, *query);
    co_return co_await service.loadStudioResource(full);
}

QCoro::Task<QByteArray> StudioStoryWorkflowPanelState::readBytes(QStringList segments,
                                                                 std::optional<Json> query)
{
    StudioWorkflowService &service = *m_inputs.service;
    const QStringList full = path(segments);
    if (query)
        co_return co_await service.downloadStudioFile(full, *query);
    co_return co_await service.downloadStudioFile(full);
}

// The guard is taken before the wait, since this object may be gone when the answer comes. If the
// service throws, the line that sets m_refreshPending is not reached; after a success the flag
// keeps action buttons disabled and polling on until a load succeeds.
QCoro::Task<Json>
StudioStoryWorkflowPanelState::write(QStringList segments, Json data, StudioWriteMethod method)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    QCoro::Task<Json> writing =
        m_inputs.service->writeStudioResource(path(segments), std::move(data), method);
    Json answer = co_await std::move(writing);
    if (guard)
        m_refreshPending = true;
    co_return answer;
}

// A quiet load leaves m_loading alone, so the stage stays visible while it is refreshed. When
// loads overlap the newest wins: if one starts with generation 4 and another raises it to 5, the
// first finds 4 != 5 on resuming and returns without a signal or a new poll.
QCoro::Task<> StudioStoryWorkflowPanelState::load(bool quiet)
{
    m_pollTimer.cancel();
    const quint64 generation = ++m_loadGeneration;
    const TaskOwner::Guard guard = m_tasks.guard();
    if (!quiet) {
        m_loading = true;
        Q_EMIT changed();
    }
    std::optional<QString> failure;
    try {
        co_await loadStage(generation, guard);
    } catch (const std::exception &error) {
        if (!guard || generation != m_loadGeneration)
            co_return;
        failure = message(error);
    }
    if (!guard || generation != m_loadGeneration)
        co_return;
    // Cleared by quiet loads too, because one may have overtaken a visible load whose own ending
    // is then dropped.
    m_loading = false;
    if (failure) {
        // m_refreshPending is left as it was, so a failed reload after a write is tried again by
        // the next poll.
        m_error = failure;
    } else {
        m_refreshPending = false;
        m_error.reset();
    }
    Q_EMIT changed();
    schedule();
}

// Not a coroutine itself: it passes on the loader's task. Any stage name other than the two tested
// gets the film loader, in line with isFilm().
QCoro::Task<> StudioStoryWorkflowPanelState::loadStage(quint64 generation, TaskOwner::Guard guard)
{
    if (m_inputs.stage == u"assets")
        return loadAssets(generation, guard);
    if (m_inputs.stage == u"storyboard")
        return loadStoryboard(generation, guard);
    return loadFilm(generation, guard);
}

QCoro::Task<> StudioStoryWorkflowPanelState::loadAssets(quint64 generation, TaskOwner::Guard guard)
{
    // The guard is tested first, so m_loadGeneration is not read from a destroyed object.
    // Capturing guard by reference works because the parameter lives in this coroutine's frame.
    const auto gone = [this, generation, &guard] {
        return !guard || generation != m_loadGeneration;
    };
    // Started together: the reads of one stage run in parallel.
    QCoro::Task<Json> story = read(studioSegments(u"story-workspace"_s));
    QCoro::Task<Json> bible = read(studioSegments(u"visual-bible"_s));
    QCoro::Task<Json> voices = read(studioSegments(u"voice-profiles"_s));
    QCoro::Task<Json> missing = read(studioSegments(u"assets"_s, u"missing"_s));
    const Json storyAnswer = co_await std::move(story);
    if (gone())
        co_return;
    const Json bibleAnswer = co_await std::move(bible);
    if (gone())
        co_return;
    const Json voicesAnswer = co_await std::move(voices);
    if (gone())
        co_return;
    const Json missingAnswer = co_await std::move(missing);
    if (gone())
        co_return;
    // Stored only once all four answers are in, so a failed or overtaken read among them leaves
    // the earlier values untouched.
    m_workspace = studioMap(JsonRead::entry(storyAnswer, "workspace"));
    m_visual = studioMap(JsonRead::entry(bibleAnswer, "workspace"));
    m_voices = studioRows(JsonRead::entry(voicesAnswer, "voiceProfiles"));
    m_missingAssets = studioRows(JsonRead::entry(missingAnswer, "missingAssets"));

    QList<QString> ids;
    std::vector<QCoro::Task<Json>> reads;
    // ids and reads grow together, which lets the loop below match them by index. With assets a1,
    // a style s1 and a2, ids is a1, a2 and two reads are started.
    for (const Json &asset : studioRows(JsonRead::entry(m_workspace, "assets"))) {
        if (JsonRead::toString(JsonRead::entry(asset, "assetType")) == u"style")
            continue;
        const QString id = JsonRead::toString(JsonRead::entry(asset, "id"));
        ids.append(id);
        reads.push_back(read(studioSegments(u"assets"_s, id, u"candidates"_s)));
    }
    QHash<QString, Json> candidates;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        Json answer = co_await std::move(reads[i]);
        if (gone())
            co_return;
        candidates.insert(ids[qsizetype(i)], studioMap(answer));
    }
    // Replaced in one step after the last read, so a failure halfway leaves the previous map
    // whole.
    m_candidates = std::move(candidates);
    // Needs the m_visual stored above. The id is copied into query before the wait, so the
    // reference into m_visual is not used after it.
    const Json &revisionId = JsonRead::entry(JsonRead::entry(m_visual, "currentRevision"), "id");
    if (!revisionId.is_null()) {
        Json query = Json::object();
        query["revisionId"] = revisionId;
        const Json preview = co_await read(studioSegments(u"style-previews"_s), query);
        if (gone())
            co_return;
        m_stylePreview = studioMap(JsonRead::entry(preview, "preview"));
    }
}

QCoro::Task<> StudioStoryWorkflowPanelState::loadStoryboard(quint64 generation,
                                                            TaskOwner::Guard guard)
{
    const auto gone = [this, generation, &guard] {
        return !guard || generation != m_loadGeneration;
    };
    QCoro::Task<Json> storyboard = read(studioSegments(u"storyboard-workspace"_s));
    QCoro::Task<Json> production = read(studioSegments(u"production-workspace"_s));
    QCoro::Task<Json> story = read(studioSegments(u"story-workspace"_s));
    const Json storyboardAnswer = co_await std::move(storyboard);
    if (gone())
        co_return;
    const Json productionAnswer = co_await std::move(production);
    if (gone())
        co_return;
    const Json storyAnswer = co_await std::move(story);
    if (gone())
        co_return;
    const Json workspace = studioMap(JsonRead::entry(storyboardAnswer, "workspace"));
    // A preflight result holds only for the revision it was made for: going from "r1" to "r2"
    // drops it, reloading "r1" keeps it. The comparison must run before m_workspace is
    // overwritten.
    if (JsonRead::entry(JsonRead::entry(workspace, "revision"), "id") !=
        JsonRead::entry(JsonRead::entry(m_workspace, "revision"), "id"))
        m_preflight = Json::object();
    m_workspace = workspace;
    m_production = studioMap(JsonRead::entry(productionAnswer, "workspace"));
    // Here m_visual holds the story workspace, whereas loadAssets() fills it from the visual
    // bible.
    m_visual = studioMap(JsonRead::entry(storyAnswer, "workspace"));
}

QCoro::Task<> StudioStoryWorkflowPanelState::loadFilm(quint64 generation, TaskOwner::Guard guard)
{
    const auto gone = [this, generation, &guard] {
        return !guard || generation != m_loadGeneration;
    };
    QCoro::Task<Json> timeline = read(studioSegments(u"timeline"_s));
    QCoro::Task<Json> renders = read(studioSegments(u"renders"_s));
    const Json timelineAnswer = co_await std::move(timeline);
    if (gone())
        co_return;
    const Json rendersAnswer = co_await std::move(renders);
    if (gone())
        co_return;
    m_workspace = studioMap(JsonRead::entry(rendersAnswer, "renders"));
    // Checked after the waits, so an edit made while the reads were running is kept as well. The
    // render list above is refreshed either way.
    if (m_timelineDirty)
        co_return;
    const Json &loaded = JsonRead::entry(timelineAnswer, "timeline");
    // Without a timeline object both optionals are emptied, so no document remains without its
    // timeline.
    if (!loaded.is_object()) {
        m_timeline.reset();
        m_document.reset();
        co_return;
    }
    m_timeline = studioMap(loaded);
    // A deep copy through the encoded text: local edits never reach the loaded timeline.
    m_document =
        studioMap(parseJson(toJsonBytes(JsonRead::entry(loaded, "document"))).value_or(Json()));
}

// Gathers the lists of different stages without asking which stage is shown. A single active
// status among jobs, preview images, dubbing previews or candidates is enough to keep polling.
bool StudioStoryWorkflowPanelState::watchedActive() const
{
    QList<Json> watched;
    watched << studioRows(JsonRead::entry(m_workspace, "storyboardGenerationJobs"))
            << studioRows(JsonRead::entry(m_workspace, "jobs"))
            << studioRows(JsonRead::entry(m_production, "jobs"))
            << studioRows(JsonRead::entry(m_stylePreview, "images"));
    for (const Json &take : studioRows(JsonRead::entry(m_production, "takes")))
        watched.append(studioMap(JsonRead::entry(take, "dubbingPreview")));
    for (const Json &answer : m_candidates)
        watched << studioRows(JsonRead::entry(answer, "candidates"));
    return std::any_of(watched.cbegin(), watched.cend(), [](const Json &item) {
        return studioJobActive(JsonRead::entry(item, "status"));
    });
}

// Cancelling first keeps at most one poll armed, however often this is called. With no write to
// confirm and nothing active on the server, no timer is started and polling ends.
void StudioStoryWorkflowPanelState::schedule()
{
    m_pollTimer.cancel();
    if (!m_refreshPending && !watchedActive())
        return;
    const TaskOwner::Guard guard = m_tasks.guard();
    m_pollTimer = m_inputs.clock->startTimer(kPollDelay, [this, guard] {
        if (!guard)
            return;
        // A reload now could replace data that an action or the open editor is working on, so the
        // poll is put off by another kPollDelay.
        if (m_busy || m_editing) {
            schedule();
            return;
        }
        runDetached(load(true), u"studio workflow poll"_s);
    });
}

// A call while another action runs is dropped, not queued. The action is taken by value so that
// its captures stay alive in this frame while its coroutine is suspended.
QCoro::Task<> StudioStoryWorkflowPanelState::run(Action action)
{
    if (m_busy)
        co_return;
    m_pollTimer.cancel();
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    tellBusy(true);
    const TaskOwner::Guard guard = m_tasks.guard();
    // Also when a failure outside AppException passes through.
    const auto finish = qScopeGuard([this, guard] {
        if (!guard)
            return;
        m_busy = false;
        Q_EMIT changed();
        tellBusy(false);
        schedule();
    });
    std::optional<QString> failure;
    try {
        co_await action();
    } catch (const AppException &error) {
        failure = message(error);
    }
    if (!guard)
        co_return;
    // A failed action skips the immediate reload. If its first write succeeded and its second
    // failed, m_refreshPending is still set, and finish arms a poll that fetches the first write's
    // result.
    if (failure) {
        m_error = failure;
        Q_EMIT changed();
        co_return;
    }
    co_await load(true);
}

// Reports busy to the page without setting m_busy, while m_editing holds polls back. fields and
// rows are spans and own nothing, so the arrays behind them must live until the editor closes.
QCoro::Task<std::optional<Json>>
StudioStoryWorkflowPanelState::edit(QString title,
                                    Json value,
                                    std::span<const StudioEditField> fields,
                                    std::span<const StudioEditRows> rows)
{
    const TaskOwner::Guard guard = m_tasks.guard();
    m_editing = true;
    tellBusy(true);
    const auto finish = qScopeGuard([this, guard] {
        if (!guard)
            return;
        m_editing = false;
        // Passes on m_busy instead of false: if the editor was opened from within an action, the
        // page has to stay busy after it closes.
        tellBusy(m_busy);
    });
    if (!m_editor)
        co_return std::nullopt;
    co_return co_await m_editor(std::move(title), std::move(value), fields, rows);
}

// Only an ApiRequestException supplies its own text; other failures get the general message, so
// their internal wording does not reach the user.
QString StudioStoryWorkflowPanelState::message(const std::exception &failure) const
{
    if (const auto *request = dynamic_cast<const ApiRequestException *>(&failure))
        return request->message();
    return texts().operationFailed();
}

// Several server states share one label: "leased" and "polling" both read as running. An unknown
// status is shown as received, and a value that is not a string gives an empty text.
QString StudioStoryWorkflowPanelState::status(const Json &value) const
{
    if (!value.is_string())
        return {};
    const QString text = JsonRead::toString(value);
    const StudioWorkflowTexts labels = texts();
    if (text == u"queued")
        return labels.statusQueued();
    if (text == u"leased" || text == u"running" || text == u"submitted" || text == u"polling")
        return labels.statusRunning();
    if (text == u"succeeded")
        return labels.statusSucceeded();
    if (text == u"failed")
        return labels.statusFailed();
    if (text == u"cancelled")
        return labels.statusCancelled();
    if (text == u"adopted")
        return labels.statusAdopted();
    if (text == u"candidate")
        return labels.statusCandidate();
    return text;
}

// Collects the loaded data into one JSON object, with null for a missing timeline or document. For
// stage "assets", project "p1" and section "Cast", the surface is "studio_assets" and the
// reference "p1:Cast".
ContentReportTarget StudioStoryWorkflowPanelState::reportTarget(const QString &sectionTitle) const
{
    Json candidates = Json::object();
    for (auto it = m_candidates.cbegin(); it != m_candidates.cend(); ++it)
        candidates[it.key().toStdString()] = *it;
    Json voices = Json::array();
    for (const Json &voice : m_voices)
        voices.push_back(voice);
    Json content = Json::object();
    content["section"] = sectionTitle.toStdString();
    content["workspace"] = m_workspace;
    content["production"] = m_production;
    content["visual"] = m_visual;
    content["style_preview"] = m_stylePreview;
    content["candidates"] = candidates;
    content["voices"] = voices;
    content["timeline"] = m_timeline.value_or(Json());
    content["document"] = m_document.value_or(Json());
    ContentReportTarget target;
    target.surface = u"studio_"_s + m_inputs.stage;
    target.reference = m_inputs.project.id + u':' + sectionTitle;
    // Must read content before the next line moves it away.
    target.storageKeys = contentReportStorageKeys(content);
    target.content = std::move(content);
    return target;
}

// Works on copies and stores the rebuilt document at the end, so change never touches m_document
// directly. The order of the tracks is kept, and every track with a matching key is changed. The
// document counts as unsaved afterwards even if no key matched.
void StudioStoryWorkflowPanelState::updateTrack(const Json &key,
                                                const std::function<void(Json &track)> &change)
{
    Json document = m_document.value_or(Json::object());
    Json tracks = Json::array();
    for (Json track : studioRows(JsonRead::entry(document, "tracks"))) {
        if (JsonRead::entry(track, "trackKey") == key)
            change(track);
        tracks.push_back(std::move(track));
    }
    document["tracks"] = std::move(tracks);
    m_document = std::move(document);
    m_timelineDirty = true;
    Q_EMIT changed();
    if (m_inputs.onUnsavedChanged)
        m_inputs.onUnsavedChanged(true);
}

// Emits no changed() of its own. Once the flag is cleared, the next film load may replace
// m_document again.
void StudioStoryWorkflowPanelState::setTimelineClean()
{
    m_timelineDirty = false;
    if (m_inputs.onUnsavedChanged)
        m_inputs.onUnsavedChanged(false);
}

// An empty optional clears the error, which hides the panel's error card.
void StudioStoryWorkflowPanelState::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    Q_EMIT changed();
}

StudioWorkflowTexts StudioStoryWorkflowPanelState::texts() const
{
    return StudioWorkflowTexts::of(m_context);
}

// Takes the value as an argument because edit() reports busy while m_busy may be false.
void StudioStoryWorkflowPanelState::tellBusy(bool busy) const
{
    if (m_inputs.onBusyChanged)
        m_inputs.onBusyChanged(busy);
}
