/*
 * Runs loading, stage changes, job polling and leaving for one story project, and announces
 * results through changed(). reload() and selectStage() follow one pattern: refuse while busy, ask
 * about unsaved changes, show loading, call the service, then keep the data or an error. Script
 * data goes through applyStoryWorkspace(), which stores it and starts polling if a job is active;
 * pollJob() repeats until the job ends. A coroutine takes a guard before it waits and checks it
 * afterwards, returning without touching members once it has turned false.
 */
#include "features/studio/studio_story_workspace_page_state.h"

#include "features/studio/shared/studio_service.h"
#include "features/studio/texts/studio_texts.h"

#include "core/api/api_request_exception.h"
#include "core/app_exception.h"
#include "core/detached_task.h"
#include "core/reporting/content_report_storage_keys.h"
#include "core/strings/app_strings.h"

using namespace Qt::StringLiterals;

// Loads nothing yet; it only picks the stage from the project's saved key. The English strings
// keep the pointer valid until setStrings() is called. Service and clock are held by reference and
// must outlive this object.
StudioStoryWorkspacePageState::StudioStoryWorkspacePageState(StudioProject project,
                                                             StudioService &service,
                                                             AppClock &clock,
                                                             QObject *parent)
    : QObject(parent)
    , m_project(std::move(project))
    , m_service(service)
    , m_workflow(service.workflow())
    , m_clock(clock)
    , m_strings(&AppStrings::english())
{
    m_stage = stageFromKey(m_project.lastStageKey);
}

StudioStoryWorkspacePageState::~StudioStoryWorkspacePageState()
{
    // The timer's callback holds this object's pointer, so it must not fire after destruction.
    m_pollTimer.cancel();
}

void StudioStoryWorkspacePageState::setDialogs(Dialogs dialogs)
{
    m_dialogs = std::move(dialogs);
}

void StudioStoryWorkspacePageState::start()
{
    runDetached(reload(), u"studio story load"_s);
}

// The reverse of stageKey(). An empty or unknown key ends at the script stage, so a project
// without a usable saved stage still opens.
StudioStoryStage StudioStoryWorkspacePageState::stageFromKey(const QString &key)
{
    if (key == u"assets")
        return StudioStoryStage::assets;
    if (key == u"storyboard")
        return StudioStoryStage::storyboard;
    if (key == u"film")
        return StudioStoryStage::film;
    return StudioStoryStage::script;
}

QString StudioStoryWorkspacePageState::stageKey(StudioStoryStage stage)
{
    switch (stage) {
    case StudioStoryStage::script:
        return u"script"_s;
    case StudioStoryStage::assets:
        return u"assets"_s;
    case StudioStoryStage::storyboard:
        return u"storyboard"_s;
    case StudioStoryStage::film:
        return u"film"_s;
    }
    return u"script"_s;
}

// Sent along with the stage key when the stage changes: choosing film stores "film" with
// "timeline".
QString StudioStoryWorkspacePageState::substageKey(StudioStoryStage stage)
{
    switch (stage) {
    case StudioStoryStage::script:
        return u"input"_s;
    case StudioStoryStage::assets:
        return u"characters"_s;
    case StudioStoryStage::storyboard:
        return u"design"_s;
    case StudioStoryStage::film:
        return u"timeline"_s;
    }
    return u"input"_s;
}

// The API handler stands first so that its own message wins over the general text. Other exception
// types would pass through, so callers hand in only what they caught as an AppException.
QString StudioStoryWorkspacePageState::message(std::exception_ptr failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiRequestException &error) {
        return error.message();
    } catch (const AppException &) {
        return StudioTexts(*m_strings).storyOperationFailed();
    }
}

void StudioStoryWorkspacePageState::setBusy(bool busy)
{
    // Emitting only on a real change keeps a panel that repeats its value during a refresh from
    // setting off another refresh.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
}

void StudioStoryWorkspacePageState::setUnsavedChanges(bool unsaved)
{
    if (m_hasUnsavedChanges == unsaved)
        return;
    m_hasUnsavedChanges = unsaved;
    Q_EMIT changed();
}

void StudioStoryWorkspacePageState::setScriptSection(StudioScriptSection section)
{
    if (m_scriptSection == section)
        return;
    m_scriptSection = section;
    Q_EMIT changed();
}

