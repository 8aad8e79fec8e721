/*
 * Draws a second set of line icons on the same kind of grid, mapped into the target box by the
 * GlyphIcon helpers. paint() strokes one glyph between a save and a restore of the painter, and
 * railIcon() reuses it to produce a QIcon from the same strokes.
 */
#include "platform/controls/settings_row_glyphs.h"

#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using GlyphIcon::at;
using GlyphIcon::polyline;
using GlyphIcon::rect;
using GlyphIcon::roundedRect;
using GlyphIcon::unit;

} // namespace

namespace SettingsRowGlyphs {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    switch (glyph) {
    case Glyph::person:
        painter.drawEllipse(rect(box, 8, 3.5, 8, 8));
        {
            // The path needs its own block: without it, the later case labels would jump past its
            // initialisation, which C++ does not allow.
            QPainterPath body;
            body.moveTo(at(box, 4, 20.5));
            // The curve does not reach its control points: its top lies at (20.5 + 3 * 15 + 3 * 15
            // + 20.5) / 8, about 16.4, well below the head, which ends at 11.5.
            body.cubicTo(at(box, 4, 15), at(box, 20, 15), at(box, 20, 20.5));
            painter.drawPath(body);
        }
        break;
    case Glyph::document:
        polyline(painter, box, {{14, 3}, {6, 3}, {6, 21}, {18, 21}, {18, 7}, {14, 3}});
        polyline(painter, box, {{14, 3}, {14, 7}, {18, 7}});
        polyline(painter, box, {{9, 12}, {15, 12}});
        polyline(painter, box, {{9, 16}, {15, 16}});
        break;
    case Glyph::cache:
        painter.drawEllipse(rect(box, 4, 3, 16, 5));
        {
            QPainterPath sides;
            // The sides start at 5.5, the middle of the top ellipse (3 + 5 / 2), where it is
            // widest, so they meet it without a step.
            sides.moveTo(at(box, 4, 5.5));
            sides.lineTo(at(box, 4, 18.5));
            sides.cubicTo(at(box, 4, 22), at(box, 20, 22), at(box, 20, 18.5));
            sides.lineTo(at(box, 20, 5.5));
            // A second moveTo() starts a separate stroke, so no line joins the outline to the
            // seam. The seam's control points lie 3.5 below its ends, as in the bottom curve,
            // which keeps the two parallel.
            sides.moveTo(at(box, 4, 12));
            sides.cubicTo(at(box, 4, 15.5), at(box, 20, 15.5), at(box, 20, 12));
            painter.drawPath(sides);
        }
        break;
    case Glyph::signOut:
        polyline(painter, box, {{10, 4}, {5, 4}, {5, 20}, {10, 20}});
        polyline(painter, box, {{10, 12}, {20, 12}});
        polyline(painter, box, {{16, 8}, {20, 12}, {16, 16}});
        break;
    case Glyph::deleteAccount:
        polyline(painter, box, {{4, 6.5}, {20, 6.5}});
        polyline(painter, box, {{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}});
        polyline(painter, box, {{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
        polyline(painter, box, {{10, 10.5}, {10, 16.5}});
        polyline(painter, box, {{14, 10.5}, {14, 16.5}});
        break;
    case Glyph::organization:
        roundedRect(painter, box, 4, 4, 10, 17, 1.5);
        // The wing starts at the tower's right edge, 4 + 10 = 14, and its last stretch runs back
        // along the tower's bottom at 4 + 17 = 21 as the ground line.
        polyline(painter, box, {{14, 10}, {20, 10}, {20, 21}, {2, 21}});
        polyline(painter, box, {{7.5, 8}, {10.5, 8}});
        polyline(painter, box, {{7.5, 12}, {10.5, 12}});
        polyline(painter, box, {{7.5, 16}, {10.5, 16}});
        break;
    case Glyph::camera:
        roundedRect(painter, box, 3, 7, 18, 13, 2.5);
        polyline(painter, box, {{8, 7}, {9.5, 4.5}, {14.5, 4.5}, {16, 7}});
        painter.drawEllipse(rect(box, 8.5, 9.5, 7, 7));
        break;
    case Glyph::check:
        polyline(painter, box, {{5, 12.5}, {10, 17.5}, {19, 7}});
        break;
    case Glyph::chevronRight:
        polyline(painter, box, {{9, 6}, {15, 12}, {9, 18}});
        break;
    }
    painter.restore();
}

QIcon railIcon(Glyph glyph, int size, const QWidget *widget)
{
    // The lambda captures by reference, so it can be used only while this call is running. The
    // colour comes from GlyphIcon::railIcon(), and the glyph fills the whole square of the given
    // size.
    return GlyphIcon::railIcon(size, widget, [&](QPainter &painter, const QColor &color) {
        paint(painter, glyph, QRectF(0, 0, size, size), color);
    });
}

} // namespace SettingsRowGlyphs
