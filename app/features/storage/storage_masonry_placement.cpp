#include "features/storage/storage_masonry_placement.h"

#include "features/storage/storage_artifact_geometry.h"

#include <algorithm>

using namespace StorageArtifactGeometry;

StorageMasonryPlacement::StorageMasonryPlacement(qreal width)
    : m_width(width)
    , m_columnWidth(masonryColumnWidth(width))
    , m_estimates(masonryColumnCount(width), 0.0)
    , m_bottoms(m_estimates.size(), 0.0)
    , m_columns(m_estimates.size())
{}

void StorageMasonryPlacement::append(qreal aspectRatio)
{
    // std::min_element returns the first of equal values: the leftmost column wins a tie.
    const int column =
        int(std::min_element(m_estimates.cbegin(), m_estimates.cend()) - m_estimates.cbegin());
    const qreal ratio = aspectRatio > 0 ? aspectRatio : 1.0;
    const qreal height = m_columnWidth / ratio + kCardTextHeight;
    const bool first = m_columns.at(column).isEmpty();
    const qreal top = first ? 0 : m_bottoms.at(column) + kGap;
    m_columns[column].append(count());
    m_rects.append(QRectF(column * (m_columnWidth + kGap), top, m_columnWidth, height));
    m_columnOf.append(column);
    m_estimates[column] += height;
    m_bottoms[column] = top + height;
    m_heightSum += height;
}

qreal StorageMasonryPlacement::nextTop() const
{
    // A column's cards reach at least as far down as its estimate.
    return *std::min_element(m_estimates.cbegin(), m_estimates.cend());
}

qreal StorageMasonryPlacement::bottom() const
{
    return *std::max_element(m_bottoms.cbegin(), m_bottoms.cend());
}

qreal StorageMasonryPlacement::meanCardHeight() const
{
    return m_rects.isEmpty() ? 0 : m_heightSum / m_rects.size();
}

QList<int> StorageMasonryPlacement::indexesIn(qreal top, qreal bottom) const
{
    QList<int> indexes;
    for (const QList<int> &column : m_columns) {
        // Cards of a column are stacked in listing order, so their bottoms grow with the index.
        auto first = std::lower_bound(column.begin(), column.end(), top, [this](int i, qreal y) {
            return m_rects.at(i).bottom() < y;
        });
        for (auto it = first; it != column.end() && m_rects.at(*it).top() <= bottom; ++it)
            indexes.append(*it);
    }
    return indexes;
}
