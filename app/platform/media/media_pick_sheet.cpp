/*
 * Shows the entries as a grid of tiles and hands the chosen one to the navigator as the modal's
 * result. Entries go from the model, through the filter if there is a rule, to the grid; loadMore
 * merges pages into the same model, whose signals carry them on to the view. The cursor, m_hasMore
 * and m_loading hold the paging state, which refresh turns into the state of the button and the
 * indicator. The tile side is worked out from the viewport's width and must stay the same in the
 * delegate and the grid.
 */
#include "platform/media/media_pick_sheet.h"

#include "core/detached_task.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/delegate_image_loader.h"
#include "platform/desktop/app_dialogs.h"
#include "platform/desktop/app_modal_sheet.h"
#include "platform/media/media_pick_model.h"
#include "platform/media/media_pick_tile_delegate.h"
#include "platform/navigation/app_navigator.h"
#include "platform/platform_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The sheet's entries without the ones its area's rule hides.
class UnhiddenItems : public QSortFilterProxyModel
{
public:
    using Hidden = std::function<bool(const QWidget *sheet, const MediaPickItem &item)>;

    UnhiddenItems(QWidget *sheet, Hidden hidden)
        : QSortFilterProxyModel(sheet), m_sheet(sheet), m_hidden(std::move(hidden))
    {}

    // invalidateFilter is protected, so the sheet reaches it through here to have the rule asked
    // again.
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // The rule takes a whole entry, which ItemRole carries; true from the rule drops the row.
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return !m_hidden(m_sheet, index.data(MediaPickModel::ItemRole).value<MediaPickItem>());
    }

private:
    QWidget *m_sheet;
    Hidden m_hidden;
};

} // namespace

MediaPickSheet::MediaPickSheet(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_style(std::move(inputs.style))
    , m_loadPage(std::move(inputs.loadPage))
    , m_cursor(std::move(inputs.cursor))
    , m_hasMore(inputs.hasMore)
{
    // The style, loadPage and cursor have been moved out of inputs by now, so the body uses the
    // members for them.
    const QString name = inputs.name;
    setObjectName(name);
    m_model = new MediaPickModel(this);
    m_model->setItems(inputs.items);
    m_shown = m_model;
    // Without a rule the grid reads the model itself: a reset then costs the same for any count.
    if (inputs.hidden) {
        m_unhidden = new UnhiddenItems(this, std::move(inputs.hidden));
        m_unhidden->setSourceModel(m_model);
        m_shown = m_unhidden;
    }
    if (inputs.cache)
        m_loader = new DelegateImageLoader(*inputs.cache, this);
    m_delegate = new MediaPickTileDelegate(m_style, this);
    m_delegate->setImageLoader(m_loader);

    m_title = new QLabel(this);
    m_title->setObjectName(name + u"-title"_s);
    m_close = new QToolButton(this);
    m_close->setObjectName(name + u"-close"_s);
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });

    m_grid = new QListView(this);
    m_grid->setObjectName(name + u"-grid"_s);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setWrapping(true);
    // Holds because the delegate's size hint does not depend on the index.
    m_grid->setUniformItemSizes(true);
    // Laid out a batch at a time: the first screen of a large library shows at once.
    m_grid->setLayoutMode(QListView::Batched);
    m_grid->setBatchSize(kLayoutBatch);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setMouseTracking(true);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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
        // The index is persistent, so it still points at its entry if rows were added or filtered
        // while the picture loaded. The update makes the delegate paint that tile again and ask
        // the loader anew.
        connect(m_loader,
                &DelegateImageLoader::imageReady,
                m_grid,
                [this](const QPersistentModelIndex &index) { m_grid->update(index); });
    }

    m_loadMore = new QPushButton(this);
    m_loadMore->setObjectName(name + u"-load-more"_s);
    m_loadingIndicator = new CircularProgressIndicator(this);
    m_loadingIndicator->setStrokeWidth(2);
    m_loadingIndicator->setFixedSize(16, 16);
    // A click handler cannot await, so the page loads detached; loadMore itself turns away a
    // second call while one is running.
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        runDetached(loadMore(), u"media picker page"_s);
    });

    auto *header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    auto *more = new QHBoxLayout;
    if (m_style.moreRow == MediaPickStyle::MoreRow::outlinedFullWidth) {
        m_loadMore->setProperty("variant", u"outlined"_s);
        more->addWidget(m_loadingIndicator);
        more->addWidget(m_loadMore, 1);
    } else {
        more->addStretch(1);
        more->addWidget(m_loadingIndicator);
        more->addWidget(m_loadMore);
        more->addStretch(1);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addLayout(more);
    // Comes last because it writes to the widgets made above and starts following the
    // content-report scope.
    refreshTexts();
}

MediaPickSheet::~MediaPickSheet() = default;

QCoro::Task<std::optional<MediaPickItem>> MediaPickSheet::choose(QWidget *context, Inputs inputs)
{
    // Both values are read before inputs is moved into the sheet.
    const qreal share = inputs.style.heightShare;
    const int maxWidth = inputs.style.maxWidth;
    auto *sheet = new MediaPickSheet(std::move(inputs));
    const QWidget *window = context ? context->window() : nullptr;
    const int available = window ? window->height() : AppModalSheet::kMaxHeight;
    // The sheet's share of the window, inside the modal's own cap (its "Close" row too).
    const int height =
        std::min(int(std::lround(available * share)), AppModalSheet::kMaxHeight - 72);
    // At a share of 0.82 a window 800 high asks for 656, cut to the cap if that is lower; one 200
    // high asks for 164 and gets 200.
    sheet->setFixedHeight(std::max(height, 200));
    AppModalOptions options;
    options.desktopConstraints = AppBoxConstraints{.minWidth = 360, .maxWidth = maxWidth};
    QCoro::Task<std::optional<MediaPickItem>> shown =
        showAppModal<MediaPickItem>(context, sheet, std::move(options));
    co_return co_await std::move(shown);
}

