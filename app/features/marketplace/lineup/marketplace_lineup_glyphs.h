#pragma once

#include "platform/controls/glyph_icon.h"

#include <QColor>
#include <QRectF>

class QPainter;

// The lineup's own glyphs on GlyphIcon's 24-unit grid.
namespace MarketplaceLineupGlyphs {

// The rounded five-pointed star, filled or outlined.
void star(QPainter &painter, const QRectF &box, const QColor &color, bool filled);
GlyphIcon::Draw chevronLeft(int size);
GlyphIcon::Draw chevronRight(int size);
// A plain app tile, the default icon of a logo plate.
void appTile(QPainter &painter, const QRectF &box, const QColor &color);

} // namespace MarketplaceLineupGlyphs
