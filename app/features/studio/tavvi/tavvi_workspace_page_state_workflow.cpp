/*
 * Derives the state of an episode's production from its job list and sends the user's commands for
 * it. No workflow record is kept here: workflowJobs picks the jobs, and the pause, the review stop
 * and the progress line are worked out from them on every call. A command checks its
 * preconditions, asks where needed and sends through guard; the returned jobs pass through
 * mergeJobs, then syncSelection, then changed(). The page may be gone after a co_await, so a
 * TaskOwner guard is taken beforehand and alive is tested before a member is touched again.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_story_recovery.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include <QSet>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// Step-by-step production as the job list shows it, its commands, the commands of single jobs
// and the recovery of a script analysis.

namespace {

template <typename Test> bool anyJob(const QList<TavviJob> &jobs, Test test)
{
    return std::any_of(jobs.cbegin(), jobs.cend(), test);
}

bool pausedAt(const TavviJob &job, QStringView stage)
{
    return job.status == u"paused" && job.reviewStage == stage;
}

} // namespace

// Puts the returned jobs first, in their order, and keeps earlier jobs whose id was not returned.
// With A, B, C held and B', D returned, the list becomes B', D, A, C. An empty answer leaves the
// list as it was, so a partial answer never removes a job.
void TavviWorkspacePageState::mergeJobs(const QList<TavviJob> &returned)
{
    QSet<QString> ids;
    for (const TavviJob &job : returned)
        ids.insert(job.id);
    QList<TavviJob> jobs = returned;
    for (const TavviJob &earlier : std::as_const(m_jobs)) {
        if (!ids.contains(earlier.id))
            jobs.append(earlier);
    }
    m_jobs = std::move(jobs);
}

// Awaits a command already built by the caller and takes over its jobs. An answer for a page that
// is gone or no longer current is dropped; alive is tested first because current() reads this
// object. A failure of the command leaves through the co_await to the caller's guard, before the
// list is touched.
QCoro::Task<> TavviWorkspacePageState::takeReturnedJobs(QCoro::Task<QList<TavviJob>> sending)
{
    const TaskOwner::Guard alive = m_tasks.guard();
    const QList<TavviJob> returned = co_await std::move(sending);
    if (!alive || !current())
        co_return;
    mergeJobs(returned);
    syncSelection();
    Q_EMIT changed();
}

// The workflow is the one of the first episode job that has a workflowId, so the order of
// episodeJobs() decides between several. Jobs without an id never match, and without such a job
// the result is empty.
QList<TavviJob> TavviWorkspacePageState::workflowJobs() const
{
    const QList<TavviJob> episode = episodeJobs();
    const auto first = std::find_if(episode.cbegin(), episode.cend(), [](const TavviJob &job) {
        return job.workflowId.has_value();
    });
    QList<TavviJob> result;
    if (first == episode.cend())
        return result;
    for (const TavviJob &job : episode) {
        if (job.workflowId == first->workflowId)
            result.append(job);
    }
    return result;
}

// The service takes a workflow command by job id, so the first job still polling or paused stands
// for the whole workflow. Without one there is nothing to control.
std::optional<TavviJob> TavviWorkspacePageState::workflowControlJob() const
{
    for (const TavviJob &job : workflowJobs()) {
        if (job.polling() || job.status == u"paused")
            return job;
    }
    return std::nullopt;
}

// The workflowPaused flag on one job outweighs jobs that still poll. Without the flag, one polling
// job means the workflow runs, even beside a paused one.
bool TavviWorkspacePageState::workflowPaused() const
{
    const QList<TavviJob> workflow = workflowJobs();
    if (anyJob(workflow, [](const TavviJob &job) { return job.workflowPaused; }))
        return true;
    if (anyJob(workflow, [](const TavviJob &job) { return job.polling(); }))
        return false;
    // A review stop ends up here: nothing polls, no flag is set and a job is paused. That makes
    // controlWorkflow send "resume" for it.
    return anyJob(workflow, [](const TavviJob &job) { return job.status == u"paused"; });
}

// A review is due only once nothing polls and the workflow was not paused as a whole. If jobs wait
// at both stages, images come first.
std::optional<QString> TavviWorkspacePageState::workflowReviewStage() const
{
    const QList<TavviJob> workflow = workflowJobs();
    if (anyJob(workflow, [](const TavviJob &job) { return job.polling() || job.workflowPaused; }))
        return std::nullopt;
    for (const QString &stage : {u"images"_s, u"videos"_s}) {
        if (anyJob(workflow, [&stage](const TavviJob &job) { return pausedAt(job, stage); }))
            return stage;
    }
    return std::nullopt;
}

// The tests run from the most to the least urgent and the first match wins, so a failed job hides
// a finished export, and a review stop is named before a plain pause. No workflow gives no line.
std::optional<QString> TavviWorkspacePageState::workflowProgress() const
{
    const QList<TavviJob> workflow = workflowJobs();
    if (workflow.isEmpty())
        return std::nullopt;
    const TavviStrings texts(*m_strings);
    const auto any = [&workflow](auto test) {
        return anyJob(workflow, test);
    };
    if (any([](const TavviJob &job) { return job.status == u"needs_reconciliation"; }))
        return texts.progressUncertain();
    if (any([](const TavviJob &job) { return job.status == u"failed"; })) {
        if (any([](const TavviJob &job) { return job.error == u"workflow_cancelled"; }))
            return texts.progressEnded();
        return texts.progressStopped();
    }
    if (any([](const TavviJob &job) {
            return job.kind == u"export" && job.succeeded() &&
                   tavviAt(job.result, "intermediate") != true;
        }))
        return texts.progressComplete();
    const std::optional<QString> stage = workflowReviewStage();
    if (stage == u"images")
        return texts.progressImagesReview();
    if (stage == u"videos")
        return texts.progressVideosReview();
    if (workflowPaused()) {
        if (any([](const TavviJob &job) {
                return job.status == u"submitting" || job.status == u"running";
            }))
            return texts.progressPausedRunning();
        return texts.progressPaused();
    }
    // The step is the first kind, in production order, with an unfinished job; a kind without jobs
    // is passed over. With the story and two of four images done, it is "image", 3 of 5. If every
    // job succeeded but the export is only intermediate, it stays "story".
    QString step = u"story"_s;
    for (const QString &kind : {u"story"_s, u"image"_s, u"video"_s, u"export"_s}) {
        if (any([&kind](const TavviJob &job) { return job.kind == kind && !job.succeeded(); })) {
            step = kind;
            break;
        }
    }
    const auto done = std::count_if(
        workflow.cbegin(), workflow.cend(), [](const TavviJob &job) { return job.succeeded(); });
    return texts.progressStep(texts.tavviKind(step), qint64(done), qint64(workflow.size()));
}

// Referenced jobs are looked up in m_jobs, not in the workflow, because a reference may point to a
// job outside it.
bool TavviWorkspacePageState::workflowMediaHidden(const QList<TavviJob> &workflow) const
{
    QSet<QString> references;
    for (const TavviJob &job : workflow) {
        for (const QString &id : job.referenceJobIds)
            references.insert(id);
    }
    const auto hidden = [this](const TavviJob &job) {
        return isHidden(job);
    };
    return anyJob(workflow, hidden) || anyJob(m_jobs, [&](const TavviJob &job) {
               return references.contains(job.id) && hidden(job);
           });
}

// Cancelling asks first, approving a review stop asks with the text of its stage, and plain pause
// or resume is sent without a question. The state is checked again after the questions, since it
// can change while a dialog is open.
QCoro::Task<> TavviWorkspacePageState::controlWorkflow(bool cancel)
{
    const std::optional<TavviJob> control = workflowControlJob();
    if (!control || m_busy || m_loading || m_session.readOnly || !validScope())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    const TavviStrings texts(*m_strings);
    if (cancel) {
        QCoro::Task<bool> question = confirm(texts.endProductionTitle(), texts.endProductionBody());
        const bool confirmed = co_await std::move(question);
        if (!alive || !confirmed)
            co_return;
    }
    if (!m_shown)
        co_return;
    const std::optional<QString> stage = workflowReviewStage();
    if (!cancel && stage) {
        // Media that is hidden cannot be approved.
        if (workflowMediaHidden(workflowJobs())) {
            m_ui.showError(texts.reportedHidden());
            co_return;
        }
        const QString body =
            stage == u"images" ? texts.approveImagesBody() : texts.approveVideosBody();
        QCoro::Task<bool> question = confirm(texts.approveTitle(), body);
        const bool confirmed = co_await std::move(question);
        if (!alive || !confirmed)
            co_return;
    }
    if (!current() || reportsLoading())
        co_return;
    // A review stop holds its jobs paused, so approving it resumes them.
    const QString action = cancel ? u"cancel"_s : workflowPaused() ? u"resume"_s : u"pause"_s;
    const QString jobId = control->id;
    QCoro::Task<> running = guard([this, jobId, action] {
        return takeReturnedJobs(
            m_service.controlWorkflow(m_session.orgId, m_project.id, jobId, action));
    });
    co_await std::move(running);
}

// Each of the three known actions has its own question; any other action ends here without asking
// or sending.
QCoro::Task<> TavviWorkspacePageState::controlJob(TavviJob job, QString action)
{
    if (m_busy || m_loading || m_session.readOnly || !validScope())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    const TavviStrings texts(*m_strings);
    QString title;
    QString body;
    if (action == u"cancel-queued") {
        title = texts.cancelQueuedTitle();
        body = texts.cancelQueuedBody();
    } else if (action == u"close-uncertain") {
        title = texts.closeUncertainTitle();
        body = texts.closeUncertainBody();
    } else if (action == u"retry-subtitles") {
        title = texts.retrySubtitlesTitle();
        body = texts.retrySubtitlesBody();
    } else {
        co_return;
    }
    QCoro::Task<bool> question = confirm(std::move(title), std::move(body));
    const bool confirmed = co_await std::move(question);
    if (!alive || !confirmed || !current())
        co_return;
    const QString jobId = job.id;
    QCoro::Task<> running = guard([this, jobId, action] {
        return takeReturnedJobs(m_service.controlJob(m_session.orgId, m_project.id, jobId, action));
    });
    co_await std::move(running);
    // Also after a failed command, which the guard has reported.
    if (alive && current()) {
        QCoro::Task<> refreshing = refresh();
        co_await std::move(refreshing);
    }
}

// Asks the service to recover the script analysis of a job. If the answer is unusable, the user
// may close it, which repeats the call with true as its last argument, and that second answer
// replaces the first.
QCoro::Task<> TavviWorkspacePageState::recoverStory(TavviJob job)
{
    if (m_busy || m_loading || m_session.readOnly || !validScope())
        co_return;
    const TavviStrings texts(*m_strings);
    const QString jobId = job.id;
    // This lambda is itself a coroutine and reads texts and jobId from its closure after awaits,
    // so the closure has to live until the task ends.
    QCoro::Task<> running = guard([this, texts, jobId]() -> QCoro::Task<> {
        const TaskOwner::Guard alive = m_tasks.guard();
        // Copied once, so that every call of the recovery names the same organization and project.
        const QString orgId = m_session.orgId;
        const QString projectId = m_project.id;
        QCoro::Task<TavviStoryRecovery> first = m_service.recoverStory(orgId, projectId, jobId);
        TavviStoryRecovery recovery = co_await std::move(first);
        if (!alive || !current())
            co_return;
        if (recovery.unusable) {
            QCoro::Task<bool> question = confirm(
                texts.recoverCloseTitle(), texts.recoverCloseBody(), texts.recoverCloseConfirm());
            const bool confirmed = co_await std::move(question);
            if (!alive || !confirmed || !current())
                co_return;
            QCoro::Task<TavviStoryRecovery> closing =
                m_service.recoverStory(orgId, projectId, jobId, true);
            recovery = co_await std::move(closing);
            if (!alive || !current())
                co_return;
        }
        const bool restored = recovery.job.succeeded();
        std::optional<TavviProject> project;
        if (restored) {
            QCoro::Task<TavviProject> loading = m_service.project(orgId, projectId);
            project = co_await std::move(loading);
            if (!alive || !current())
                co_return;
        }
        // Unsaved edits stay, and the project loaded under them is dropped whole, so that the
        // next save meets the version conflict and merges.
        if (project && documentDirty())
            project.reset();
        // Read before the project is moved into replaceProject. If no project is taken over, the
        // navigation keeps its stage and revision.
        const int stage = project ? project->stage() : m_navigation.stage;
        mergeJobs({recovery.job});
        if (project) {
            replaceProject(std::move(*project));
            m_navigation.stage = stage;
            ++m_navigation.revision;
        }
        syncSelection();
        Q_EMIT changed();
        m_ui.showInfo(restored ? texts.recoverRestored() : texts.recoverClosed());
    });
    co_await std::move(running);
}