int MediaPickSheet::tileSize() const
{
    return m_delegate->tileSize();
}

void MediaPickSheet::chooseTile(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The index belongs to whichever model the grid shows. The proxy passes the role on to its
    // source, so no mapping of rows is needed with a filter.
    const MediaPickItem item = index.data(MediaPickModel::ItemRole).value<MediaPickItem>();
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pop(QVariant::fromValue(item));
}

// Loads the page after m_cursor and merges it into the model. One load runs at a time: m_loading
// is set before the first wait and cleared after the page was merged or failed.
QCoro::Task<> MediaPickSheet::loadMore()
{
    if (m_loading || !m_hasMore || !m_cursor || !m_loadPage)
        co_return;
    // Taken before the wait, because afterwards it is what tells whether the members may still be
    // touched.
    const TaskOwner::Guard guard = m_tasks.guard();
    m_loading = true;
    refresh();
    // Copied: the sheet may be gone when the page arrives.
    const auto loadPage = m_loadPage;
    const std::optional<QString> cursor = m_cursor;
    // Stays empty when loading throws. The cursor and m_hasMore then keep their values, and the
    // next click asks for the same page.
    std::optional<MediaPickPage> page;
    try {
        QCoro::Task<MediaPickPage> loading = loadPage(cursor);
        page = co_await std::move(loading);
    } catch (...) {
        // Silent: the sheet keeps what it shows, and the button stays for another try.
    }
    if (!guard)
        co_return;
    if (page) {
        m_model->merge(page->items);
        m_cursor = page->nextCursor;
        // A page that promises more but brings no cursor counts as the last one, since there would
        // be nothing to ask with.
        m_hasMore = page->hasMore && page->nextCursor.has_value();
    }
    m_loading = false;
    refresh();
}

// Runs at the end of the constructor and again from m_scopes, so everything taken from the
// surrounding scopes is fetched afresh here: texts, title font, icon colour and the report scope.
void MediaPickSheet::refreshTexts()
{
    followReports();
    const PlatformTexts texts = PlatformTexts::of(this);
    const VantleAppTheme &theme = ThemeScope::of(this);
    m_title->setText(texts.mediaGalleryTitle());
    m_title->setFont(theme.textTheme.titleLarge.font());
    const QString close = strings(this).closeLabel();
    m_close->setAccessibleName(close);
    m_close->setToolTip(close);
    m_close->setIcon(m_style.closeIcon ? m_style.closeIcon(18, theme.scheme.onSurface) : QIcon());
    m_loadMore->setText(texts.loadMoreLabel());
    m_grid->setAccessibleName(texts.mediaGalleryTitle());
    refresh();
}

void MediaPickSheet::followReports()
{
    if (!m_unhidden)
        return;
    // In a new place the nearest scope may be another one.
    disconnect(m_reportsConnection);
    // The cast holds because the constructor puts nothing but an UnhiddenItems into m_unhidden;
    // the header knows only the base class.
    auto *unhidden = static_cast<UnhiddenItems *>(m_unhidden);
    m_reportsConnection = ContentReportScope::onChanged(this, [unhidden] { unhidden->refilter(); });
    // Also asked right away, as the rule may answer differently in the new place without any
    // report having changed.
    unhidden->refilter();
}

void MediaPickSheet::refresh()
{
    m_loadMore->setVisible(m_hasMore);
    m_loadMore->setEnabled(!m_loading);
    m_loadingIndicator->setVisible(m_hasMore && m_loading);
}

void MediaPickSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

bool MediaPickSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the base's answer is returned, so the viewport still handles its
    // own resize.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}

// Works out the tile side from the viewport's width. With the default style and a width of 900,
// ceil(900 / 218) gives 5 columns, and 900 / 5 - 8 gives a side of 172. With 3 fixed columns the
// side is 900 / 3 - 8 = 292, and maxTile does not limit it.
void MediaPickSheet::layoutTiles()
{
    const int gap = m_style.tileGap;
    // One pixel less than the viewport, so a row of cells stays narrower than it unless the lower
    // limit of 40 applies.
    const int width = m_grid->viewport()->width() - 1;
    if (width <= 0)
        return;
    // Each cell carries its gap on the right, the last one too.
    const int columns = m_style.columns > 0
                            ? m_style.columns
                            : std::max(1, int(std::ceil(double(width) / (m_style.maxTile + gap))));
    int side = width / columns - gap;
    if (m_style.columns <= 0)
        side = std::min(m_style.maxTile, side);
    // With 3 fixed columns, a gap of 8 and a width of 100 the side would be 25; it becomes 40, and
    // fewer columns fit in a row.
    side = std::max(side, 40);
    // A new grid size lays the tiles out again, which can show a scroll bar, resize the viewport
    // and lead back here. An unchanged side ends that.
    if (side == m_delegate->tileSize())
        return;
    // The delegate comes first, so the layout that setGridSize brings about already paints with
    // the new side.
    m_delegate->setTileSize(side);
    m_grid->setGridSize(QSize(side + gap, side + gap));
}
