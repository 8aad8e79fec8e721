#pragma once

#include <QList>
#include <QRectF>

// The cards of the block layout placed one by one in listing order: each goes to the column
// with the smallest estimate (the leftmost on a tie), whose estimate grows by the card's height
// alone, while on screen the cards of a column keep a gap between them. A caller places only
// the cards it needs and places more later without redoing the first ones.
class StorageMasonryPlacement
{
public:
    explicit StorageMasonryPlacement(qreal width = 0);

    qreal width() const { return m_width; }
    int count() const { return int(m_rects.size()); }
    // Places the next card, for a preview of this aspect ratio.
    void append(qreal aspectRatio);

    const QList<QRectF> &rects() const { return m_rects; }
    const QList<int> &columns() const { return m_columnOf; }
    // No card placed from now on starts above this.
    qreal nextTop() const;
    // The lowest edge of the cards placed so far.
    qreal bottom() const;
    // The mean height of the cards placed so far, 0 before the first.
    qreal meanCardHeight() const;
    int columnCount() const { return int(m_estimates.size()); }
    // The cards placed so far that meet the band [top, bottom], column by column.
    QList<int> indexesIn(qreal top, qreal bottom) const;

private:
    qreal m_width = 0;
    qreal m_columnWidth = 0;
    QList<qreal> m_estimates;
    QList<qreal> m_bottoms;
    QList<QRectF> m_rects;
    QList<int> m_columnOf;
    // The cards of each column, top to bottom.
    QList<QList<int>> m_columns;
    qreal m_heightSum = 0;
};