QCoro::Task<> StudioStoryWorkspacePageState::reload()
{
    if (m_busy)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    // Asked before anything is touched: if the user keeps editing, the pending poll, the error and
    // the shown stage stay as they were.
    QCoro::Task<bool> asking = confirmDiscard();
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !alive)
        co_return;
    // A poll answering in the middle of the reload could overwrite its result. If the job is still
    // active, applying the loaded workspace starts polling again.
    m_pollTimer.cancel();
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        QCoro::Task<StudioProject> loading = m_service.loadProject(m_project.id);
        StudioProject project = co_await std::move(loading);
        if (!alive)
            co_return;
        m_project = std::move(project);
        // The stage saved on the server wins, so a reload can move the page to another tab.
        m_stage = stageFromKey(m_project.lastStageKey);
        QCoro::Task<> stageData = loadStageData(m_stage);
        // A failure here reaches the catch below, with the new project and stage already in place.
        co_await std::move(stageData);
    } catch (const AppException &) {
        if (alive)
            m_error = message(std::current_exception());
    }
    if (!alive)
        co_return;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> StudioStoryWorkspacePageState::loadStageData(StudioStoryStage stage)
{
    // The later stages' panel loads its own data.
    if (stage != StudioStoryStage::script)
        co_return;
    // Nothing is caught here: a failed load goes to reload() or selectStage(), which turn it into
    // the error shown.
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<StudioStoryWorkspace> loading = m_service.loadStoryWorkspace(m_project.id);
    StudioStoryWorkspace workspace = co_await std::move(loading);
    if (alive)
        applyStoryWorkspace(std::move(workspace));
}

QCoro::Task<> StudioStoryWorkspacePageState::selectStage(StudioStoryStage stage)
{
    if (stage == m_stage || m_busy)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<bool> asking = confirmDiscard();
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !alive)
        co_return;
    // The new tab is shown at once, before the service has agreed; the previous stage is kept for
    // the way back.
    const StudioStoryStage previous = m_stage;
    m_stage = stage;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    // Carried out of the handler because co_await isn't allowed inside a catch block, and the
    // recovery below has to wait for the service.
    std::exception_ptr failure;
    try {
        QCoro::Task<StudioProject> updating = m_service.updateProjectStage(
            m_project, stageKey(stage), substageKey(stage), std::nullopt);
        StudioProject project = co_await std::move(updating);
        if (!alive)
            co_return;
        m_project = std::move(project);
        QCoro::Task<> stageData = loadStageData(stage);
        co_await std::move(stageData);
    } catch (const AppException &) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Two cases, traced: if the update from script to film fails, the project read again still
    // says "script" and the page returns there. If the update to script succeeds but loading its
    // data fails, the server already holds "script" and the page stays on it.
    if (failure) {
        // Back to the stage the server holds, or to the previous one when it cannot be read.
        StudioStoryStage back = previous;
        try {
            QCoro::Task<StudioProject> loading = m_service.loadProject(m_project.id);
            StudioProject project = co_await std::move(loading);
            if (!alive)
                co_return;
            m_project = std::move(project);
            back = stageFromKey(m_project.lastStageKey);
        } catch (const AppException &) {
        }
        if (!alive)
            co_return;
        m_stage = back;
        // Reports the first failure, even when reading the project again failed too.
        m_error = message(failure);
    }
    m_loading = false;
    Q_EMIT changed();
}

void StudioStoryWorkspacePageState::applyStoryWorkspace(StudioStoryWorkspace workspace)
{
    m_project = workspace.project;
    // The form is filled from the first workspace only, so later reloads and polls don't overwrite
    // what it holds by then.
    if (!m_inputFilled) {
        m_inputFilled = true;
        fillForm(workspace);
    }
    // Scenes take precedence over a suggested candidate; with neither, the section stays as it
    // was.
    if (!workspace.scenes.isEmpty())
        m_scriptSection = StudioScriptSection::scenes;
    else if (workspace.suggestedCandidate())
        m_scriptSection = StudioScriptSection::plan;
    // Read before the workspace is moved into the member on the next line.
    const std::optional<StudioStoryGenerationJob> active = workspace.activeJob();
    m_workspace = std::move(workspace);
    if (active)
        schedulePoll(active->id);
    Q_EMIT changed();
}

// Leaves the loading flag alone, so the stage stays visible meanwhile; on failure the old
// workspace is kept and the error appears beside it.
QCoro::Task<> StudioStoryWorkspacePageState::loadStoryWithoutSpinner()
{
    const TaskOwner::Guard alive = m_tasks.guard();
    try {
        QCoro::Task<StudioStoryWorkspace> loading = m_service.loadStoryWorkspace(m_project.id);
        StudioStoryWorkspace workspace = co_await std::move(loading);
        if (alive)
            applyStoryWorkspace(std::move(workspace));
    } catch (const AppException &) {
        if (alive) {
            m_error = message(std::current_exception());
            Q_EMIT changed();
        }
    }
}

