/*
 * Decides what the page may do at the moment, in several widths. blocked() tests the jobs of the
 * current episode, sharedBlocked() widens that to the jobs of every episode, and canAuthor() adds
 * current() to the wider lock. The text helpers build report targets from the same session and
 * project.
 */
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/tavvi/tavvi_content_reporting.h"

#include "core/reporting/reported_content_controller.h"

#include <algorithm>

bool TavviWorkspacePageState::blocked() const
{
    if (m_reporting || m_busy || m_loading || reportsLoading() || m_session.readOnly ||
        m_scopeChanged)
        return true;
    // Any production version of the episode locks it.
    const qint64 episode = episodeNumber();
    // With episode 2 open, a blocking job of episode 3 leaves this false, while sharedBlocked()
    // turns true.
    return std::any_of(m_jobs.cbegin(), m_jobs.cend(), [episode](const TavviJob &job) {
        return job.episodeNumber == episode && job.blocksEditing();
    });
}

bool TavviWorkspacePageState::sharedBlocked() const
{
    return blocked() || std::any_of(m_jobs.cbegin(), m_jobs.cend(), [](const TavviJob &job) {
               return job.blocksEditing();
           });
}

bool TavviWorkspacePageState::navigationBlocked() const
{
    // Read-only sessions and production jobs are left out on purpose of this test, so they stop
    // editing but not moving around.
    return m_busy || m_loading || reportsLoading() || m_scopeChanged;
}

bool TavviWorkspacePageState::canAuthor() const
{
    return current() && !sharedBlocked();
}

ContentReportTarget TavviWorkspacePageState::textTarget(
    const QString &kind, const Json &value, const std::optional<QString> &sourceJobId) const
{
    return tavviTextReportTarget(
        m_session.orgId, m_project.id, kind, value, m_project.version, sourceJobId);
}

bool TavviWorkspacePageState::textHidden(const QString &kind,
                                         const Json &value,
                                         const std::optional<QString> &sourceJobId) const
{
    // Without a controller nothing counts as reported; until its list loads, everything does.
    return m_reports && m_reports->isHidden(textTarget(kind, value, sourceJobId).visibilityKeys());
}
