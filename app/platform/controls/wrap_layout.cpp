/*
 * Flows items into rows with one routine, arrange(), used both to measure and to place, so the
 * height heightForWidth() reports is the height setGeometry() fills at the same width. The layout
 * owns the items given to addItem() until takeAt() hands them out, and deletes the rest when
 * destroyed.
 */
#include "platform/controls/wrap_layout.h"

#include <QWidget>

#include <utility>

WrapLayout::WrapLayout(int spacing, QWidget *parent)
    : WrapLayout(Options{.spacing = spacing}, parent)
{}

WrapLayout::WrapLayout(const Options &options, QWidget *parent)
    : QLayout(parent), m_options(options)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // QLayout leaves its items to the subclass; takeAt() returns null once the list is empty,
    // which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int WrapLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrapLayout::sizeHint() const
{
    if (m_options.hint == Hint::widestItem)
        return minimumSize();
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // No gap precedes the first item: three items 50 wide with spacing 8 give 166.
        width += (width > 0 ? m_options.spacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = m_options.spacing;
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // A row is placed once it is complete, when its height is known.
    QList<std::pair<QLayoutItem *, QRect>> row;
    // Has to run before rowHeight is reset, because it centres against the finished row's height:
    // an item 20 high in a row of 32 moves down by 6.
    const auto flush = [this, &row, &rowHeight, apply] {
        if (apply) {
            for (auto [item, box] : std::as_const(row)) {
                if (m_options.rowAlignment & Qt::AlignVCenter)
                    box.translate(0, (rowHeight - box.height()) / 2);
                item->setGeometry(box);
            }
        }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // Narrowed rather than run past the edge, where the parent would clip it.
        const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // QRect::right() is the last column inside, hence the + 1. At width 100 and gap 8, items
        // 40 wide start at 0 and 48; a third at 96 would end at 136, so it wraps. An item already
        // at the row's start stays there, or it would leave an empty row above.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            flush();
            x = area.x();
            y += rowHeight + gap;
            rowHeight = 0;
        }
        row.append({item, QRect(QPoint(x, y), size)});
        x += size.width() + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The last row has no following item to trigger its placement.
    flush();
    // y already includes the top margin, so only the bottom one is added.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