// The id is held by value because the callback runs long after the caller has returned. pollJob()
// comes back here to arm the next wait.
void StudioStoryWorkspacePageState::schedulePoll(QString jobId)
{
    // Assigning the new timer cancels the pending one.
    m_pollTimer = m_clock.startTimer(
        kPollDelay, [this, jobId] { runDetached(pollJob(jobId), u"studio story poll"_s); });
}

// An active job is asked about again later, a succeeded one brings in the new workspace, and any
// other status counts as failed.
QCoro::Task<> StudioStoryWorkspacePageState::pollJob(QString jobId)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    try {
        QCoro::Task<StudioStoryGenerationJob> loading =
            m_service.loadStoryGenerationJob(jobId, m_project.id);
        const StudioStoryGenerationJob job = co_await std::move(loading);
        if (!alive)
            co_return;
        if (job.isActive()) {
            schedulePoll(jobId);
            co_return;
        }
        if (job.status == u"succeeded") {
            // If this load fails, the catch below schedules another poll, which finds the job
            // succeeded again and repeats the load.
            QCoro::Task<StudioStoryWorkspace> story = m_service.loadStoryWorkspace(m_project.id);
            StudioStoryWorkspace workspace = co_await std::move(story);
            if (!alive)
                co_return;
            m_busy = false;
            m_error.reset();
            applyStoryWorkspace(std::move(workspace));
            // Set after applying, which would pick the scenes section if the story already has
            // scenes; a finished generation is to show its plan.
            m_scriptSection = StudioScriptSection::plan;
            Q_EMIT changed();
            co_return;
        }
        m_busy = false;
        m_error = job.errorMessage.value_or(StudioTexts(*m_strings).storyGenerationFailed());
        Q_EMIT changed();
    } catch (const AppException &) {
        // Retried quietly: the job goes on on the server.
        if (alive)
            schedulePoll(jobId);
    }
}

// True means the caller may go on. Without unsaved changes it answers at once; without a dialog to
// ask with it answers false, so nothing is dropped unasked.
QCoro::Task<bool> StudioStoryWorkspacePageState::confirmDiscard()
{
    if (!m_hasUnsavedChanges)
        co_return true;
    if (!m_dialogs.confirmDiscard)
        co_return false;
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<bool> asking = m_dialogs.confirmDiscard();
    const bool discard = co_await std::move(asking);
    if (!discard || !alive)
        co_return false;
    // Cleared here so that the step that follows doesn't ask a second time.
    m_hasUnsavedChanges = false;
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<> StudioStoryWorkspacePageState::confirmLeave()
{
    if (m_busy)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    QCoro::Task<bool> asking = confirmDiscard();
    const bool confirmed = co_await std::move(asking);
    if (confirmed && alive && m_dialogs.close)
        m_dialogs.close();
}

// Takes a snapshot for a content report. Before a workspace is loaded the lists are simply empty,
// so the report keeps the same keys either way.
ContentReportTarget StudioStoryWorkspacePageState::reportTarget() const
{
    Json heads = Json::object();
    Json candidates = Json::array();
    Json scenes = Json::array();
    Json assets = Json::array();
    if (m_workspace) {
        for (const StudioStoryWorkspace::Head &head : m_workspace->heads)
            heads[head.first.toStdString()] = head.second.content;
        for (const StudioStoryCandidate &candidate : m_workspace->candidates)
            candidates.push_back(Json{{"id", candidate.id}, {"content", candidate.content}});
        for (const StudioScriptScene &scene : m_workspace->scenes) {
            scenes.push_back(Json{{"id", scene.id},
                                  {"title", scene.title},
                                  {"summary", scene.summary},
                                  {"action", scene.actionText}});
        }
        for (const StudioStoryAsset &asset : m_workspace->assets)
            assets.push_back(
                Json{{"id", asset.id}, {"name", asset.name}, {"definition", asset.definition}});
    }
    Json content = Json::object();
    content["stage"] = stageKey(m_stage);
    content["heads"] = std::move(heads);
    content["candidates"] = std::move(candidates);
    content["scenes"] = std::move(scenes);
    content["assets"] = std::move(assets);
    // This state holds no film, storyboard or production data, so those keys are present but null.
    content["film"] = Json{{"timeline", nullptr}, {"renders", nullptr}};
    content["storyboard"] = nullptr;
    content["production"] = nullptr;
    ContentReportTarget target;
    target.surface = u"studio_script"_s;
    target.reference = m_project.id;
    // The storage keys are worked out from the content before it is moved into the target; the
    // other way round they would be read from an emptied value.
    target.storageKeys = contentReportStorageKeys(content);
    target.content = std::move(content);
    return target;
}
