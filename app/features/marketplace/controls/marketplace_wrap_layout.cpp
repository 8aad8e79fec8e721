/*
 * Arranges child items left to right and starts a new run when the next one no longer fits. One
 * routine, arrange, both measures and places: heightForWidth runs it without touching the items,
 * and setGeometry runs it again to move them. Both therefore break runs at the same points, and
 * the height promised for a width is the height later used.
 */
#include "features/marketplace/controls/marketplace_wrap_layout.h"

#include <QWidget>

MarketplaceWrapLayout::MarketplaceWrapLayout(int spacing, QWidget *parent)
    : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

MarketplaceWrapLayout::~MarketplaceWrapLayout()
{
    // The layout owns its items. takeAt(0) hands them over one by one and returns null once the
    // list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void MarketplaceWrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int MarketplaceWrapLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *MarketplaceWrapLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *MarketplaceWrapLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations MarketplaceWrapLayout::expandingDirections() const
{
    return {};
}

bool MarketplaceWrapLayout::hasHeightForWidth() const
{
    return true;
}

int MarketplaceWrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

// The widest and the tallest minimum are taken separately, since in the narrowest case each item
// has a run to itself.
QSize MarketplaceWrapLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// The preferred size is a single unwrapped run: three items 50 wide with a gap of 10 give 170.
// Empty items, such as hidden widgets, add neither width nor gap.
QSize MarketplaceWrapLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_gap : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

void MarketplaceWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int MarketplaceWrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int runHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to its width, so it fills a run instead of running
        // past the edge.
        QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // QRect::right() is x + width - 1, hence the + 1. In an area 100 wide with a gap of 10,
        // two items of 45 end exactly at 100 and share a run, while two of 46 would end at 102 and
        // wrap. The first test stops an item at the start of a run from wrapping again.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += runHeight + m_gap;
            runHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_gap;
        runHeight = std::max(runHeight, size.height());
    }
    // Since y started below the top margin, subtracting rect.y() counts that margin, and only the
    // bottom one is added.
    return y + runHeight - rect.y() + contentsMargins().bottom();
}
