#include "features/image/page/image_wrap_layout.h"

#include <QWidget>

ImageWrapLayout::ImageWrapLayout(int spacing, QWidget *parent) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ImageWrapLayout::~ImageWrapLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ImageWrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ImageWrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int ImageWrapLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

QSize ImageWrapLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

QSize ImageWrapLayout::sizeHint() const
{
    return minimumSize();
}

void ImageWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int ImageWrapLayout::place(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    QList<std::pair<QLayoutItem *, QPoint>> row;
    int rowHeight = 0;
    const auto flush = [&row, &rowHeight, apply] {
        if (apply) {
            for (const auto &[item, at] : row) {
                const QSize size = item->sizeHint();
                item->setGeometry(
                    QRect(QPoint(at.x(), at.y() + (rowHeight - size.height()) / 2), size));
            }
        }
        row.clear();
    };
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const QSize size = item->sizeHint();
        if (x > rect.x() && x + size.width() > rect.right() + 1) {
            flush();
            x = rect.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        row.append({item, QPoint(x, y)});
        x += size.width() + m_gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    flush();
    return y + rowHeight - rect.y();
}
