/*
 * Shows a grid of gallery images in a modal sheet and hands back the one picked. The static
 * choose() builds the sheet from entries the caller already has, shows it and waits; a click or
 * activation in the grid pops the navigator with the entry, while the close button pops it without
 * one. Further pages come through loadMore(), which continues from the stored cursor and merges
 * the result into the model. The cursor, the "has more" flag and the loading flag together decide
 * what the button and the spinner show.
 */
#include "features/image/page/image_gallery_picker_sheet.h"

#include "features/image/image_service.h"
#include "features/image/image_texts.h"
#include "features/image/page/image_artifact_list_model.h"
#include "features/image/page/image_glyphs.h"
#include "features/image/page/image_picker_tile_delegate.h"

#include "core/detached_task.h"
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
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

ImageGalleryPickerSheet::ImageGalleryPickerSheet(ImageService &images,
                                                 QList<ImageArtifact> artifacts,
                                                 std::optional<QString> cursor,
                                                 bool hasMore,
                                                 QWidget *parent)
    : QWidget(parent), m_images(images), m_cursor(std::move(cursor)), m_hasMore(hasMore)
{
    setObjectName(u"image-gallery-picker"_s);
    m_model = new ImageArtifactListModel(this);
    m_model->setArtifacts(artifacts);
    m_loader = new DelegateImageLoader(images.imageCache(), this);
    m_delegate = new ImagePickerTileDelegate(this);
    m_delegate->setImageLoader(m_loader);

    m_title = new QLabel(this);
    m_title->setObjectName(u"image-gallery-picker-title"_s);
    m_close = new QToolButton(this);
    m_close->setObjectName(u"image-gallery-picker-close"_s);
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });

    m_grid = new QListView(this);
    m_grid->setObjectName(u"image-gallery-picker-grid"_s);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setWrapping(true);
    m_grid->setUniformItemSizes(true);
    // Laid out a batch at a time: the first screen of a large gallery shows at once.
    m_grid->setLayoutMode(QListView::Batched);
    m_grid->setBatchSize(kLayoutBatch);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setMouseTracking(true);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_model);
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex &index) { choose(index); });
    connect(
        m_grid, &QListView::activated, this, [this](const QModelIndex &index) { choose(index); });
    // The loader reports an image by persistent index, which keeps pointing at the same entry if
    // rows shift while the image loads, so only that tile is repainted.
    connect(m_loader,
            &DelegateImageLoader::imageReady,
            m_grid,
            [this](const QPersistentModelIndex &index) { m_grid->update(index); });

    m_loadMore = new QPushButton(this);
    m_loadMore->setObjectName(u"image-gallery-picker-load-more"_s);
    m_loadingIndicator = new CircularProgressIndicator(this);
    m_loadingIndicator->setStrokeWidth(2);
    m_loadingIndicator->setFixedSize(16, 16);
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        runDetached(loadMore(), u"image gallery picker page"_s);
    });

    auto *header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    auto *more = new QHBoxLayout;
    more->addStretch(1);
    more->addWidget(m_loadingIndicator);
    more->addWidget(m_loadMore);
    more->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addLayout(more);
    // Has to come after all the widgets exist, since it writes to the title, both buttons, the
    // grid and, through refresh(), the spinner.
    refreshTexts();
}

ImageGalleryPickerSheet::~ImageGalleryPickerSheet() = default;

// Completes when the modal closes; the optional is the caller's way to tell a picked entry from a
// dismissed sheet.
QCoro::Task<std::optional<ImageArtifact>>
ImageGalleryPickerSheet::choose(QWidget *context,
                                ImageService &images,
                                QList<ImageArtifact> artifacts,
                                std::optional<QString> cursor,
                                bool hasMore)
{
    auto *sheet =
        new ImageGalleryPickerSheet(images, std::move(artifacts), std::move(cursor), hasMore);
    const QWidget *window = context ? context->window() : nullptr;
    // Without a context there is no window to measure, so the modal's maximum height stands in for
    // it.
    const int available = window ? window->height() : AppModalSheet::kMaxHeight;
    // The sheet's share of the window, inside the modal's own cap (its "Close" row too).
    const int height =
        std::min(int(std::lround(available * kHeightShare)), AppModalSheet::kMaxHeight - 72);
    // The floor wins over the share: a window whose share comes to 150 still gets a sheet 200
    // high.
    sheet->setFixedHeight(std::max(height, 200));
    AppModalOptions options;
    options.desktopConstraints = AppBoxConstraints{.minWidth = 360, .maxWidth = 900};
    QCoro::Task<std::optional<ImageArtifact>> shown =
        showAppModal<ImageArtifact>(context, sheet, std::move(options));
    co_return co_await std::move(shown);
}

