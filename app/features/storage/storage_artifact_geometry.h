#pragma once

#include "features/storage/storage_layout.h"

#include <QList>
#include <QRectF>

// Where the cards and rows of the artifact area go, computed from the width and the number of
// items (and, for the block layout, their preview proportions), never by measuring a card.
namespace StorageArtifactGeometry {

constexpr qreal kGap = 12;
constexpr qreal kListGap = 8;
constexpr qreal kListRowHeight = 88;
constexpr qreal kListThumbnail = 72;
constexpr qreal kGridMaxTileWidth = 280;
constexpr qreal kGridTileHeight = 270;
// The text block under a card's thumbnail; also what the block layout adds to a thumbnail's
// height when it estimates a card.
constexpr qreal kCardTextHeight = 94;

int masonryColumnCount(qreal width);
qreal masonryColumnWidth(qreal width);
// The cards of the block layout for previews of these aspect ratios, in listing order: each
// goes to the shortest column by estimate (the sum of its cards' heights, gaps left out), the
// leftmost on a tie (see StorageMasonryPlacement).
QList<QRectF> masonry(const QList<qreal> &aspectRatios, qreal width);
// Which column each card of masonry() went to.
QList<int> masonryColumns(const QList<qreal> &aspectRatios, qreal width);

int gridColumnCount(qreal width);
QRectF gridTile(int index, qreal width);
QRectF listRow(int index, qreal width);

// The height of the whole area for count items; the block layout needs its rects.
qreal contentHeight(StorageLayout layout, int count, qreal width, const QList<QRectF> &masonry);
// The first and the last index whose rect meets the band [top, bottom] in the list and grid
// layouts; an empty range when none does.
std::pair<int, int>
visibleRange(StorageLayout layout, int count, qreal width, qreal top, qreal bottom);

} // namespace StorageArtifactGeometry
