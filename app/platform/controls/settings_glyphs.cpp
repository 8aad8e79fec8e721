/*
 * Draws line icons from coordinates on a 24 by 24 grid, which the GlyphIcon helpers map into the
 * target box. paint() saves the painter, sets up the stroke, draws the strokes of one glyph and
 * restores the painter, so the caller's pen and brush are unaffected.
 */
#include "platform/controls/settings_glyphs.h"

#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using GlyphIcon::at;
using GlyphIcon::circle;
using GlyphIcon::polyline;
using GlyphIcon::rect;
using GlyphIcon::unit;

// Two arcs chasing each other, with their heads.
void paintArrows(QPainter &painter, const QRectF &box)
{
    const QRectF face = circle(box, 12, 12, 7.5);
    // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock. The arcs
    // run from 20 to 160 and from 200 to 340 degrees, which leaves a 40 degree gap on each side
    // for the heads.
    painter.drawArc(face, 20 * 16, 140 * 16);
    painter.drawArc(face, 200 * 16, 140 * 16);
    polyline(painter, box, {{16.5, 3.8}, {19.2, 5.6}, {18.6, 8.8}});
    // This head is the first one turned half round the centre (12, 12): 16.5, 3.8 becomes 24 -
    // 16.5, 24 - 3.8, which is 7.5, 20.2. Changing one head means changing both.
    polyline(painter, box, {{7.5, 20.2}, {4.8, 18.4}, {5.4, 15.2}});
}

} // namespace

namespace SettingsGlyphs {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    // A glyph without a case here draws nothing. Cases have to break and not return, or restore()
    // would be skipped.
    switch (glyph) {
    case Glyph::theme: {
        // A disc, half filled.
        const QRectF face = circle(box, 12, 12, 8);
        painter.drawEllipse(face);
        QPainterPath half;
        half.moveTo(at(box, 12, 4));
        // Unlike drawArc(), arcTo() takes whole degrees. It starts at the top, where moveTo()
        // already stands, and sweeps through the left to the bottom, so closing the path fills the
        // left half.
        half.arcTo(face, 90, 180);
        half.closeSubpath();
        painter.fillPath(half, color);
        break;
    }
    case Glyph::language: {
        painter.drawEllipse(circle(box, 12, 12, 8.5));
        // The inner ellipse spans 3.5 to 20.5 vertically, the same as the circle of radius 8.5, so
        // the two touch at the poles.
        painter.drawEllipse(rect(box, 8.5, 3.5, 7, 17));
        polyline(painter, box, {{3.5, 12}, {20.5, 12}});
        break;
    }
    case Glyph::update:
        // An arrow down into a tray.
        polyline(painter, box, {{12, 3.5}, {12, 14.5}});
        polyline(painter, box, {{7.5, 10}, {12, 14.5}, {16.5, 10}});
        polyline(painter, box, {{4, 14.5}, {4, 19.5}, {20, 19.5}, {20, 14.5}});
        break;
    case Glyph::cycle:
        paintArrows(painter, box);
        break;
    case Glyph::notifications: {
        QPainterPath bell;
        bell.moveTo(at(box, 6, 16.5));
        bell.lineTo(at(box, 6, 10.5));
        // The negative sweep goes clockwise over the top, from (6, 10.5) to (18, 10.5), and so
        // joins both straight sides.
        bell.arcTo(rect(box, 6, 4.5, 12, 12), 180, -180);
        bell.lineTo(at(box, 18, 16.5));
        painter.drawPath(bell);
        polyline(painter, box, {{4, 16.5}, {20, 16.5}});
        painter.drawArc(rect(box, 10, 17.5, 4, 3), 180 * 16, 180 * 16);
        break;
    }
    case Glyph::camera:
        // drawRoundedRect() does not know the grid, so the corner radii are scaled by unit(box) to
        // grow with the icon.
        painter.drawRoundedRect(rect(box, 3, 7, 18, 13), 2 * unit(box), 2 * unit(box));
        polyline(painter, box, {{8.5, 7}, {10, 4.5}, {14, 4.5}, {15.5, 7}});
        painter.drawEllipse(circle(box, 12, 13.5, 3.5));
        break;
    case Glyph::microphone:
        painter.drawRoundedRect(rect(box, 9, 3, 6, 11), 3 * unit(box), 3 * unit(box));
        // The lower half of this ellipse ends at 5 + 12 = 17, where the stem below begins.
        painter.drawArc(rect(box, 5.5, 5, 13, 12), 180 * 16, 180 * 16);
        polyline(painter, box, {{12, 17}, {12, 21}});
        break;
    case Glyph::photos:
        painter.drawRoundedRect(rect(box, 3, 4, 18, 16), 2 * unit(box), 2 * unit(box));
        painter.drawEllipse(circle(box, 8.5, 9.5, 1.5));
        polyline(painter, box, {{3.5, 17.5}, {9, 12.5}, {13, 16}, {16, 13}, {20.5, 17}});
        break;
    case Glyph::photoSave:
        painter.drawRoundedRect(rect(box, 3, 4, 18, 16), 2 * unit(box), 2 * unit(box));
        polyline(painter, box, {{12, 8}, {12, 15.5}});
        polyline(painter, box, {{8.8, 12.5}, {12, 15.7}, {15.2, 12.5}});
        break;
    case Glyph::speech:
        painter.drawRoundedRect(rect(box, 3, 4, 18, 12.5), 3 * unit(box), 3 * unit(box));
        polyline(painter, box, {{8, 16.5}, {7, 20.5}, {12, 16.5}});
        polyline(painter, box, {{8, 9}, {8, 11.5}});
        polyline(painter, box, {{12, 7.5}, {12, 13}});
        polyline(painter, box, {{16, 9}, {16, 11.5}});
        break;
    case Glyph::chevronRight:
        polyline(painter, box, {{9, 6}, {15, 12}, {9, 18}});
        break;
    case Glyph::openSettings: {
        // A box with an arrow leaving it.
        polyline(painter, box, {{11, 5}, {5, 5}, {5, 19}, {19, 19}, {19, 13}});
        polyline(painter, box, {{13.5, 4.5}, {19.5, 4.5}, {19.5, 10.5}});
        polyline(painter, box, {{19.5, 4.5}, {11.5, 12.5}});
        break;
    }
    }
    painter.restore();
}

} // namespace SettingsGlyphs
