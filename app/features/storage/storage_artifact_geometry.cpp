/*
 * Turns a width and an item count into rects for the list and grid layouts, from fixed heights,
 * gaps and a column count. The block layout is delegated to StorageMasonryPlacement, fed with the
 * aspect ratios in order. contentHeight() and visibleRange() repeat the spacing arithmetic of
 * gridTile() and listRow(), so a change to one must be made in the others.
 */
#include "features/storage/storage_artifact_geometry.h"

#include "features/storage/storage_masonry_placement.h"

#include <algorithm>
#include <cmath>

namespace StorageArtifactGeometry {

int masonryColumnCount(qreal width)
{
    if (width >= 1536)
        return 5;
    if (width >= 1280)
        return 4;
    if (width >= 768)
        return 3;
    if (width >= 360)
        return 2;
    return 1;
}

qreal masonryColumnWidth(qreal width)
{
    const int count = masonryColumnCount(width);
    // n columns have n - 1 gaps: at width 768 this gives (768 - 24) / 3 = 248. A width smaller
    // than the gaps gives 0, not a negative size.
    return std::max<qreal>(0, (width - kGap * (count - 1)) / count);
}

namespace {

StorageMasonryPlacement placeAll(const QList<qreal> &aspectRatios, qreal width)
{
    StorageMasonryPlacement placement(width);
    for (qreal ratio : aspectRatios)
        placement.append(ratio);
    return placement;
}

} // namespace

QList<QRectF> masonry(const QList<qreal> &aspectRatios, qreal width)
{
    return placeAll(aspectRatios, width).rects();
}

QList<int> masonryColumns(const QList<qreal> &aspectRatios, qreal width)
{
    return placeAll(aspectRatios, width).columns();
}

int gridColumnCount(qreal width)
{
    // The added gap pairs every tile with one gap. Width 1000 gives 1012 / 292, rounded up to 4
    // columns of 241, within the 280 maximum.
    return std::max(1, int(std::ceil((width + kGap) / (kGridMaxTileWidth + kGap))));
}

QRectF gridTile(int index, qreal width)
{
    const int columns = gridColumnCount(width);
    const qreal tileWidth = std::max<qreal>(0, (width - kGap * (columns - 1)) / columns);
    const int row = index / columns;
    const int column = index % columns;
    return {
        column * (tileWidth + kGap), row * (kGridTileHeight + kGap), tileWidth, kGridTileHeight};
}

QRectF listRow(int index, qreal width)
{
    return {0, index * (kListRowHeight + kListGap), width, kListRowHeight};
}

qreal contentHeight(StorageLayout layout, int count, qreal width, const QList<QRectF> &masonry)
{
    if (count <= 0)
        return 0;
    switch (layout) {
    case StorageLayout::list:
        return count * kListRowHeight + (count - 1) * kListGap;
    case StorageLayout::grid: {
        // Rounds up to whole rows: 5 items in 4 columns take 2 rows, 552 high.
        const int rows = (count + gridColumnCount(width) - 1) / gridColumnCount(width);
        return rows * kGridTileHeight + (rows - 1) * kGap;
    }
    case StorageLayout::block: {
        qreal bottom = 0;
        for (const QRectF &rect : masonry)
            bottom = std::max(bottom, rect.bottom());
        return bottom;
    }
    }
    return 0;
}

std::pair<int, int>
visibleRange(StorageLayout layout, int count, qreal width, qreal top, qreal bottom)
{
    if (count <= 0 || bottom < top)
        return {0, -1};
    qreal rowHeight = kListRowHeight + kListGap;
    int perRow = 1;
    if (layout == StorageLayout::grid) {
        rowHeight = kGridTileHeight + kGap;
        perRow = gridColumnCount(width);
    }
    // A gap counts with the row above it, so a band inside a gap still yields that row;
    // StorageArtifactView tests the rects again.
    const int firstRow = std::max(0, int(std::floor(top / rowHeight)));
    const int lastRow = std::max(0, int(std::floor(bottom / rowHeight)));
    const int first = std::min(count, firstRow * perRow);
    // Past the end, first stops at count and last at count - 1, which makes the range empty.
    const int last = std::min(count - 1, (lastRow + 1) * perRow - 1);
    return {first, last};
}

} // namespace StorageArtifactGeometry
