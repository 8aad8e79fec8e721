/*
 * Shows the artifacts in a list, grid or block layout and turns clicks and keys into signals,
 * leaving their effect to the receivers. List and grid places are computed straight from the row
 * number; block places are kept in m_placement, which covers the first rows of the model and grows
 * as painting, hit tests or the idle timer need more. Resets, layout switches and new widths go
 * through relayout(), which starts the placement over. updateHeight() then fixes the widget at its
 * content height, so an outer scroll area does the scrolling and paintEvent() draws just the
 * exposed part.
 */
#include "features/storage/storage_artifact_view.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "features/storage/storage_artifact_delegate.h"
#include "features/storage/storage_artifact_geometry.h"
#include "features/storage/storage_artifact_model.h"
#include "features/storage/storage_row_controls_accessible.h"
#include "features/storage/storage_texts.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

using namespace StorageArtifactGeometry;

StorageArtifactView::StorageArtifactView(QWidget *parent)
    : QListView(parent), m_delegate(new StorageArtifactDelegate(this))
{
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The base class lays nothing out that is used: uniform rows keep its own pass cheap.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Vertically fixed because updateHeight() alone decides the height from the content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    StorageRowControlsAccessible::attach(this, this);
    // A frame apart, so input and painting are served between slices.
    m_idlePlacement.setInterval(16);
    connect(&m_idlePlacement, &QTimer::timeout, this, &StorageArtifactView::placeIdle);
}

// The other row control methods rely on this check, so they can be called with any row. It holds
// just for manageable rows of the list layout.
bool StorageArtifactView::rowHasControl(int row) const
{
    return m_layout == StorageLayout::list && model() && row >= 0 && row < model()->rowCount() &&
           model()->index(row, 0).data(StorageArtifactModel::ManageableRole).toBool();
}

QString StorageArtifactView::rowControlName(int row) const
{
    Q_UNUSED(row);
    return StorageTexts::of(this).selectArtifact();
}

bool StorageArtifactView::rowControlChecked(int row) const
{
    return rowHasControl(row) &&
           m_delegate->isSelectedId(
               model()->index(row, 0).data(StorageArtifactModel::IdRole).toString());
}

QRect StorageArtifactView::rowControlRect(int row) const
{
    return rowHasControl(row)
               ? StorageArtifactDelegate::checkboxRect(visualRect(model()->index(row, 0)))
               : QRect();
}

// Emits the same signal as a click on the checkbox or the Space key; the view changes no selection
// itself.
void StorageArtifactView::pressRowControl(int row)
{
    if (rowHasControl(row))
        Q_EMIT selectionToggled(model()->index(row, 0));
}

void StorageArtifactView::setArtifactLayout(StorageLayout layout)
{
    if (layout == m_layout)
        return;
    // The layout must be stored before relayout(), which reads it to decide whether cards have to
    // be placed.
    m_layout = layout;
    m_delegate->setLayout(layout);
    relayout();
}

void StorageArtifactView::setModel(QAbstractItemModel *newModel)
{
    // Cuts the old model's connections to this view, so its later changes no longer move anything
    // here. It has to come before the base call, while model() still returns the old one.
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    QListView::setModel(newModel);
    if (!newModel)
        return;
    connect(newModel, &QAbstractItemModel::modelReset, this, [this] { relayout(); });
    connect(newModel, &QAbstractItemModel::layoutChanged, this, [this] { relayout(); });
    connect(newModel,
            &QAbstractItemModel::rowsInserted,
            this,
            [this](const QModelIndex &, int first) { rowsChangedFrom(first); });
    connect(newModel,
            &QAbstractItemModel::rowsRemoved,
            this,
            [this](const QModelIndex &, int first) { rowsChangedFrom(first); });
    relayout();
}

// Throws away all placed cards, because a placement is tied to the width it was built with. The
// height comes after placing, since blockHeight() measures the placed cards.
void StorageArtifactView::relayout()
{
    m_placement = StorageMasonryPlacement(viewport()->width());
    placeLeading();
    updateHeight();
    viewport()->update();
}

