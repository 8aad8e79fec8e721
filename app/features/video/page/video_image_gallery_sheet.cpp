/*
 * Lets the user pick one image from a grid that grows page by page. Data runs from the gallery
 * model through a filter that drops reported images to the list view, whose delegate draws the
 * tiles; picking a tile pops the sheet with the artifact as its result. choose() wraps all of this
 * in a modal and waits for that result. The cursor, the more flag and the loading flag decide
 * together whether loadMore() may run, and refresh() mirrors them in the button and the spinner.
 * Tile size is worked out again from the viewport's width whenever that changes.
 */
#include "features/video/page/video_image_gallery_sheet.h"

#include "features/video/page/video_gallery_model.h"
#include "features/video/page/video_gallery_tile_delegate.h"
#include "features/video/page/video_glyphs.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/video_service.h"
#include "features/video/video_texts.h"

#include "core/detached_task.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/delegate_image_loader.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/navigation/app_navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// The sheet's images without the ones the user reported.
class UnreportedImages : public QSortFilterProxyModel
{
public:
    explicit UnreportedImages(QWidget *context) : QSortFilterProxyModel(context), m_context(context)
    {}

    // invalidateFilter() is protected in Qt, so this opens it to the sheet. A new report changes
    // nothing in the source model, and the proxy would otherwise keep its old answer.
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // The row counts in the source model, so the index must be made there and not in the
        // proxy.
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        const VideoArtifact artifact =
            index.data(VideoGalleryModel::ArtifactRole).value<VideoArtifact>();
        return !isContentReported(m_context, videoReportTarget(artifact.result()));
    }

private:
    // The sheet, which is also this proxy's parent; the reports are looked up from its place in
    // the widget tree.
    QWidget *m_context;
};

} // namespace

VideoImageGallerySheet::VideoImageGallerySheet(VideoService &videos,
                                               ImageFileCache *cache,
                                               QList<VideoArtifact> images,
                                               std::optional<QString> cursor,
                                               bool hasMore,
                                               QWidget *parent)
    : QWidget(parent), m_videos(videos), m_cursor(std::move(cursor)), m_hasMore(hasMore)
{
    setObjectName(u"video-image-gallery"_s);
    m_model = new VideoGalleryModel(this);
    m_model->setArtifacts(images);
    auto *shown = new UnreportedImages(this);
    shown->setSourceModel(m_model);
    m_shown = shown;
    // Without a cache there is no loader: the delegate is given null and the repaint connection
    // further down is left out.
    if (cache)
        m_loader = new DelegateImageLoader(*cache, this);
    m_delegate = new VideoGalleryTileDelegate(this);
    m_delegate->setImageLoader(m_loader);

    m_title = new QLabel(this);
    m_close = new QToolButton(this);
    m_close->setObjectName(u"video-image-gallery-close"_s);
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });

    m_grid = new QListView(this);
    m_grid->setObjectName(u"video-image-gallery-grid"_s);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setWrapping(true);
    // Holds because layoutTiles() gives all tiles one size; the view may then measure one item for
    // the rest.
    m_grid->setUniformItemSizes(true);
    // Lays out 120 items at a time and returns to the event loop in between, so a long list does
    // not block the window.
    m_grid->setLayoutMode(QListView::Batched);
    m_grid->setBatchSize(120);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setMouseTracking(true);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view does not take ownership of a delegate; the sheet owns it as its parent.
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_shown);
    // The tiles follow the viewport, whose width settles after the sheet's own.
    m_grid->viewport()->installEventFilter(this);
    connect(
        m_grid, &QListView::clicked, this, [this](const QModelIndex &index) { chooseTile(index); });
    connect(m_grid, &QListView::activated, this, [this](const QModelIndex &index) {
        chooseTile(index);
    });
    if (m_loader) {
        // Repaints only the tile whose picture arrived. The grid is the connection's context, so
        // the lambda is not called once the grid is gone.
        connect(m_loader,
                &DelegateImageLoader::imageReady,
                m_grid,
                [this](const QPersistentModelIndex &index) { m_grid->update(index); });
    }

    m_loadMore = new QPushButton(this);
    m_loadMore->setObjectName(u"video-image-gallery-load-more"_s);
    m_loadMore->setProperty("variant", u"outlined"_s);
    m_loadingIndicator = new CircularProgressIndicator(this);
    m_loadingIndicator->setStrokeWidth(2);
    m_loadingIndicator->setFixedSize(16, 16);
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        runDetached(loadMore(), u"video gallery page"_s);
    });

    auto *header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    auto *more = new QHBoxLayout;
    more->addWidget(m_loadingIndicator);
    more->addWidget(m_loadMore, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addLayout(more);
    // Also connects the report listener and sets the first state of the button and the spinner
    // through refresh().
    refreshTexts();
}

VideoImageGallerySheet::~VideoImageGallerySheet() = default;

