#pragma once

#include "features/video/media_artifact_page.h"
#include "features/video/video_generation_job.h"
#include "features/video/video_history_page.h"

#include "core/task_owner.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

class AppStrings;
class ReportedContentController;
class VideoService;

// The state of the video history: the job and library pages visited, the page shown of each,
// the sections' flags, the library's filter and layout, and the loads that refresh and page
// them. Every replacement of the lists counts a generation; a load begun under an older one
// is dropped. A headless QObject: the view renders it and forwards the user's actions.
class VideoHistorySheetState : public QObject
{
    Q_OBJECT

public:
    enum class Placement { modal, embedded };
    // Confirms and deletes a job: true when it was deleted.
    using DeleteJob = std::function<QCoro::Task<bool>(VideoStudio::VideoGenerationJob job)>;
    // Whether content is hidden as reported; null counts nothing as hidden.
    using ReportedController = std::function<ReportedContentController *()>;

    VideoHistorySheetState(VideoService &videos,
                           Placement placement,
                           VideoStudio::VideoHistoryPage jobPage,
                           VideoStudio::MediaArtifactPage artifactPage,
                           QObject *parent = nullptr);
    ~VideoHistorySheetState() override;

    void setStrings(const AppStrings &strings) { m_strings = &strings; }
    void setDeleteJob(DeleteJob deleteJob) { m_deleteJob = std::move(deleteJob); }
    void setReportedController(ReportedController controller)
    {
        m_reportedController = std::move(controller);
    }

    Placement placement() const { return m_placement; }
    // Videos, and in the embedded placement images too.
    VideoStudio::MediaArtifactPage
    galleryArtifacts(const VideoStudio::MediaArtifactPage &page) const;
    void setPages(const VideoStudio::VideoHistoryPage &jobs,
                  const VideoStudio::MediaArtifactPage &artifacts);
    // Both first pages, after the hidden list; both or neither are applied.
    QCoro::Task<> refresh();
    QCoro::Task<> nextJobPage();
    QCoro::Task<> nextArtifactPage();
    void previousJobPage();
    void previousArtifactPage();
    // Asks the page to delete; a deleted job leaves the page it is on.
    QCoro::Task<> deleteJob(VideoStudio::VideoGenerationJob job);
    // "2024-03-05 09:07" in local time; empty for none.
    static QString formatDate(const std::optional<QDateTime> &time);
    // The server's message, else the generic failure.
    QString historyError(const std::exception_ptr &failure) const;

    const VideoStudio::VideoHistoryPage &jobPage() const { return m_jobPages.at(m_jobPageIndex); }
    const VideoStudio::MediaArtifactPage &artifactPage() const
    {
        return m_artifactPages.at(m_artifactPageIndex);
    }
    // The page's entries that are not reported, and for the library that pass the filter.
    QList<VideoStudio::VideoGenerationJob>
    visibleJobs(const std::function<bool(const VideoStudio::VideoGenerationJob &)> &hidden) const;
    QList<VideoStudio::VideoArtifact>
    visibleArtifacts(const std::function<bool(const VideoStudio::VideoArtifact &)> &hidden) const;
    static bool hasMore(bool hasMore, const std::optional<QString> &cursor)
    {
        return hasMore && cursor.has_value();
    }

    int jobPageIndex() const { return m_jobPageIndex; }
    int artifactPageIndex() const { return m_artifactPageIndex; }
    int jobPageCount() const { return int(m_jobPages.size()); }
    int artifactPageCount() const { return int(m_artifactPages.size()); }
    bool jobsExpanded() const { return m_jobsExpanded; }
    bool artifactsExpanded() const { return m_artifactsExpanded; }
    bool loadingJobs() const { return m_loadingJobs; }
    bool loadingArtifacts() const { return m_loadingArtifacts; }
    bool refreshing() const { return m_refreshing; }
    const QString &sourceFilter() const { return m_sourceFilter; }
    const QString &artifactViewMode() const { return m_artifactViewMode; }
    quint64 pageGeneration() const { return m_pageGeneration; }
    const std::optional<QString> &errorText() const { return m_errorText; }

    void setJobsExpanded(bool expanded);
    void setArtifactsExpanded(bool expanded);
    // "all", "generated" or "uploaded".
    void setSourceFilter(const QString &filter);
    // "list", "comfortable" or "compact".
    void setArtifactViewMode(const QString &mode);

Q_SIGNALS:
    void changed();

private:
    template <typename Change> void update(Change &&change)
    {
        change();
        Q_EMIT changed();
    }
    // Shows the next page of one list, loading it at the shown page's cursor when needed.
    template <typename Page, typename Load, typename Adapt>
    QCoro::Task<> nextPage(QList<Page> &pages, int &index, bool &loading, Load load, Adapt adapt);

    VideoService &m_videos;
    Placement m_placement;
    const AppStrings *m_strings;
    DeleteJob m_deleteJob;
    ReportedController m_reportedController;
    QList<VideoStudio::VideoHistoryPage> m_jobPages;
    QList<VideoStudio::MediaArtifactPage> m_artifactPages;
    int m_jobPageIndex = 0;
    int m_artifactPageIndex = 0;
    bool m_jobsExpanded = true;
    bool m_artifactsExpanded = true;
    bool m_loadingJobs = false;
    bool m_loadingArtifacts = false;
    QString m_sourceFilter = QStringLiteral("all");
    QString m_artifactViewMode;
    bool m_refreshing = false;
    quint64 m_pageGeneration = 0;
    std::optional<QString> m_errorText;
    // Last: its guards fail before the state they protect goes.
    TaskOwner m_tasks;
};