void StorageArtifactView::rowsChangedFrom(int first)
{
    // A change inside the placed part shifts every later card, so the placement starts over. With
    // 512 cards placed, a change at row 100 does that, while rows added from 600 on leave them
    // where they are. In the list and grid layouts nothing is placed and just the height is
    // renewed.
    if (first < m_placement.count()) {
        relayout();
        return;
    }
    placeLeading();
    updateHeight();
    viewport()->update();
}

// The number of placed cards is also the next row, which keeps entry i of the placement matched to
// row i. Callers must make sure that there is a model and a row left. It is const because painting
// and hit tests place cards too.
void StorageArtifactView::placeNext() const
{
    const QModelIndex index = model()->index(m_placement.count(), 0);
    m_placement.append(index.data(StorageArtifactModel::AspectRatioRole).toReal());
}

void StorageArtifactView::placeThrough(qreal y) const
{
    if (m_layout != StorageLayout::block || !model())
        return;
    const int count = model()->rowCount();
    // Goes no further than the band needs: it stops once nextTop() lies below y or the rows run
    // out.
    while (m_placement.count() < count && m_placement.nextTop() <= y)
        placeNext();
}

void StorageArtifactView::placeRow(int row) const
{
    if (m_layout != StorageLayout::block || !model())
        return;
    // Held to the last row, so a row past the end places everything and a negative one places
    // nothing.
    const int last = std::min(row, model()->rowCount() - 1);
    while (m_placement.count() <= last)
        placeNext();
}

void StorageArtifactView::placeLeading()
{
    // A listing page holds far fewer: its height is exact at once, only longer lists settle.
    constexpr int kLeadingRows = 512;
    placeRow(kLeadingRows - 1);
}

void StorageArtifactView::placeIdle()
{
    // A slice short enough that input and painting stay smooth while the rest is placed.
    constexpr qint64 kSliceNs = 2'000'000;
    QElapsedTimer slice;
    slice.start();
    // Zero in the other layouts or without a model, so the loop is skipped and updateHeight()
    // below stops the timer.
    const int count = model() && m_layout == StorageLayout::block ? model()->rowCount() : 0;
    while (m_placement.count() < count && slice.nsecsElapsed() < kSliceNs) {
        // The clock is read once per 256 cards, to keep its cost small; a slice can therefore run
        // over by part of a batch.
        for (int i = 0; i < 256 && m_placement.count() < count; ++i)
            placeNext();
    }
    // Corrects the estimated height after each slice and stops the timer once the last card is
    // placed.
    updateHeight();
}

// Needs a model; updateHeight() calls it only when there are rows.
qreal StorageArtifactView::blockHeight() const
{
    const int left = model()->rowCount() - m_placement.count();
    if (left <= 0)
        return m_placement.bottom();
    // Until every card is placed, the rest is reckoned at the mean card placed so far (or a
    // card of the most common proportion) and the height settles as they are placed.
    const qreal columnWidth = masonryColumnWidth(m_placement.width());
    // With nothing placed yet there is no mean to use: a column of 248 gives a 186 high thumbnail
    // plus 94 for the text, so 280.
    const qreal card = m_placement.count() > 0 ? m_placement.meanCardHeight()
                                               : columnWidth * 3 / 4 + kCardTextHeight;
    const int columns = m_placement.columnCount();
    // The remaining cards are counted as full rows: 488 cards in 4 columns make 122 rows, and at a
    // mean of 300 they add 122 * 312 = 38064.
    return m_placement.bottom() + std::ceil(qreal(left) / columns) * (card + kGap);
}

void StorageArtifactView::updateHeight()
{
    const int count = model() ? model()->rowCount() : 0;
    const qreal width = viewport()->width();
    qreal content = 0;
    if (m_layout == StorageLayout::block && count > 0)
        content = blockHeight();
    else if (m_layout != StorageLayout::block)
        content = StorageArtifactGeometry::contentHeight(m_layout, count, width, {});
    // Nothing is left to place, so the timer must not keep firing.
    if (m_layout != StorageLayout::block || m_placement.count() >= count)
        m_idlePlacement.stop();
    // Rounded up, so that a fractional last pixel row is not cut off.
    const int height = int(std::ceil(content));
    // Skips the call when nothing changed, sparing the surrounding layout a needless pass.
    if (this->height() != height)
        setFixedHeight(height);
}

