#pragma once

#include "features/video/video_artifact.h"

#include "core/task_owner.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class CircularProgressIndicator;
class DelegateImageLoader;
class ImageFileCache;
class QLabel;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QToolButton;
class VideoGalleryModel;
class VideoGalleryTileDelegate;
class VideoService;

// The media library's images to take a product image from: three columns of square tiles
// over the sheet's own copy of the page's list (reported images left out) and "Load more"
// while there is a next cursor. A tile closes the sheet with its image.
class VideoImageGallerySheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kColumns = 3;
    static constexpr qreal kHeightShare = 0.72;

    // cache null: tiles show their fallback.
    VideoImageGallerySheet(VideoService &videos,
                           ImageFileCache *cache,
                           QList<VideoStudio::VideoArtifact> images,
                           std::optional<QString> cursor,
                           bool hasMore,
                           QWidget *parent = nullptr);
    ~VideoImageGallerySheet() override;

    // Opens the sheet as an application modal over context; the chosen image, or none.
    static QCoro::Task<std::optional<VideoStudio::VideoArtifact>>
    choose(QWidget *context,
           VideoService &videos,
           QList<VideoStudio::VideoArtifact> images,
           std::optional<QString> cursor,
           bool hasMore);

    VideoGalleryModel *model() const { return m_model; }
    // The tiles shown: the model without reported images.
    QSortFilterProxyModel *shown() const { return m_shown; }
    QListView *grid() const { return m_grid; }
    DelegateImageLoader *imageLoader() const { return m_loader; }
    QPushButton *loadMoreButton() const { return m_loadMore; }
    const std::optional<QString> &cursor() const { return m_cursor; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_loading; }

    // The next page merged by storage key; a failure changes nothing and says nothing.
    QCoro::Task<> loadMore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshTexts();
    void refresh();
    void layoutTiles();
    void chooseTile(const QModelIndex &index);

    VideoService &m_videos;
    std::optional<QString> m_cursor;
    bool m_hasMore = false;
    bool m_loading = false;
    VideoGalleryModel *m_model = nullptr;
    QSortFilterProxyModel *m_shown = nullptr;
    DelegateImageLoader *m_loader = nullptr;
    VideoGalleryTileDelegate *m_delegate = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QListView *m_grid = nullptr;
    QPushButton *m_loadMore = nullptr;
    CircularProgressIndicator *m_loadingIndicator = nullptr;
    QMetaObject::Connection m_reportsConnection;
    TaskOwner m_tasks;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
