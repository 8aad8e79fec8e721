#pragma once

#include "features/video/page/video_history_sheet_state.h"

#include "core/reporting/content_report_target.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class CollapsibleHistoryHeader;
class DelegateImageLoader;
class HistoryPaginationBar;
class ChoiceChip;
class PullToRefresh;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class VideoHistoryArtifactModel;
class VideoHistoryJobModel;
class VideoHistoryListView;
class VideoMessageCard;
class VideoService;

// The video history over a VideoHistorySheetState: under pull to refresh one list of the
// error card, the media library (filter chips, three layouts, its pagination bar) and the
// generation tasks (rows, their pagination bar). Two placements: the modal "Recent videos"
// sheet, which refreshes once it has been shown and closes before it opens what was tapped,
// and the pane under the desktop's current video, which starts from the page's lists and
// follows them when the page replaces them.
class VideoHistorySheet : public QWidget
{
    Q_OBJECT

public:
    using Placement = VideoHistorySheetState::Placement;
    // The modal's share of the window's height, inside the modal's own cap.
    static constexpr qreal kHeightShare = 0.9;

    struct Inputs
    {
        VideoService &videos;
        Placement placement = Placement::modal;
        VideoStudio::VideoHistoryPage jobPage;
        VideoStudio::MediaArtifactPage artifactPage;
        std::optional<QString> currentJobId;
        VideoHistorySheetState::DeleteJob deleteJob;
        // The embedded placement's block above the sections; taken over.
        QWidget *leading = nullptr;
    };

    explicit VideoHistorySheet(Inputs inputs, QWidget *parent = nullptr);
    ~VideoHistorySheet() override;

    // Shows sheet as the application's modal over context, nine tenths of the window high
    // within the modal's cap; completes when it closes.
    static QCoro::Task<> showModal(QWidget *context, VideoHistorySheet *sheet);
    // The sheet's height in a window that high.
    static int modalHeightFor(int windowHeight);

    VideoHistorySheetState &state() const { return *m_state; }
    Placement placement() const { return m_state->placement(); }
    // The page's lists, when the page replaced them since the last call (its count of
    // replacements differs): back to page 1. Only the embedded placement follows.
    void followPages(quint64 listsGeneration,
                     const VideoStudio::VideoHistoryPage &jobs,
                     const VideoStudio::MediaArtifactPage &artifacts);
    void setCurrentJobId(const std::optional<QString> &id);

    PullToRefresh *pull() const { return m_pull; }
    QScrollArea *scrollArea() const { return m_scroll; }
    VideoHistoryListView *jobList() const { return m_jobList; }
    VideoHistoryListView *artifactList() const { return m_artifactList; }
    VideoHistoryJobModel *jobModel() const { return m_jobs; }
    VideoHistoryArtifactModel *artifactModel() const { return m_artifacts; }
    HistoryPaginationBar *jobPager() const { return m_jobPager; }
    HistoryPaginationBar *artifactPager() const { return m_artifactPager; }
    CollapsibleHistoryHeader *jobHeader() const { return m_jobHeader; }
    // Modal placement only.
    CollapsibleHistoryHeader *artifactHeader() const { return m_artifactHeader; }
    // Embedded placement only.
    QToolButton *refreshButton() const { return m_refresh; }
    DelegateImageLoader *imageLoader() const { return m_loader; }

    // The modal asks its content's hint: a fixed height is the sheet's whole hint.
    QSize sizeHint() const override;

    // What a tap or a painted button does.
    void openJob(int row);
    void openArtifact(int row);
    void runJobAction(int row, const QString &action);
    void runArtifactAction(int row, const QString &action);

Q_SIGNALS:
    void jobOpened(const VideoStudio::VideoGenerationJob &job);
    void imageArtifactOpened(const VideoStudio::VideoArtifact &artifact);
    void videoArtifactOpened(const VideoStudio::VideoArtifact &artifact);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildModalHeader();
    QWidget *buildLibrarySection();
    QWidget *buildJobSection();
    void refresh();
    void refreshTexts();
    void closeModal();
    // Thumbnails through the image cache in scope, once there is one.
    void followImageCache();
    void report(ContentReportTarget target);
    QCoro::Task<> chooseJobAction(VideoStudio::VideoGenerationJob job);

    std::unique_ptr<VideoHistorySheetState> m_state;
    std::optional<QString> m_currentJobId;
    std::optional<quint64> m_followedGeneration;
    bool m_firstShown = false;
    bool m_reporting = false;

    QPointer<QWidget> m_leading;
    QLabel *m_titleIcon = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
    VideoMessageCard *m_error = nullptr;

    CollapsibleHistoryHeader *m_artifactHeader = nullptr;
    QLabel *m_libraryTitle = nullptr;
    QToolButton *m_refresh = nullptr;
    QWidget *m_libraryBody = nullptr;
    QList<ChoiceChip *> m_sourceChips;
    QList<ChoiceChip *> m_layoutButtons;
    VideoHistoryArtifactModel *m_artifacts = nullptr;
    VideoHistoryListView *m_artifactList = nullptr;
    QLabel *m_artifactEmpty = nullptr;
    HistoryPaginationBar *m_artifactPager = nullptr;

    CollapsibleHistoryHeader *m_jobHeader = nullptr;
    QWidget *m_jobBody = nullptr;
    VideoHistoryJobModel *m_jobs = nullptr;
    VideoHistoryListView *m_jobList = nullptr;
    QLabel *m_jobEmpty = nullptr;
    HistoryPaginationBar *m_jobPager = nullptr;

    DelegateImageLoader *m_loader = nullptr;
    QMetaObject::Connection m_reportsConnection;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
