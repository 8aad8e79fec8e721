/*
 * Arranges project cards in a grid whose columns follow the viewport's width and fixes the view's
 * height to the lines it needs. relayout() computes the cell and tile sizes, passes them to the
 * delegate and has to run again when the width or the number of rows changes. Clicks and hovering
 * are both tested against the rect that tileAt() gets from the delegate, so a point outside the
 * card counts for neither.
 */
#include "features/studio/tavvi/tavvi_project_card_view.h"

#include "features/studio/desktop/studio_desktop_card_grid.h"
#include "features/studio/tavvi/tavvi_project_card_delegate.h"

#include "platform/controls/painted_tile_list_items.h"

#include <QResizeEvent>

using namespace Qt::StringLiterals;

TavviProjectCardView::TavviProjectCardView(QWidget *parent) : PaintedTileListView(parent)
{
    setObjectName(u"tavvi-project-cards"_s);
    m_delegate = new TavviProjectCardDelegate(this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    // IconMode turns these back on.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFollowDataChanges(true);
    // A card's name is its title, its description the stage; pressing it opens the project.
    PaintedListAccessible::attach(
        this, std::make_unique<PaintedTileListItems<TavviProjectCardView>>(this));
}

void TavviProjectCardView::relayout()
{
    const int width = std::max(1, viewport()->width());
    const int rows = model() ? model()->rowCount() : 0;
    m_columns = StudioDesktopCardGrid::columnCount(width);
    const qreal tileWidth = StudioDesktopCardGrid::itemWidth(width);
    // Whole cells that fit the width; each tile is placed by its column, not its cell.
    const int cellWidth = width / m_columns;
    m_delegate->setGrid(cellWidth, tileWidth);
    const QSize cell(cellWidth,
                     TavviProjectCardDelegate::kTileHeight + StudioDesktopCardGrid::kRowGap);
    if (gridSize() != cell)
        setGridSize(cell);
    // Rounds up: 7 cards in 3 columns give (7 + 2) / 3 = 3 lines. The last line has no gap under
    // it, so one gap is taken off, and no cards give height 0.
    const int lines = (rows + m_columns - 1) / m_columns;
    const int height = lines > 0 ? lines * cell.height() - StudioDesktopCardGrid::kRowGap : 0;
    setFixedHeight(height + frameWidth() * 2);
    scheduleDelayedItemsLayout();
    viewport()->update();
}

QRect TavviProjectCardView::tileAt(int row) const
{
    if (!hasRow(row))
        return {};
    return m_delegate->tileRect(visualRect(model()->index(row, 0)));
}

void TavviProjectCardView::clickItem(int row, const QPoint &point)
{
    // For a missing row tileAt() returns an empty rect, which contains no point.
    if (tileAt(row).contains(point))
        Q_EMIT openRequested(row);
}

bool TavviProjectCardView::hoverAt(const QModelIndex &index, const QPoint &point)
{
    const bool onTile = index.isValid() && tileAt(index.row()).contains(point);
    m_delegate->setHovered(onTile ? index : QModelIndex());
    return onTile;
}

void TavviProjectCardView::clearHover()
{
    m_delegate->setHovered({});
}

QString TavviProjectCardView::buttonToolTip(int, const QPoint &) const
{
    return {};
}

void TavviProjectCardView::resizeEvent(QResizeEvent *event)
{
    PaintedTileListView::resizeEvent(event);
    // relayout() fixes only the height, so testing the width keeps the resize it causes from
    // starting another one.
    if (event->oldSize().width() != event->size().width())
        relayout();
}

void TavviProjectCardView::showEvent(QShowEvent *event)
{
    PaintedTileListView::showEvent(event);
    relayout();
}