void ImageGalleryPickerSheet::choose(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Copied out of the model before the pop, so the result does not depend on the sheet or its
    // model staying alive.
    const ImageArtifact artifact = m_model->artifact(index.row());
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant::fromValue(artifact));
}

// Loads one further page and appends what it brings. A second call while one is running returns at
// once, so the same cursor is not requested twice.
QCoro::Task<> ImageGalleryPickerSheet::loadMore()
{
    if (m_loading || !m_hasMore)
        co_return;
    // Taken before the wait, because the sheet can be closed while the request is under way.
    const TaskOwner::Guard guard = m_tasks.guard();
    m_loading = true;
    refresh();
    ImageService &images = m_images;
    const std::optional<QString> cursor = m_cursor;
    std::optional<ImageArtifactPage> page;
    try {
        QCoro::Task<ImageArtifactPage> loading = images.loadArtifacts(cursor);
        page = co_await std::move(loading);
    } catch (...) {
        // Silent: the sheet keeps what it shows, and the button stays for another try.
    }
    // A failed guard means the sheet is gone, so no member may be touched from here on; this check
    // has to stay ahead of every use of the model or the flags.
    if (!guard)
        co_return;
    if (page) {
        m_model->merge(page->items);
        m_cursor = page->nextCursor;
        // A page that claims more but brings no cursor counts as the last one: the next request
        // would otherwise go out without a position to continue from.
        m_hasMore = page->hasMore && page->nextCursor.has_value();
    }
    // Reached after a failure as well, with cursor and "has more" unchanged, so the next press
    // asks for the same page again.
    m_loading = false;
    refresh();
}

void ImageGalleryPickerSheet::refreshTexts()
{
    const ImageTexts texts = ImageTexts::of(this);
    m_title->setText(texts.mediaGalleryTitle());
    m_title->setFont(ThemeScope::of(this).textTheme.titleLarge.font());
    m_close->setAccessibleName(texts.closeLabel());
    m_close->setToolTip(texts.closeLabel());
    // The icon is made with the theme's current colour, so it has to be made anew here when the
    // theme changes.
    m_close->setIcon(
        ImageGlyphs::icon(ImageGlyphs::kClose, 18, ThemeScope::of(this).scheme.onSurface));
    m_loadMore->setText(texts.loadMoreLabel());
    m_grid->setAccessibleName(texts.mediaGalleryTitle());
    refresh();
}

void ImageGalleryPickerSheet::refresh()
{
    // The button stays visible but disabled during a load, with the spinner beside it; both
    // disappear once the last page is in.
    m_loadMore->setVisible(m_hasMore);
    m_loadMore->setEnabled(!m_loading);
    m_loadingIndicator->setVisible(m_hasMore && m_loading);
}

void ImageGalleryPickerSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

// Fits square tiles to the grid's width by taking the fewest columns that keep a tile within
// kMaxTile.
void ImageGalleryPickerSheet::layoutTiles()
{
    const int gap = ImagePickerTileDelegate::kGap;
    const int width = m_grid->viewport()->width() - 1;
    if (width <= 0)
        return;
    // Rounding up makes tiles shrink rather than leave a wide empty margin. If the maximum were
    // 160 and the gap 8, a width of 700 would give 700 / 168 = 4.17, so 5 columns, and a side of
    // 700 / 5 - 8 = 132.
    const int columns = std::max(1, int(std::ceil(double(width) / (kMaxTile + gap))));
    const int side = std::min(kMaxTile, width / columns - gap);
    if (side == m_delegate->tileSize())
        return;
    // Tiles never go below 40, however narrow the sheet. The delegate's size and the grid's cell
    // are set together, as the cell is the tile plus its gap.
    m_delegate->setTileSize(std::max(side, 40));
    m_grid->setGridSize(QSize(m_delegate->tileSize() + gap, m_delegate->tileSize() + gap));
}
