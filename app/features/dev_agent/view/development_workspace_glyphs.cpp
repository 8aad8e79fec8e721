/*
 * Draws the workspace's line icons from coordinates on the shared grid and wraps them as icons.
 * paint sets up one stroke for the box and colour, then draws the glyph's shapes or hands over to
 * the shared glyph painters. icon goes through the same paint, so a glyph looks alike whether it
 * is painted directly or shown as an icon.
 */
#include "features/dev_agent/view/development_workspace_glyphs.h"

#include "platform/controls/common_glyphs.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace DevelopmentWorkspaceGlyphs {

using GlyphIcon::at;
using GlyphIcon::polyline;

void paint(QPainter &painter, const QRectF &box, const QColor &color, Glyph glyph)
{
    // Paired with the restore at the end: the cases leave the switch by break, since a return
    // would leave the caller's painter with this pen.
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    switch (glyph) {
    case Glyph::terminal:
        GlyphIcon::roundedRect(painter, box, 3, 4, 18, 16, 2);
        polyline(painter, box, {{7, 9}, {10, 12}, {7, 15}});
        polyline(painter, box, {{12, 15}, {17, 15}});
        break;
    case Glyph::noteAdd:
        GlyphIcon::foldedPage(painter, box);
        polyline(painter, box, {{12, 11}, {12, 17}});
        polyline(painter, box, {{9, 14}, {15, 14}});
        break;
    case Glyph::pencil:
        polyline(painter, box, {{4, 20}, {4, 16}, {15, 5}, {19, 9}, {8, 20}, {4, 20}});
        polyline(painter, box, {{13, 7}, {17, 11}});
        break;
    case Glyph::circleMinus:
        painter.drawEllipse(GlyphIcon::circle(box, 12, 12, 9));
        polyline(painter, box, {{8, 12}, {16, 12}});
        break;
    case Glyph::puzzle: {
        // A piece with a knob on top and one on the right.
        QPainterPath path;
        path.moveTo(at(box, 4, 8));
        path.lineTo(at(box, 9, 8));
        // Qt counts angles counter-clockwise from three o'clock, so starting at 180 with a sweep
        // of -180 runs clockwise, from the left over the top.
        path.arcTo(GlyphIcon::rect(box, 9, 4, 4, 4), 180, -180);
        path.lineTo(at(box, 17, 8));
        path.lineTo(at(box, 17, 12));
        // Starts at the top and runs clockwise by the right side to the bottom, so this knob
        // points outwards too.
        path.arcTo(GlyphIcon::rect(box, 17, 12, 4, 4), 90, -180);
        path.lineTo(at(box, 17, 20));
        path.lineTo(at(box, 4, 20));
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    case Glyph::chatBubble:
        polyline(
            painter, box, {{4, 5}, {20, 5}, {20, 16}, {10, 16}, {6, 20}, {6, 16}, {4, 16}, {4, 5}});
        break;
    case Glyph::info:
        CommonGlyphs::paint(painter, CommonGlyphs::Glyph::info, box, color);
        break;
    case Glyph::chevronRight:
        ControlIcons::paint(painter, ControlIcons::Glyph::chevronRight, box, color);
        break;
    case Glyph::chevronDown:
        ControlIcons::paint(painter, ControlIcons::Glyph::chevronDown, box, color);
        break;
    }
    painter.restore();
}

QIcon icon(Glyph glyph, int size, const QColor &color, const QWidget *widget)
{
    // The callback paints in the tint it is handed, not in the color passed to icon.
    return GlyphIcon::tintedIcon(
        size, color, color, widget, [glyph, size](QPainter &painter, const QColor &tint) {
            paint(painter, QRectF(0, 0, size, size), tint, glyph);
        });
}

} // namespace DevelopmentWorkspaceGlyphs
