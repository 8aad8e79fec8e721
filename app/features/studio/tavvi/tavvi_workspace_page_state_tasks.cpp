// The task history of the workspace: its filter, version switch and pages.
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "features/studio/shared/tavvi/tavvi_versions.h"

#include <QHash>

#include <algorithm>

namespace {

// Limits the page count before it is narrowed from qsizetype to int.
constexpr int kMaxTaskPages = 1000000;

} // namespace

QList<TavviJob> TavviWorkspacePageState::taskMatches() const
{
    const std::optional<qint64> episode = m_navigation.taskEpisode;
    const bool all = m_navigation.taskAllVersions;
    // The current production version of each episode, read once per episode.
    QHash<qint64, QString> versions;
    QList<TavviJob> matches;
    for (const TavviJob &job : m_jobs) {
        if (episode && job.episodeNumber != *episode)
            continue;
        // Without the switch for all versions, a job is kept only if it belongs to the current
        // version of its own episode, not of the open one.
        if (!all) {
            auto version = versions.constFind(job.episodeNumber);
            if (version == versions.cend())
                version =
                    versions.insert(job.episodeNumber, tavviVersionId(m_draft, job.episodeNumber));
            if (job.episodeVersionId != *version)
                continue;
        }
        matches.append(job);
    }
    return matches;
}

TavviWorkspacePageState::TaskPage TavviWorkspacePageState::taskPage() const
{
    const QList<TavviJob> matches = taskMatches();
    TaskPage page;
    // Rounds up: with 20 jobs per page, 41 jobs give (41 + 19) / 20 = 3 pages.
    const qsizetype pages = (matches.size() + kTaskPageSize - 1) / kTaskPageSize;
    // An empty list still has one page, which keeps the upper bound of the next clamp at 0 or
    // more.
    page.count = int(std::clamp<qsizetype>(pages, 1, kMaxTaskPages));
    // setTaskPage() stores any number as it is. The range is applied here, because the list can
    // shrink after a page was chosen.
    page.shown = std::clamp(m_navigation.taskPage, 0, page.count - 1);
    page.jobs = matches.mid(qsizetype(page.shown) * kTaskPageSize, kTaskPageSize);
    return page;
}

bool TavviWorkspacePageState::taskHidden(const TavviJob &job) const
{
    // Jobs in any other state stay visible, even if isHidden() would hold for them.
    return job.status == u"succeeded" && isHidden(job);
}

void TavviWorkspacePageState::setTaskEpisode(std::optional<qint64> episode)
{
    m_navigation.taskEpisode = episode;
    // A new filter gives a different list, so the old page number would point to unrelated jobs.
    m_navigation.taskPage = 0;
    Q_EMIT changed();
}

void TavviWorkspacePageState::setTaskAllVersions(bool all)
{
    m_navigation.taskAllVersions = all;
    m_navigation.taskPage = 0;
    Q_EMIT changed();
}

void TavviWorkspacePageState::setTaskPage(int page)
{
    m_navigation.taskPage = page;
    Q_EMIT changed();
}