QRectF StorageArtifactView::itemRect(int row) const
{
    const qreal width = viewport()->width();
    switch (m_layout) {
    case StorageLayout::list:
        return listRow(row, width);
    case StorageLayout::grid:
        return gridTile(row, width);
    case StorageLayout::block:
        // Asking for a far row first places every card before it, as each place depends on the
        // earlier ones. A row outside the model gets an empty rect.
        placeRow(row);
        return row >= 0 && row < m_placement.count() ? m_placement.rects().at(row) : QRectF();
    }
    return {};
}

QList<int> StorageArtifactView::masonryRowsIn(qreal top, qreal bottom) const
{
    // Must run first: indexesIn() can find only cards that are already placed.
    placeThrough(bottom);
    return m_placement.indexesIn(top, bottom);
}

QRect StorageArtifactView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model())
        return {};
    // Rounded outwards to whole pixels, so a card of width 258.67 keeps its right edge.
    return itemRect(index.row()).toAlignedRect();
}

QModelIndex StorageArtifactView::indexAt(const QPoint &point) const
{
    if (!model())
        return {};
    const int count = model()->rowCount();
    if (m_layout == StorageLayout::block) {
        // The band is a single line at the point's height; the rect test then picks the column and
        // rejects the gaps.
        for (int row : masonryRowsIn(point.y(), point.y())) {
            if (m_placement.rects().at(row).contains(point))
                return model()->index(row, 0);
        }
        return {};
    }
    // In the grid this yields a whole row of tiles, such as 0 to 3 with 4 columns, from which the
    // rect test picks one. A point in a gap gives no index.
    const auto [first, last] =
        visibleRange(m_layout, count, viewport()->width(), point.y(), point.y());
    for (int row = first; row <= last; ++row) {
        if (itemRect(row).contains(point))
            return model()->index(row, 0);
    }
    return {};
}

void StorageArtifactView::scrollTo(const QModelIndex &, ScrollHint)
{
    // The page's scroll area holds this view whole; there is nothing to scroll here.
}

void StorageArtifactView::paintEvent(QPaintEvent *event)
{
    // Counts the rows drawn by this paint event; cleared before the early return, so it is 0
    // without a model.
    m_lastPainted = 0;
    if (!model())
        return;
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int count = model()->rowCount();
    const auto paintRow = [&](int row) {
        const QRectF rect = itemRect(row);
        // The candidate range can include a row of which only the gap is exposed; such a row is
        // neither drawn nor counted.
        if (!rect.intersects(exposed))
            return;
        const QModelIndex index = model()->index(row, 0);
        QStyleOptionViewItem itemOption = option;
        itemOption.rect = rect.toAlignedRect();
        // Replaces the state from the base option, so the delegate is told of nothing but enabled
        // and, for the current row, focus. Which rows are ticked it knows by artifact id.
        itemOption.state = QStyle::State_Enabled;
        if (index == currentIndex() && hasFocus())
            itemOption.state |= QStyle::State_HasFocus;
        m_delegate->paint(&painter, itemOption, index);
        ++m_lastPainted;
    };
    if (m_layout == StorageLayout::block) {
        // Places any missing cards down to the exposed bottom, so what is on screen is complete
        // even while the rest waits for the timer.
        for (int row : masonryRowsIn(exposed.top(), exposed.bottom()))
            paintRow(row);
        // The rest is placed once this frame is out.
        if (m_placement.count() < count && !m_idlePlacement.isActive())
            m_idlePlacement.start();
        return;
    }
    const auto [first, last] =
        visibleRange(m_layout, count, viewport()->width(), exposed.top(), exposed.bottom());
    for (int row = first; row <= last; ++row)
        paintRow(row);
}

