/*
 * Moves the workspace to another episode, a new episode or another version of the document. Both
 * kinds of switch check for blocks, ask where needed, prepare a document from the draft and pass
 * the resulting project to applySwitch(), which drops the state tied to the old one. The project
 * normally comes back from the service's save, but a read-only session builds it locally when it
 * changes episode. Conditions are tested again after each wait, because the page or its project
 * may have changed meanwhile.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_episode_figures.h"
#include "features/studio/tavvi/tavvi_poster_cache.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/strings/app_strings.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

QString TavviWorkspacePageState::episodeLabel(const Json &episode) const
{
    return tavviEpisodeName(TavviStrings(*m_strings), episode);
}

// An empty number goes with adding an episode. Reading another episode is allowed in a read-only
// session, adding one isn't.
QCoro::Task<> TavviWorkspacePageState::changeEpisode(std::optional<qint64> number,
                                                     EpisodeChange change)
{
    if (navigationBlocked() || (change.add && m_session.readOnly))
        co_return;
    if (!change.add && number == episodeNumber())
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    // applySwitch() empties the captions, so unsaved caption edits would be lost without this
    // question.
    if (captionDirty()) {
        const TavviStrings texts(*m_strings);
        QCoro::Task<bool> question = confirm(texts.episodeSwitchTitle(), texts.episodeSwitchBody());
        const bool confirmed = co_await std::move(question);
        if (!alive || !confirmed)
            co_return;
    }
    if (!current())
        co_return;
    QCoro::Task<> running = guard([this, number, change]() -> QCoro::Task<> {
        // This inner task has waits of its own and so takes its own guard.
        const TaskOwner::Guard alive = m_tasks.guard();
        const qint64 episode = episodeNumber();
        // A running job of this episode still works from its stored stage and version.
        const bool busy = std::any_of(m_jobs.cbegin(), m_jobs.cend(), [episode](const auto &job) {
            return job.episodeNumber == episode && job.blocksEditing();
        });
        Json document = m_draft;
        if (!busy)
            document["stage"] = m_navigation.stage;
        document = tavviPersistShotDrafts(document);
        // Captured after the stage and shot drafts are in the document and before the episode
        // changes, so the version describes the episode being left.
        if (!busy && !m_session.readOnly)
            tavviCaptureVersion(document);
        // The number is 0 when an episode is added without one; the flag tells the two cases
        // apart.
        document = tavviChangeEpisode(document, number.value_or(0), change.add);
        TavviProject saved;
        // Nothing is sent to the service here. The current id and version are put into the entry
        // so that the local project keeps its identity.
        if (m_session.readOnly) {
            Json entry = document;
            entry["id"] = m_project.id.toStdString();
            entry["version"] = m_project.version;
            saved = TavviProject::fromJson(entry);
        } else {
            QCoro::Task<TavviProject> saving =
                m_service.save(m_session.orgId, m_project, std::move(document));
            saved = co_await std::move(saving);
            if (!alive)
                co_return;
        }
        if (!current())
            co_return;
        // A stage asked for by the desktop wins over the one stored in the project. Stage and
        // draft are both read before the project is moved away below.
        const int stage = change.desktopStage ? *change.desktopStage : saved.stage();
        Json draft = tavviRestoreShotDrafts(saved.draft());
        if (change.openDesktopEditor) {
            m_navigation.desktopSection = TavviDesktopSection::editor;
            m_navigation.tasksOpen = false;
        }
        applySwitch(std::move(saved), std::move(draft), stage, true);
        Q_EMIT changed();
        // The new episode is already shown at this point, so a failure to load the jobs doesn't
        // undo the switch.
        QCoro::Task<QList<TavviJob>> reloading = m_service.jobs(m_session.orgId, m_project.id);
        QList<TavviJob> jobs = co_await std::move(reloading);
        if (!alive || !current())
            co_return;
        m_jobs = std::move(jobs);
        syncSelection();
    });
    co_await std::move(running);
}

// An empty id creates a new version; an id switches to that version, and the one already in use is
// left alone.
QCoro::Task<> TavviWorkspacePageState::changeVersion(std::optional<QString> id)
{
    if (blocked())
        co_return;
    if (id && *id == tavviVersionId(m_draft))
        co_return;
    const TaskOwner::Guard alive = m_tasks.guard();
    const TavviStrings texts(*m_strings);
    // Asked on every change of version, not only when captions are unsaved as in changeEpisode().
    QCoro::Task<bool> question =
        confirm(id ? texts.versionSwitchTitle() : texts.versionNew(), texts.versionChangeBody());
    const bool confirmed = co_await std::move(question);
    if (!alive || !confirmed || !current())
        co_return;
    QCoro::Task<> running = guard([this, id]() -> QCoro::Task<> {
        const TaskOwner::Guard alive = m_tasks.guard();
        Json document = m_draft;
        document["stage"] = m_navigation.stage;
        document = tavviPersistShotDrafts(document);
        document = id ? tavviSwitchVersion(document, *id) : tavviCreateVersion(document);
        // The capture works on the document returned by the switch or the creation, unlike
        // changeEpisode(), which captures before it changes anything.
        tavviCaptureVersion(document);
        QCoro::Task<TavviProject> saving =
            m_service.save(m_session.orgId, m_project, std::move(document));
        TavviProject saved = co_await std::move(saving);
        if (!alive || !current())
            co_return;
        const int stage = saved.stage();
        Json draft = tavviRestoreShotDrafts(saved.draft());
        applySwitch(std::move(saved), std::move(draft), stage, false);
        syncSelection();
    });
    co_await std::move(running);
}

// Runs without a wait, so no other task resumes between the new project and the cleared fields. An
// episode change also forgets the selected shot, while a version change keeps it and lets
// syncSelection() follow.
void TavviWorkspacePageState::applySwitch(TavviProject saved, Json draft, int stage, bool resetShot)
{
    m_project = std::move(saved);
    replaceDraft(std::move(draft));
    ++m_projectReplacements;
    m_navigation.stage = stage;
    ++m_navigation.revision;
    m_navigation.cardIndices.clear();
    if (resetShot)
        m_navigation.shotId.reset();
    // Transitions, export choices and captions refer to shots and jobs of the previous document,
    // so they start empty again.
    m_media.transitions.clear();
    m_media.exportShots.clear();
    m_media.exportCandidates.clear();
    m_media.exportId.reset();
    m_media.captionSourceId.reset();
    replaceCaptions(Json::array());
    m_media.speechText.clear();
    m_media.audioTrackId.clear();
    m_media.audioMix = false;
}

SharedTask<QByteArray> TavviWorkspacePageState::poster(const QString &jobId)
{
    // The ids are copied into the loader, so a later project switch can't redirect its request.
    // The service is held by reference and must outlive the loader.
    const QString orgId = m_session.orgId;
    const QString projectId = m_project.id;
    TavviService &service = m_service;
    return TavviPosterCache::lookup(
        m_media.posters, jobId, [&service, orgId, projectId](const QString &id) {
            return service.thumbnail(orgId, projectId, id);
        });
}

void TavviWorkspacePageState::fieldEdited()
{
    // The selection is brought in line first, so receivers of the signal see it already matching
    // the edit.
    syncSelection();
    Q_EMIT changed();
}
