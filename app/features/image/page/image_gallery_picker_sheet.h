#pragma once

#include "features/image/image_artifact.h"

#include "core/task_owner.h"
#include "platform/scope_follower.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class CircularProgressIndicator;
class DelegateImageLoader;
class ImageArtifactListModel;
class ImagePickerTileDelegate;
class ImageService;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;

// The media gallery to choose a reference from: a grid of square thumbnails over its own copy
// of the page's gallery, and "Load more" while the service has more. Pages it loads stay in
// the sheet. A chosen tile closes the sheet with its image.
class ImageGalleryPickerSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxTile = 210;
    static constexpr qreal kHeightShare = 0.82;
    static constexpr int kLayoutBatch = 120;

    ImageGalleryPickerSheet(ImageService &images,
                            QList<ImageStudio::ImageArtifact> artifacts,
                            std::optional<QString> cursor,
                            bool hasMore,
                            QWidget *parent = nullptr);
    ~ImageGalleryPickerSheet() override;

    // Opens the sheet as an application modal over context; the chosen image, or none.
    static QCoro::Task<std::optional<ImageStudio::ImageArtifact>>
    choose(QWidget *context,
           ImageService &images,
           QList<ImageStudio::ImageArtifact> artifacts,
           std::optional<QString> cursor,
           bool hasMore);

    ImageArtifactListModel *model() const { return m_model; }
    QListView *grid() const { return m_grid; }
    DelegateImageLoader *imageLoader() const { return m_loader; }
    const std::optional<QString> &cursor() const { return m_cursor; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_loading; }

    // The next page, merged by storage key; a failure changes nothing and says nothing.
    QCoro::Task<> loadMore();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshTexts();
    void refresh();
    void layoutTiles();
    void choose(const QModelIndex &index);

    ImageService &m_images;
    std::optional<QString> m_cursor;
    bool m_hasMore = false;
    bool m_loading = false;
    ImageArtifactListModel *m_model = nullptr;
    DelegateImageLoader *m_loader = nullptr;
    ImagePickerTileDelegate *m_delegate = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QListView *m_grid = nullptr;
    QPushButton *m_loadMore = nullptr;
    CircularProgressIndicator *m_loadingIndicator = nullptr;
    TaskOwner m_tasks;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
