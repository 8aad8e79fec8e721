/*
 * Shows a model of jobs or library items as a list that is as tall as its content, with a delegate
 * that paints the items and places their buttons. Changes of rows, layout, width or visibility
 * lead to relayout, which gives matching grids to the delegate and to QListView and then fixes the
 * height. Clicks, hover, tooltips and pressButton look up the delegate's buttons for the row. What
 * the user asks for leaves as openRequested or actionRequested; the view opens nothing itself.
 */
#include "features/video/page/video_history_list_view.h"

#include "features/video/page/video_history_job_model.h"

#include "platform/controls/painted_tile_list_items.h"

#include <QResizeEvent>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWideGrid = 640;

// The rows and cards, and their painted buttons, as the screen reader's list asks for them.
using HistoryItems = PaintedTileButtonItems<VideoHistoryListView>;

} // namespace

VideoHistoryListView::VideoHistoryListView(VideoHistoryDelegate::Kind kind, QWidget *parent)
    : PaintedTileListView(parent)
{
    m_delegate = new VideoHistoryDelegate(kind, this);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    // A job's progress changes its row's data only.
    setFollowDataChanges(true);
    m_spinner = new QVariantAnimation(this);
    m_spinner->setStartValue(0);
    // 360 degrees look the same as 0, so the endless loop joins without a jump. The animation is
    // only prepared here; updateSpinner starts and stops it.
    m_spinner->setEndValue(360);
    m_spinner->setDuration(1000);
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_delegate->setSpinAngle(value.toInt());
        viewport()->update();
    });
    setHistoryLayout(VideoHistoryDelegate::Layout::list);
    PaintedListAccessible::attach(this, std::make_unique<HistoryItems>(this));
}

void VideoHistoryListView::rowsChanged()
{
    relayout();
    updateSpinner();
}

void VideoHistoryListView::setHistoryLayout(VideoHistoryDelegate::Layout layout)
{
    m_delegate->setLayout(layout);
    // Job rows stay a plain list whatever layout is asked for; only library items in a card layout
    // wrap into a grid.
    const bool grid = m_delegate->kind() == VideoHistoryDelegate::Kind::artifacts &&
                      layout != VideoHistoryDelegate::Layout::list;
    setViewMode(grid ? QListView::IconMode : QListView::ListMode);
    setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    setWrapping(grid);
    // IconMode turns these back on.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    relayout();
}

void VideoHistoryListView::setFixedCellHeights(bool fixed)
{
    m_fixedCells = fixed;
    relayout();
}

int VideoHistoryListView::columnsFor(VideoHistoryDelegate::Layout layout, int width)
{
    switch (layout) {
    case VideoHistoryDelegate::Layout::compact:
        return width >= kWideGrid ? 4 : 2;
    case VideoHistoryDelegate::Layout::comfortable:
        return width >= kWideGrid ? 2 : 1;
    case VideoHistoryDelegate::Layout::list:
        break;
    }
    return 1;
}

int VideoHistoryListView::tileHeightFor(VideoHistoryDelegate::Layout layout,
                                        int tileWidth,
                                        bool fixed)
{
    const bool compact = layout == VideoHistoryDelegate::Layout::compact;
    if (fixed)
        return compact ? 148 : 212;
    return int(std::lround(tileWidth / (compact ? 1.05 : 1.32)));
}