QCoro::Task<std::optional<VideoArtifact>>
VideoImageGallerySheet::choose(QWidget *context,
                               VideoService &videos,
                               QList<VideoArtifact> images,
                               std::optional<QString> cursor,
                               bool hasMore)
{
    auto *sheet = new VideoImageGallerySheet(
        videos, ImageCacheScope::of(context), std::move(images), std::move(cursor), hasMore);
    const QWidget *window = context ? context->window() : nullptr;
    // Without a window the modal's own maximum stands in for the window's height, and the share
    // below is taken from that.
    const int available = window ? window->height() : AppModalSheet::kMaxHeight;
    // The sheet's share of the window, inside the modal's cap (its "Close" row too).
    const int height =
        std::min(int(std::lround(available * kHeightShare)), AppModalSheet::kMaxHeight - 72);
    // A window 1000 high gives 720 unless the cap is lower; one 250 high gives 180, which the
    // floor raises to 200.
    sheet->setFixedHeight(std::max(height, 200));
    AppModalOptions options;
    options.desktopConstraints = AppBoxConstraints{.minWidth = 360, .maxWidth = 720};
    QCoro::Task<std::optional<VideoArtifact>> shown =
        showAppModal<VideoArtifact>(context, sheet, std::move(options));
    co_return co_await std::move(shown);
}

void VideoImageGallerySheet::chooseTile(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The index belongs to the proxy, which passes the role on to the model, so no mapping to the
    // source is needed.
    const VideoArtifact artifact =
        index.data(VideoGalleryModel::ArtifactRole).value<VideoArtifact>();
    // The variant must hold a VideoArtifact, the type choose() asks the modal for. The close
    // button pops without a value, which choose() reports as none.
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant::fromValue(artifact));
}

QCoro::Task<> VideoImageGallerySheet::loadMore()
{
    // Only one load runs at a time: the flag is set before the first wait, so a second click
    // during it ends here.
    if (m_loading || !m_hasMore || !m_cursor)
        co_return;
    // Taken before the wait; it turns false when the sheet's task owner goes, and from then on no
    // member may be touched.
    const TaskOwner::Guard guard = m_tasks.guard();
    m_loading = true;
    refresh();
    // The service reference and the cursor copy live in the coroutine's frame, so the load does
    // not depend on the sheet's members while it waits.
    VideoService &videos = m_videos;
    const std::optional<QString> cursor = m_cursor;
    // Stays empty when the load throws, which is how the code after the wait tells failure from
    // success.
    std::optional<MediaArtifactPage> page;
    try {
        QCoro::Task<MediaArtifactPage> loading = videos.loadArtifactPage(cursor);
        page = co_await std::move(loading);
    } catch (...) {
        // Silent: the sheet keeps what it shows.
    }
    // Has to come before the flag is cleared, since even that would write to a destroyed sheet.
    if (!guard)
        co_return;
    if (page) {
        m_model->merge(page->items);
        m_cursor = page->nextCursor;
        // A page that promises more but brings no cursor ends the list, as there would be nothing
        // to ask the next page with.
        m_hasMore = page->hasMore && page->nextCursor.has_value();
    }
    // Cleared after a failure too. The cursor is then unchanged, so another click asks for the
    // same page again.
    m_loading = false;
    refresh();
}

void VideoImageGallerySheet::refreshTexts()
{
    // In a new place the nearest scope may be another one.
    disconnect(m_reportsConnection);
    // The cast holds because the constructor stores nothing but an UnreportedImages in m_shown.
    auto *shown = static_cast<UnreportedImages *>(m_shown);
    m_reportsConnection = ContentReportScope::onChanged(this, [shown] { shown->refilter(); });
    // Run at once as well, because the scope found now may hide other images than the one before.
    shown->refilter();
    const VideoTexts texts = VideoTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setText(texts.mediaGalleryTitle());
    m_title->setFont(theme.textTheme.titleLarge.font());
    const QString close = strings(this).closeLabel();
    m_close->setAccessibleName(close);
    m_close->setToolTip(close);
    m_close->setIcon(VideoGlyphs::icon(VideoGlyphs::kClose, 18, theme.scheme.onSurface));
    m_loadMore->setText(texts.loadMoreLabel());
    m_grid->setAccessibleName(texts.mediaGalleryTitle());
    refresh();
}

void VideoImageGallerySheet::refresh()
{
    m_loadMore->setVisible(m_hasMore);
    m_loadMore->setEnabled(!m_loading);
    // With nothing more to load the whole row disappears; during a load the button stays visible
    // but disabled beside the spinner.
    m_loadingIndicator->setVisible(m_hasMore && m_loading);
}

void VideoImageGallerySheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

bool VideoImageGallerySheet::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event is passed on below, so the grid still handles its own resize.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

void VideoImageGallerySheet::layoutTiles()
{
    const int gap = VideoGalleryTileDelegate::kGap;
    // One pixel is kept free so that a full row stays narrower than the viewport. At 601 the width
    // is 600, each cell gets 200 and the tile is 200 less the gap; at 603 the division rounds down
    // to the same 200.
    const int width = m_grid->viewport()->width() - 1;
    if (width <= 0)
        return;
    // Each cell carries its gap on the right, the last one too.
    const int side = std::max(40, width / kColumns - gap);
    // Stops the round trip: a new grid size lays the view out again, which can resize the viewport
    // and lead back here. The floor of 40 above keeps tiles usable in a narrow sheet but can cost
    // a column.
    if (side == m_delegate->tileSize())
        return;
    m_delegate->setTileSize(side);
    m_grid->setGridSize(QSize(side + gap, side + gap));
}
