/*
 * Lays items out in rows of equal columns whose count depends on the width. One routine, arrange,
 * serves both measuring and placing, so the height reported by heightForWidth matches what
 * setGeometry later lays out for the same width.
 */
#include "features/studio/desktop/studio_desktop_card_grid.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

StudioDesktopCardGrid::StudioDesktopCardGrid(QWidget *parent) : QLayout(parent)
{
    // arrange works on the full rectangle and never subtracts margins, so the style's default ones
    // are cleared.
    setContentsMargins(0, 0, 0, 0);
}

StudioDesktopCardGrid::~StudioDesktopCardGrid()
{
    // The layout owns its items; takeAt hands them over one by one and returns null when none are
    // left.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int StudioDesktopCardGrid::columnCount(int width)
{
    if (width >= 1000)
        return 3;
    return width >= 620 ? 2 : 1;
}

qreal StudioDesktopCardGrid::itemWidth(int width)
{
    const int columns = columnCount(width);
    // At width 1000 this is (1000 - 2 * 16) / 3, about 322.67.
    return qreal(width - (columns - 1) * kColumnGap) / columns;
}

void StudioDesktopCardGrid::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *StudioDesktopCardGrid::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

int StudioDesktopCardGrid::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize StudioDesktopCardGrid::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem *item : m_items)
        width = std::max(width, item->minimumSize().width());
    // Wide enough for one column of the widest item; the height is left to heightForWidth.
    return {width, 0};
}

QSize StudioDesktopCardGrid::sizeHint() const
{
    int width = 0;
    for (const QLayoutItem *item : m_items)
        width = std::max(width, item->sizeHint().width());
    return {width, heightForWidth(width)};
}

void StudioDesktopCardGrid::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Columns start at exact fractions of the width so that rounding never lets the last column
// run past the end edge.
int StudioDesktopCardGrid::arrange(const QRect &rect, bool apply) const
{
    const int columns = columnCount(rect.width());
    const qreal item = itemWidth(rect.width());
    const int width = std::max(0, int(std::floor(item)));
    const Qt::LayoutDirection direction =
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    QList<QLayoutItem *> visible;
    for (QLayoutItem *entry : m_items) {
        // Empty items, such as hidden widgets, are dropped first, so they leave no hole in a row.
        if (!entry->isEmpty())
            visible.append(entry);
    }
    int y = rect.y();
    for (qsizetype start = 0; start < visible.size(); start += columns) {
        const qsizetype end = std::min(visible.size(), start + columns);
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            QLayoutItem *entry = visible[i];
            const int height = entry->hasHeightForWidth() ? entry->heightForWidth(width)
                                                          : entry->sizeHint().height();
            rowHeight = std::max(rowHeight, height);
        }
        // Placing needs a second pass because each item keeps its own height, while the tallest
        // one sets where the next row starts.
        for (qsizetype i = start; i < end && apply; ++i) {
            QLayoutItem *entry = visible[i];
            const int height = entry->hasHeightForWidth() ? entry->heightForWidth(width)
                                                          : entry->sizeHint().height();
            // At width 1000 the columns start at 0, 339 and 677, each 322 wide, so the last ends
            // at 999.
            const int x = rect.x() + int(std::round((i - start) * (item + kColumnGap)));
            const QRect logical(x, y, width, height);
            // Positions are computed left to right and mirrored within rect for right-to-left
            // layouts.
            entry->setGeometry(QStyle::visualRect(direction, rect, logical));
        }
        y += rowHeight;
        // The gap goes only between rows, so none trails the last one.
        if (end < visible.size())
            y += kRowGap;
    }
    return y - rect.y();
}