void StorageArtifactView::resizeEvent(QResizeEvent *event)
{
    // The height set by updateHeight() comes back here as a resize event. Reacting to a new width
    // alone keeps relayout() from setting itself off again.
    QListView::resizeEvent(event);
    // Places depend on the width alone; the height follows from them.
    if (event->size().width() != event->oldSize().width())
        relayout();
}

void StorageArtifactView::updateGeometries()
{
    // No scroll bars: the base class would size them for its own layout.
    QAbstractItemView::updateGeometries();
}

void StorageArtifactView::doItemsLayout()
{
    // Places come from StorageArtifactGeometry: the base class would place every row again on
    // each reset for a layout that is never used.
    QAbstractItemView::doItemsLayout();
}

QModelIndex StorageArtifactView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    if (!model() || model()->rowCount() == 0)
        return {};
    const int count = model()->rowCount();
    // With no current row, -1 lets a step forward land on row 0.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    int step = 1;
    // Up and down move a whole grid row; in the block layout they move by one in listing order,
    // not to the card above or below.
    if (m_layout == StorageLayout::grid)
        step = gridColumnCount(viewport()->width());
    int next = current;
    switch (cursorAction) {
    case MoveUp:
        next = current - step;
        break;
    case MoveDown:
        next = current + step;
        break;
    case MoveLeft:
    case MovePrevious:
        next = current - 1;
        break;
    case MoveRight:
    case MoveNext:
        next = current + 1;
        break;
    case MoveHome:
    // The page keys go to the ends, like Home and End.
    case MovePageUp:
        next = 0;
        break;
    case MoveEnd:
    case MovePageDown:
        next = count - 1;
        break;
    }
    // Held within the list: with 10 items in 4 columns, down from row 8 aims at 12 and lands on 9.
    return model()->index(std::clamp(next, 0, count - 1), 0);
}

void StorageArtifactView::setSelection(const QRect &rect,
                                       QItemSelectionModel::SelectionFlags command)
{
    // Only the item under the centre of the rect is taken, not all items that the rect touches.
    const QModelIndex index = indexAt(rect.center());
    if (index.isValid() && selectionModel())
        selectionModel()->select(index, command);
}

QRegion StorageArtifactView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += visualRect(index);
    return region;
}

QRect StorageArtifactView::menuRect(const QModelIndex &index) const
{
    return StorageArtifactDelegate::menuRect(m_layout, visualRect(index));
}

void StorageArtifactView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // Set before the signals, so receivers already see the clicked row as current.
        setCurrentIndex(index);
        // The menu button and the checkbox lie inside the item's rect, so they are tested first; a
        // click anywhere else on the item opens it. Checkboxes count just in the list layout and
        // on manageable rows.
        if (menuRect(index).contains(point))
            Q_EMIT menuRequested(index);
        else if (m_layout == StorageLayout::list &&
                 index.data(StorageArtifactModel::ManageableRole).toBool() &&
                 StorageArtifactDelegate::checkboxRect(visualRect(index)).contains(point))
            Q_EMIT selectionToggled(index);
        else
            Q_EMIT artifactActivated(index);
        event->accept();
        return;
    }
    // Other buttons and clicks beside the items keep the base behaviour.
    QListView::mouseReleaseEvent(event);
}

void StorageArtifactView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        // The Menu key and Shift+F10 are the usual keyboard ways to a context menu. Each handled
        // key returns at once, so the base class does not act on it as well.
        if (event->key() == Qt::Key_Menu ||
            (event->key() == Qt::Key_F10 && event->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT menuRequested(index);
            return;
        }
        // In the other layouts, or on a row that cannot be managed, Space goes on to the base
        // class.
        if (event->key() == Qt::Key_Space && m_layout == StorageLayout::list &&
            index.data(StorageArtifactModel::ManageableRole).toBool()) {
            Q_EMIT selectionToggled(index);
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            Q_EMIT artifactActivated(index);
            return;
        }
    }
    // Arrow, Home, End and page keys come here, and the base class asks moveCursor() for the new
    // row.
    QListView::keyPressEvent(event);
}
