#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Line icons that more than one area draws the same, on GlyphIcon's 24 x 24 grid: the
// areas' glyph sets paint them through here. The chevrons are ControlIcons'.
namespace CommonGlyphs {

enum class Glyph {
    plus,
    info,
};

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);

} // namespace CommonGlyphs
