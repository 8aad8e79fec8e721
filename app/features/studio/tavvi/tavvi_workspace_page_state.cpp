/*
 * Holds the draft, jobs and media choices of one workspace and tells the page through changed()
 * when to redraw. A refresh fetches the jobs, then the project and session if needed, and
 * applyRefresh() puts them in place together; while a job is still polling, a timer starts the
 * next refresh. Operations run one at a time through guard(), whose m_busy flag also keeps
 * refreshes from starting. The object may be destroyed during a co_await, so coroutines test their
 * task guard before they touch members again.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"
#include "features/studio/tavvi/tavvi_content_reporting.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_texts.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"

#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Comparing a job with the set taken from the previous list shows whether it has succeeded since.
QSet<QString> succeededIds(const QList<TavviJob> &jobs)
{
    QSet<QString> ids;
    for (const TavviJob &job : jobs) {
        if (job.succeeded())
            ids.insert(job.id);
    }
    return ids;
}

} // namespace

// What one refresh fetched.
struct TavviWorkspacePageState::Fetched
{
    QList<TavviJob> jobs;
    // Empty, like the session, when the refresh needed only the job list.
    std::optional<TavviProject> project;
    std::optional<TavviSession> session;
    // The value of m_projectReplacements when the fetch began. If the counter has moved since, a
    // project was put in place meanwhile and the fetched one is not used.
    quint64 replacementsAtStart = 0;
};

// Fills the members and connects the signals, but fetches nothing; that waits for start().
TavviWorkspacePageState::TavviWorkspacePageState(TavviProject project,
                                                 TavviSession session,
                                                 Dependencies dependencies,
                                                 QObject *parent)
    : QObject(parent)
    , m_service(dependencies.service)
    , m_reports(dependencies.reports)
    , m_lifecycle(dependencies.lifecycle)
    , m_clock(dependencies.clock)
    , m_ui(dependencies.ui)
    , m_strings(&dependencies.strings)
    , m_project(std::move(project))
    , m_session(std::move(session))
    , m_scope(dependencies.auth)
{
    m_draft = tavviRestoreShotDrafts(m_project.draft());
    m_navigation.stage = m_project.stage();
    m_navigation.desktopSection = TavviDesktopSection::episodes;
    restoreCreationSettings();
    setModels();
    connect(&m_scope, &TavviScopeWatch::changed, this, [this] { authChanged(); });
    connect(&m_lifecycle, &AppLifecycle::stateChanged, this, [this](AppLifecycle::State state) {
        lifecycleChanged(state);
    });
    // m_reports already holds this pointer. The call is there for the connection it makes, and its
    // disconnect finds nothing to undo.
    followReports(dependencies.reports);
}

TavviWorkspacePageState::~TavviWorkspacePageState()
{
    m_pollTimer.cancel();
}

void TavviWorkspacePageState::start()
{
    syncSelection();
    // The initial flag has the project and session fetched even if no job is new, and lets the
    // fetched project replace a draft with unsaved edits.
    runDetached(refresh({.initial = true}), u"tavvi workspace start"_s);
}

void TavviWorkspacePageState::close()
{
    // With this cleared, a scope change no longer empties the state, and a leave or manual refresh
    // waiting for its answer stops there.
    m_shown = false;
    m_pollTimer.cancel();
}

void TavviWorkspacePageState::setStrings(const AppStrings &strings)
{
    // Only the address is kept, so the strings must stay alive until another call replaces them.
    m_strings = &strings;
    syncSelection();
    Q_EMIT changed();
}

void TavviWorkspacePageState::setReports(ReportedContentController *reports)
{
    followReports(reports);
    syncSelection();
    Q_EMIT changed();
}

// Drops the old connection first, so that at most one is in place and a replaced controller cannot
// trigger updates. Null is allowed and means that nothing counts as reported.
void TavviWorkspacePageState::followReports(ReportedContentController *reports)
{
    if (m_reports)
        disconnect(m_reports, nullptr, this, nullptr);
    m_reports = reports;
    if (m_reports) {
        connect(m_reports, &ReportedContentController::changed, this, [this] {
            syncSelection();
            Q_EMIT changed();
        });
    }
}

void TavviWorkspacePageState::replaceDraft(Json draft)
{
    m_draft = std::move(draft);
    // The count tells code that noted it earlier that the draft has been replaced since.
    ++m_draftGeneration;
}

// Raising m_projectReplacements makes a refresh that is under way discard the project it fetched.
// applyRefresh() assigns its project directly, so its own replacement is not counted.
void TavviWorkspacePageState::replaceProject(TavviProject project)
{
    m_project = std::move(project);
    replaceDraft(tavviRestoreShotDrafts(m_project.draft()));
    ++m_projectReplacements;
}

void TavviWorkspacePageState::setReporting(bool reporting)
{
    m_reporting = reporting;
}

std::optional<qint64> TavviWorkspacePageState::shotId(const Json &shot)
{
    const Json &id = tavviAt(shot, "id");
    // The number 7 is an id, while the text "7" and the floating-point 7.0 count as none.
    if (!id.is_number_integer())
        return std::nullopt;
    return id.get<qint64>();
}

bool TavviWorkspacePageState::validScope() const
{
    // While m_scopeChanged is set the scope stays invalid, even if the watch would accept the
    // session again.
    return !m_scopeChanged && m_scope.validFor(m_session);
}

Json TavviWorkspacePageState::shots() const
{
    return tavviRows(tavviAt(m_draft, "shots"));
}

qint64 TavviWorkspacePageState::episodeNumber() const
{
    return tavviCurrentEpisode(m_draft);
}

Json TavviWorkspacePageState::episodes() const
{
    return tavviEpisodes(m_draft);
}

bool TavviWorkspacePageState::inEpisode(const TavviJob &job,
                                        qint64 episode,
                                        const QString &version) const
{
    // The number alone is not enough: jobs made for another version of the same episode are left
    // out.
    return job.episodeNumber == episode && job.episodeVersionId == version;
}

QList<TavviJob> TavviWorkspacePageState::episodeJobs() const
{
    const qint64 episode = episodeNumber();
    const QString version = tavviVersionId(m_draft);
    QList<TavviJob> result;
    for (const TavviJob &job : m_jobs) {
        if (inEpisode(job, episode, version))
            result.append(job);
    }
    return result;
}

// Returns the first job in list order that passes all tests. If the draft names a job for this
// kind and shot, only that one can be returned; when it fails a test, the result is empty and no
// other job stands in for it.
std::optional<TavviJob> TavviWorkspacePageState::shotJob(const Json &shot,
                                                         const QString &kind) const
{
    const std::optional<qint64> id = shotId(shot);
    const qint64 episode = episodeNumber();
    const QString version = tavviVersionId(m_draft);
    // The key joins kind and shot id, with "null" for a shot without an id, as in "video:null".
    const std::string key = kind.toStdString() + ':' + (id ? tavviKey(*id) : std::string("null"));
    const Json selections = tavviMediaSelections(m_draft);
    const Json &chosen = tavviAt(selections, key);
    for (const TavviJob &job : m_jobs) {
        if (!inEpisode(job, episode, version))
            continue;
        if (chosen.is_string() && chosen.get_ref<const std::string &>() != job.id.toStdString())
            continue;
        if (job.kind != kind || tavviResetHidesJob(m_draft, job) || !job.matchesShot(shot) ||
            !job.succeeded())
            continue;
        // A succeeded job is still passed over when it no longer fits the draft's context or the
        // references among the jobs.
        if (job.matchesContext(m_draft) && job.matchesReferences(m_jobs, m_draft))
            return job;
    }
    return std::nullopt;
}

// Fetches in sequence and applies only when all of it has arrived, so a failed request leaves the
// old state standing and sets m_error. A call that comes while another refresh, an operation or a
// report is under way is dropped, not queued.
QCoro::Task<> TavviWorkspacePageState::refresh(RefreshFlags flags)
{
    if (m_loading || m_busy || m_reporting || !current())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    // Copied because m_session and m_project can be replaced while the requests are suspended.
    const QString orgId = m_session.orgId;
    const QString projectId = m_project.id;
    m_loading = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        Fetched fetched;
        fetched.replacementsAtStart = m_projectReplacements;
        QCoro::Task<QList<TavviJob>> jobs = m_service.jobs(orgId, projectId);
        fetched.jobs = co_await std::move(jobs);
        if (!alive)
            co_return;
        // m_jobs still holds the previous list. If A had succeeded before and now A and B have, B
        // is new and brings on the project fetch below; with A alone, a poll costs just the job
        // request.
        const QSet<QString> before = succeededIds(m_jobs);
        bool newlySucceeded = false;
        for (const TavviJob &job : std::as_const(fetched.jobs))
            newlySucceeded = newlySucceeded || (job.succeeded() && !before.contains(job.id));
        if (current() && (flags.initial || flags.discard || newlySucceeded)) {
            QCoro::Task<TavviProject> project = m_service.project(orgId, projectId);
            fetched.project = co_await std::move(project);
            if (!alive)
                co_return;
            if (current()) {
                QCoro::Task<TavviSession> session = m_service.session(orgId);
                fetched.session = co_await std::move(session);
                if (!alive)
                    co_return;
            }
        }
        if (current())
            applyRefresh(flags, std::move(fetched));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Cleared before the scope test, because a flag left set would turn away later refreshes.
    m_loading = false;
    if (!current())
        co_return;
    if (failure)
        m_error = failure;
    Q_EMIT changed();
    // A slot connected to changed() may have destroyed this object, so the guard is tested again.
    if (alive)
        schedulePoll();
}

void TavviWorkspacePageState::applyRefresh(const RefreshFlags &flags, Fetched fetched)
{
    // Worked out again here, since m_jobs may have changed while the project and session were
    // being fetched.
    const QSet<QString> before = succeededIds(m_jobs);
    const auto newly = [&before](const TavviJob &job) {
        return job.succeeded() && !before.contains(job.id);
    };

    // Everything that may fail is worked out before anything changes.
    const bool replaced = fetched.replacementsAtStart != m_projectReplacements;
    // Unsaved edits keep the local document unless this is the first or a discarding refresh. The
    // jobs and the session are taken over either way.
    const bool takeProject =
        fetched.project && !replaced && (flags.initial || flags.discard || !documentDirty());
    Json restored;
    int stage = m_navigation.stage;
    if (takeProject) {
        restored = tavviRestoreShotDrafts(fetched.project->draft());
        const qint64 episode = tavviCurrentEpisode(restored);
        // A story job that has just finished for this episode moves the page to the fetched
        // project's stage. Otherwise the user stays where they are.
        for (const TavviJob &job : std::as_const(fetched.jobs)) {
            if (job.kind == u"story" && job.episodeNumber == episode && newly(job)) {
                stage = fetched.project->stage();
                break;
            }
        }
    }
    // Jobs are compared with the episode of the document that will be in place afterwards, which
    // is the restored one if the project is taken.
    const qint64 episode = takeProject ? tavviCurrentEpisode(restored) : episodeNumber();
    std::optional<TavviJob> finished;
    std::optional<TavviJob> subtitles;
    for (const TavviJob &job : std::as_const(fetched.jobs)) {
        // The first match in list order wins. A result without the intermediate flag counts as
        // final, because only an explicit true is excluded.
        if (!finished && job.kind == u"export" && tavviAt(job.result, "intermediate") != true &&
            job.episodeNumber == episode && newly(job))
            finished = job;
        // m_media.exportId is still the selection from before this refresh, so subtitles made for
        // other exports are ignored.
        if (!subtitles && job.kind == u"subtitles" && newly(job) && m_media.exportId &&
            job.sourceJobId == m_media.exportId)
            subtitles = job;
    }

    if (takeProject) {
        m_project = std::move(*fetched.project);
        replaceDraft(std::move(restored));
        if (flags.initial || flags.discard)
            restoreCreationSettings();
        // Field names built from the revision change with it, as the episode title's does.
        ++m_navigation.revision;
        m_navigation.stage = stage;
    }
    if (fetched.session) {
        m_session = std::move(*fetched.session);
        setModels();
    }
    // Must come before syncSelection(), which looks up exports, videos and audio in m_jobs.
    m_jobs = std::move(fetched.jobs);
    if (finished) {
        selectExport(*finished);
        // An export that carries a workflow id also takes the page to stage 4; one without leaves
        // the stage alone.
        if (finished->workflowId)
            m_navigation.stage = 4;
    }
    if (subtitles) {
        replaceCaptions(tavviRows(tavviAt(subtitles->result, "captions")));
        m_media.captionSourceId = subtitles->sourceJobId;
        ++m_navigation.revision;
    }
    // Selecting the shown export again reloads the captions from its result, which is how a
    // discarding refresh drops edited ones.
    if (flags.discard) {
        if (const std::optional<TavviJob> shown = selectedExport())
            selectExport(*shown);
    }
    syncSelection();
    m_error = nullptr;
}

// Cancels first, so that repeated calls leave no more than one timer. Nothing is started in the
// background or when no job is polling, and the refresh that a timer starts calls this again when
// it ends.
void TavviWorkspacePageState::schedulePoll()
{
    m_pollTimer.cancel();
    if (!m_foreground || !current())
        return;
    const bool polling = std::any_of(
        m_jobs.cbegin(), m_jobs.cend(), [](const TavviJob &job) { return job.polling(); });
    if (!polling)
        return;
    m_pollTimer = m_clock.startTimer(kPollInterval,
                                     [this] { runDetached(refresh(), u"tavvi workspace poll"_s); });
}

// States other than resumed stop the polling. On return the page refreshes at once instead of
// waiting out an interval, and that refresh sets the timer again.
void TavviWorkspacePageState::lifecycleChanged(AppLifecycle::State state)
{
    m_foreground = state == AppLifecycle::State::resumed;
    m_pollTimer.cancel();
    if (m_foreground && current())
        runDetached(refresh(), u"tavvi workspace resumed"_s);
}

// Empties the jobs, posters, captions and ticked shots when the session is no longer valid for the
// current scope. The timer stops even if the page is already closed, but the rest is then left
// alone.
void TavviWorkspacePageState::authChanged()
{
    if (validScope())
        return;
    m_pollTimer.cancel();
    if (!m_shown)
        return;
    // Set before changed() goes out, so that listeners already find the scope invalid.
    m_scopeChanged = true;
    m_media.posters.clear();
    m_jobs.clear();
    m_media.captions = Json::array();
    m_media.exportShots.clear();
    m_error = nullptr;
    Q_EMIT changed();
}

// Runs one operation at a time; a call made while another is running returns without starting its
// own. A failure of the operation ends up in m_error and in the error display, not with the
// caller. Only an exception from that handling is passed on.
QCoro::Task<> TavviWorkspacePageState::guard(Operation operation)
{
    if (m_busy || !current())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    m_pollTimer.cancel();
    m_busy = true;
    m_error = nullptr;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        QCoro::Task<> running = operation();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    // Whatever the failure handling throws, the flag clears and the poll comes back first.
    std::exception_ptr handlingFailure;
    // A failure that arrives after the scope has changed is not shown, as it belongs to a
    // workspace that is no longer current.
    if (failure && current()) {
        try {
            m_error = failure;
            Q_EMIT changed();
            if (alive)
                m_ui.showError(errorText(failure));
        } catch (...) {
            handlingFailure = std::current_exception();
        }
    }
    if (alive && current()) {
        m_busy = false;
        Q_EMIT changed();
        if (alive)
            schedulePoll();
    }
    if (handlingFailure)
        std::rethrow_exception(handlingFailure);
}

// The texts are taken by value because the coroutine outlives the call while the dialog is open.
// Without a confirmLabel the standard accept text is used.
QCoro::Task<bool>
TavviWorkspacePageState::confirm(QString title, QString body, std::optional<QString> confirmLabel)
{
    // Tasks are named before they are awaited: temporaries inside a co_await expression are
    // not safe with this compiler.
    const TavviWorkspaceTexts texts(*m_strings);
    QString cancel = texts.confirmCancel();
    QString accept = confirmLabel ? *confirmLabel : texts.confirmAccept();
    QCoro::Task<bool> answer =
        m_ui.confirm(std::move(title), std::move(body), std::move(cancel), std::move(accept));
    const bool confirmed = co_await std::move(answer);
    co_return confirmed;
}

// Asks only if there are unsaved changes, then refreshes with discard so that the fetched project
// replaces the draft. m_shown is tested after the question because the page can be closed while it
// is open.
QCoro::Task<> TavviWorkspacePageState::manualRefresh()
{
    if (m_busy || m_loading)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    if (dirty()) {
        const TavviWorkspaceTexts texts(*m_strings);
        QCoro::Task<bool> question = confirm(texts.refreshTitle(), texts.refreshBody());
        const bool confirmed = co_await std::move(question);
        if (!alive || !confirmed)
            co_return;
    }
    if (m_shown) {
        QCoro::Task<> discarding = refresh({.discard = true});
        co_await std::move(discarding);
    }
}

// Only announces that leaving is accepted; the listener does the rest. After a scope change there
// is no question, even with unsaved changes.
QCoro::Task<> TavviWorkspacePageState::leave()
{
    if (m_busy)
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    if (dirty() && !m_scopeChanged) {
        const TavviWorkspaceTexts texts(*m_strings);
        QCoro::Task<bool> question = confirm(texts.leaveTitle(), texts.leaveBody());
        const bool confirmed = co_await std::move(question);
        if (!alive || !confirmed)
            co_return;
    }
    if (!m_shown)
        co_return;
    // Set before both signals, so that their listeners already see it.
    m_leaving = true;
    Q_EMIT changed();
    Q_EMIT leaveAccepted();
}

QString TavviWorkspacePageState::errorText(const std::exception_ptr &failure) const
{
    return TavviStrings(*m_strings).tavviError(failure);
}

// Keeps the order of m_jobs, which syncSelection() relies on when it falls back to the first
// entry.
QList<TavviJob> TavviWorkspacePageState::exports() const
{
    const qint64 episode = episodeNumber();
    const QString version = tavviVersionId(m_draft);
    QList<TavviJob> result;
    for (const TavviJob &job : m_jobs) {
        if (inEpisode(job, episode, version) && job.kind == u"export" && job.succeeded() &&
            tavviAt(job.result, "intermediate") != true && !isHidden(job))
            result.append(job);
    }
    return result;
}

// Searches exports() and not m_jobs, so a selected job that has since been hidden or belongs to
// another episode version gives no result.
std::optional<TavviJob> TavviWorkspacePageState::selectedExport() const
{
    if (!m_media.exportId)
        return std::nullopt;
    for (const TavviJob &job : exports()) {
        if (job.id == *m_media.exportId)
            return job;
    }
    return std::nullopt;
}

// Sets the captions and their serialised form together, so that newly loaded captions match what
// is recorded as saved.
void TavviWorkspacePageState::replaceCaptions(const Json &captions)
{
    m_media.captions = captions;
    m_media.captionsSaved = toJsonBytes(m_media.captions);
}

void TavviWorkspacePageState::selectExport(const TavviJob &job)
{
    m_media.exportId = job.id;
    m_media.captionSourceId = job.id;
    // exportStageCard() puts the versions at index 0 once an export is listed, so this brings the
    // selected export into view.
    m_navigation.cardIndices.insert(u"export"_s, 0);
    m_media.reexportOpen = false;
    replaceCaptions(tavviRows(tavviAt(job.result, "captions")));
}

// A track counts only while the shots and script it was made from still equal those of the draft,
// so editing either one drops it from the list.
QList<TavviJob> TavviWorkspacePageState::audioTracks() const
{
    const qint64 episode = episodeNumber();
    const QString version = tavviVersionId(m_draft);
    const Json &shotList = tavviAt(m_draft, "shots");
    const Json &script = tavviAt(m_draft, "script");
    QList<TavviJob> result;
    for (const TavviJob &job : m_jobs) {
        if (!inEpisode(job, episode, version) || job.kind != u"audio" || !job.succeeded())
            continue;
        // A job without an input script is compared as a null value, not as empty text.
        const Json inputScript = job.inputScript ? Json(job.inputScript->toStdString()) : Json();
        if (tavviSame(job.inputShots, shotList) && tavviSame(inputScript, script) && !isHidden(job))
            result.append(job);
    }
    return result;
}

std::optional<TavviJob> TavviWorkspacePageState::audioTrack() const
{
    for (const TavviJob &job : audioTracks()) {
        if (job.id == m_media.audioTrackId)
            return job;
    }
    return std::nullopt;
}

ContentReportTarget TavviWorkspacePageState::reportTarget(const TavviJob &job) const
{
    return tavviReportTarget(m_session.orgId, m_project.id, job);
}

bool TavviWorkspacePageState::reported(const TavviJob &job) const
{
    // Without a controller nothing counts as reported; until its list loads, everything does.
    return m_reports && m_reports->isHidden(reportTarget(job).visibilityKeys());
}

bool TavviWorkspacePageState::isHidden(const TavviJob &job) const
{
    return tavviResetHidesJob(m_draft, job) || reported(job);
}

bool TavviWorkspacePageState::reportsLoading() const
{
    return m_reports && !m_reports->isLoaded();
}

// Brings the audio, shot and export choices in line with the current jobs, draft and reports. It
// sends no signal, so callers emit changed() themselves.
void TavviWorkspacePageState::syncSelection()
{
    // Until the report list has loaded, jobs count as hidden; going on would wipe choices that are
    // still good.
    if (reportsLoading())
        return;
    // The mix setting depends on the track, so both are cleared together.
    if (!audioTrack()) {
        m_media.audioTrackId.clear();
        m_media.audioMix = false;
    }
    QList<qint64> candidates;
    for (const Json &shot : shots()) {
        const std::optional<qint64> id = shotId(shot);
        if (!id)
            continue;
        const std::optional<TavviJob> video = shotJob(shot, u"video"_s);
        if (video && !tavviResetHidesJob(m_draft, *video) && !reported(*video))
            candidates.append(*id);
    }
    // Needs the former candidates beside the new ones, so m_media.exportCandidates may only be
    // overwritten afterwards.
    m_media.exportShots =
        reconcileTavviSelection(m_media.exportShots, m_media.exportCandidates, candidates);
    m_media.exportCandidates = candidates;

    const QList<TavviJob> listed = exports();
    const Json selections = tavviMediaSelections(m_draft);
    const Json &chosen = tavviAt(selections, "export:composite");
    // Starts with the first export as the fallback. With A, B and C listed and nothing selected, a
    // draft that names B gets B, and one that names none of them gets A.
    const TavviJob *preferred = listed.isEmpty() ? nullptr : &listed.constFirst();
    for (const TavviJob &job : listed) {
        // A selection that is still listed stays as it is. Going through selectExport() would
        // overwrite edited captions and close the re-export section.
        if (m_media.exportId && job.id == *m_media.exportId)
            return;
        if (chosen.is_string() && chosen.get_ref<const std::string &>() == job.id.toStdString())
            preferred = &job;
    }
    // With no export left the captions are emptied as well, and their saved form is set to match.
    if (!preferred) {
        m_media.exportId.reset();
        m_media.captionSourceId.reset();
        m_media.captions = Json::array();
        m_media.captionsSaved = QByteArrayLiteral("[]");
        return;
    }
    selectExport(*preferred);
}