void VideoHistoryListView::relayout()
{
    const int width = std::max(1, viewport()->width());
    const int rows = model() ? model()->rowCount() : 0;
    const VideoHistoryDelegate::Layout layout = m_delegate->layout();
    int height = 0;
    if (m_delegate->kind() == VideoHistoryDelegate::Kind::jobs ||
        layout == VideoHistoryDelegate::Layout::list) {
        m_delegate->setGrid(1, width, VideoHistoryDelegate::kRowHeight);
        if (gridSize().isValid())
            setGridSize({});
        height = rows * VideoHistoryDelegate::kRowHeight;
    } else {
        const int columns = columnsFor(layout, width);
        const int gap = VideoHistoryDelegate::kGap;
        // The gaps come off before the width is shared: 800 px comfortable gives 2 columns of (800
        // - 10) / 2 = 395 px, and without fixed heights a tile of 395 / 1.32 = 299 px.
        const int tileWidth = (width - (columns - 1) * gap) / columns;
        const int tileHeight = tileHeightFor(layout, tileWidth, m_fixedCells);
        // The delegate's grid comes first, because cellWidth() divides the width and columns set
        // here: (800 - 1) / 2 = 399 px.
        m_delegate->setGrid(columns, width, tileHeight);
        const QSize cell(m_delegate->cellWidth(), tileHeight + gap);
        if (gridSize() != cell)
            setGridSize(cell);
        // Rounds up, so 5 items in 2 columns take (5 + 1) / 2 = 3 lines. The last line needs no
        // gap below it: 3 * 309 - 10 = 917 px.
        const int lines = (rows + columns - 1) / columns;
        height = lines > 0 ? lines * cell.height() - gap : 0;
    }
    setFixedHeight(height + frameWidth() * 2);
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void VideoHistoryListView::resizeEvent(QResizeEvent *event)
{
    PaintedTileListView::resizeEvent(event);
    // Job rows have a constant height, so a change of height alone, such as the one relayout's own
    // setFixedHeight brings, is no reason to lay them out again.
    if (m_delegate->kind() == VideoHistoryDelegate::Kind::artifacts ||
        event->oldSize().width() != event->size().width())
        relayout();
}

QRect VideoHistoryListView::tileAt(int row) const
{
    // A row that is not there gives an empty rectangle, which contains no point, so a click or
    // hover on it finds nothing.
    if (!hasRow(row))
        return {};
    return m_delegate->tileRect(visualRect(model()->index(row, 0)));
}

QList<VideoHistoryDelegate::Button> VideoHistoryListView::buttonsAt(int row) const
{
    if (!hasRow(row))
        return {};
    const QModelIndex index = model()->index(row, 0);
    return m_delegate->buttons(visualRect(index), index, this);
}

QString VideoHistoryListView::buttonAt(int row, const QPoint &point) const
{
    for (const VideoHistoryDelegate::Button &button : buttonsAt(row)) {
        if (button.rect.contains(point))
            return button.action;
    }
    return {};
}

void VideoHistoryListView::pressButton(int row, const QString &action)
{
    if (!hasRow(row))
        return;
    for (const VideoHistoryDelegate::Button &button : buttonsAt(row)) {
        if (button.action == action) {
            Q_EMIT actionRequested(row, action);
            return;
        }
    }
}

bool VideoHistoryListView::hoverAt(const QModelIndex &index, const QPoint &point)
{
    const QString action = index.isValid() ? buttonAt(index.row(), point) : QString();
    m_delegate->setHovered(index, action);
    // A cell is larger than its tile, so a valid index is not enough: over the gap between cards
    // the answer is false.
    return index.isValid() && tileAt(index.row()).contains(point);
}

void VideoHistoryListView::clearHover()
{
    m_delegate->setHovered({}, {});
}

void VideoHistoryListView::clickItem(int row, const QPoint &point)
{
    if (const QString action = buttonAt(row, point); !action.isEmpty())
        Q_EMIT actionRequested(row, action);
    else if (tileAt(row).contains(point))
        Q_EMIT openRequested(row);
}

QString VideoHistoryListView::buttonToolTip(int row, const QPoint &point) const
{
    for (const VideoHistoryDelegate::Button &button : buttonsAt(row)) {
        if (button.rect.contains(point))
            return button.label;
    }
    return {};
}

bool VideoHistoryListView::isSpinning() const
{
    return m_spinner->state() == QAbstractAnimation::Running;
}

void VideoHistoryListView::updateSpinner()
{
    const auto *jobs = qobject_cast<const VideoHistoryJobModel *>(model());
    // The cast gives null for the library's model, so that list never spins. A hidden list stops
    // too, which spares the repaints; showEvent and hideEvent call this to settle it.
    const bool spin = jobs && jobs->hasActiveJob() && isVisible();
    if (spin && !isSpinning())
        m_spinner->start();
    else if (!spin && isSpinning())
        m_spinner->stop();
}

void VideoHistoryListView::showEvent(QShowEvent *event)
{
    PaintedTileListView::showEvent(event);
    relayout();
    updateSpinner();
}

void VideoHistoryListView::hideEvent(QHideEvent *event)
{
    PaintedTileListView::hideEvent(event);
    updateSpinner();
}
