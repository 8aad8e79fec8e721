/*
 * Strokes a shared line icon into a box, from points on GlyphIcon's grid, and leaves the painter's
 * own settings as they were.
 */
#include "platform/controls/common_glyphs.h"

#include "platform/controls/glyph_icon.h"

#include <QPainter>

namespace CommonGlyphs {

using GlyphIcon::polyline;

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    switch (glyph) {
    case Glyph::plus:
        // Both bars run from 5 to 19 and cross at 12, the middle of the grid.
        polyline(painter, box, {{12, 5}, {12, 19}});
        polyline(painter, box, {{5, 12}, {19, 12}});
        break;
    case Glyph::info:
        painter.drawEllipse(GlyphIcon::circle(box, 12, 12, 9));
        polyline(painter, box, {{12, 11}, {12, 16}});
        // A stroke of almost no length: its round caps make the dot.
        polyline(painter, box, {{12, 8}, {12, 8.01}});
        break;
    }
    painter.restore();
}

} // namespace CommonGlyphs
