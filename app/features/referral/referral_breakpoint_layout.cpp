/*
 * Places items through a function that is given a width and the visible items, appends their
 * rectangles and returns the height used. heightForWidth() and setGeometry() run the same
 * function, one for the height and the other for the rectangles, so both agree for a given width.
 * grid(), sideColumn() and trailing() build such functions; the last two choose their form by the
 * number of visible items as well as by the width.
 */
#include "features/referral/referral_breakpoint_layout.h"

#include <QWidget>

#include <algorithm>

namespace {

// Leaves out items that report themselves empty, as those of hidden widgets do, so they take
// neither a cell nor a gap.
QList<QLayoutItem *> shown(const QList<QLayoutItem *> &items)
{
    QList<QLayoutItem *> visible;
    for (QLayoutItem *item : items) {
        if (!item->isEmpty())
            visible.append(item);
    }
    return visible;
}

} // namespace

ReferralBreakpointLayout::ReferralBreakpointLayout(Arrange arrange, QWidget *parent)
    : QLayout(parent), m_arrange(std::move(arrange))
{
    // Placement uses the whole rect and does not read the margins, so setting others would not
    // move the items.
    setContentsMargins(0, 0, 0, 0);
}

// takeAt() gives up ownership, so the items are deleted here; their widgets belong to the parent
// widget.
ReferralBreakpointLayout::~ReferralBreakpointLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int ReferralBreakpointLayout::heightOf(QLayoutItem *item, int width)
{
    if (item->hasHeightForWidth())
        return item->heightForWidth(width);
    return item->sizeHint().height();
}

ReferralBreakpointLayout::Arrange
ReferralBreakpointLayout::grid(std::function<int(int width)> columnsFor, int gap)
{
    return [columnsFor = std::move(columnsFor),
            gap](int width, const QList<QLayoutItem *> &items, QList<QRect> &geometries) {
        const int columns = std::max(1, columnsFor(width));
        // Width 620 with 3 columns and gap 10 gives (620 - 20) / 3 = 200, with cells at 0, 210 and
        // 420. A remainder of the division stays free at the right edge.
        const int cell = std::max(0, (width - (columns - 1) * gap) / columns);
        int top = 0;
        for (qsizetype start = 0; start < items.size(); start += columns) {
            const qsizetype end = std::min<qsizetype>(start + columns, items.size());
            int rowHeight = 0;
            // The row's height must be known before any of its rectangles is made, since all its
            // cells get the height of the tallest.
            for (qsizetype index = start; index < end; ++index)
                rowHeight = std::max(rowHeight, heightOf(items[index], cell));
            for (qsizetype index = start; index < end; ++index)
                geometries.append(QRect(int(index - start) * (cell + gap), top, cell, rowHeight));
            top += rowHeight + gap;
        }
        // top already includes a gap after the last row, which is taken back; without items that
        // would give a negative height.
        return items.isEmpty() ? 0 : top - gap;
    };
}

ReferralBreakpointLayout::Arrange
ReferralBreakpointLayout::sideColumn(int breakpoint, int sideWidth, int sideGap, int gap)
{
    return [=](int width, const QList<QLayoutItem *> &items, QList<QRect> &geometries) {
        // With one of the three items hidden the rest are stacked even on a wide page, as the
        // indices below need exactly three.
        if (items.size() != 3 || width < breakpoint) {
            int top = 0;
            for (QLayoutItem *item : items) {
                const int height = heightOf(item, width);
                geometries.append(QRect(0, top, width, height));
                top += height + gap;
            }
            return items.isEmpty() ? 0 : top - gap;
        }
        // Width 1000, side 300 and side gap 20 leave 680 for the main column, and the side one
        // starts at 700.
        const int main = std::max(0, width - sideWidth - sideGap);
        const int firstHeight = heightOf(items[0], main);
        const int thirdHeight = heightOf(items[2], main);
        const int sideHeight = heightOf(items[1], sideWidth);
        geometries.append(QRect(0, 0, main, firstHeight));
        geometries.append(QRect(main + sideGap, 0, sideWidth, sideHeight));
        geometries.append(QRect(0, firstHeight + gap, main, thirdHeight));
        // The longer column decides; the shorter one is not stretched.
        return std::max(firstHeight + gap + thirdHeight, sideHeight);
    };
}

ReferralBreakpointLayout::Arrange
ReferralBreakpointLayout::trailing(int breakpoint, int gap, bool fill)
{
    return [=](int width, const QList<QLayoutItem *> &items, QList<QRect> &geometries) {
        if (items.size() != 2) {
            int top = 0;
            for (QLayoutItem *item : items) {
                const int height = heightOf(item, width);
                geometries.append(QRect(0, top, width, height));
                top += height + gap;
            }
            return items.isEmpty() ? 0 : top - gap;
        }
        // The cap at width keeps width - below from going negative in the stacked form.
        const int trailingWidth = std::min(width, items[1]->sizeHint().width());
        if (width >= breakpoint) {
            const int main = std::max(0, width - trailingWidth - gap);
            const int mainHeight = heightOf(items[0], main);
            const int trailingHeight = heightOf(items[1], trailingWidth);
            const int height = std::max(mainHeight, trailingHeight);
            // The lower of the two is centred: heights 20 and 36 put item 0 at y 8.
            geometries.append(QRect(0, (height - mainHeight) / 2, main, mainHeight));
            geometries.append(
                QRect(main + gap, (height - trailingHeight) / 2, trailingWidth, trailingHeight));
            return height;
        }
        const int mainHeight = heightOf(items[0], width);
        const int below = fill ? width : trailingWidth;
        const int trailingHeight = heightOf(items[1], below);
        geometries.append(QRect(0, 0, width, mainHeight));
        geometries.append(QRect(width - below, mainHeight + gap, below, trailingHeight));
        return mainHeight + gap + trailingHeight;
    };
}

void ReferralBreakpointLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

// Qt walks a layout's items by index until it gets null, so an index past the end must return it.
QLayoutItem *ReferralBreakpointLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

// The caller owns the returned item.
QLayoutItem *ReferralBreakpointLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

// The widest item's preferred width, with the height the arrangement needs at just that width;
// room for items side by side is not asked for.
QSize ReferralBreakpointLayout::sizeHint() const
{
    int width = 0;
    for (QLayoutItem *item : shown(m_items))
        width = std::max(width, item->sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize ReferralBreakpointLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : shown(m_items))
        width = std::max(width, item->minimumSize().width());
    // The height follows the width given: heightForWidth is the one to ask.
    return {width, 0};
}

int ReferralBreakpointLayout::heightForWidth(int width) const
{
    QList<QRect> geometries;
    return m_arrange(width, shown(m_items), geometries);
}

void ReferralBreakpointLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem *> items = shown(m_items);
    QList<QRect> geometries;
    m_arrange(rect.width(), items, geometries);
    // Rectangles are matched to items by position and count from (0, 0), hence the shift. An
    // arrangement that gives too few leaves the remaining items where they were.
    for (qsizetype index = 0; index < items.size() && index < geometries.size(); ++index)
        items[index]->setGeometry(geometries[index].translated(rect.topLeft()));
}
