/*
 * Draws the chat icons as strokes on a 24 x 24 grid that is mapped onto whatever box the caller
 * gives. paint sets up the pen once and then draws one glyph, directly or through the shared glyph
 * painters. icon wraps paint in a cached QIcon with a normal and a disabled colour, and themedIcon
 * takes those two colours from the widget's theme. No state is kept here: what is drawn depends on
 * the arguments, and the painter gets its own state back.
 */
#include "features/chat/view/chat_glyphs.h"

#include "core/theme/theme_scope.h"
#include "platform/controls/common_glyphs.h"
#include "platform/controls/control_icons.h"
#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

using namespace GlyphIcon;

namespace ChatGlyphs {

namespace {

// A four-pointed star around (cx, cy) with its tips r away. Each side is a curve whose control
// point is the centre, which pulls it inwards; with straight sides it would be a diamond. For 11,
// 12, 8 the tips are (11, 4), (19, 12), (11, 20) and (3, 12).
void sparkle(QPainter &painter, const QRectF &box, qreal cx, qreal cy, qreal r)
{
    QPainterPath path;
    path.moveTo(at(box, cx, cy - r));
    path.quadTo(at(box, cx, cy), at(box, cx + r, cy));
    path.quadTo(at(box, cx, cy), at(box, cx, cy + r));
    path.quadTo(at(box, cx, cy), at(box, cx - r, cy));
    path.quadTo(at(box, cx, cy), at(box, cx, cy - r));
    painter.drawPath(path);
}

// One drawing serves both thumbs, so a change to the points changes both. The inner save and
// restore keep the flip from reaching anything painted after it.
void thumb(QPainter &painter, const QRectF &box, bool down)
{
    painter.save();
    if (down) {
        // Mirrors top and bottom about the middle of the box: the origin moves to the centre, y is
        // negated, and the origin moves back. On the grid y = 3 lands on 21 and x stays as it is.
        painter.translate(box.center());
        painter.scale(1, -1);
        painter.translate(-box.center());
    }
    roundedRect(painter, box, 3, 10, 4, 11, 1);
    polyline(painter,
             box,
             {{7, 10},
              {11, 3},
              {13, 3},
              {14, 5},
              {13, 9},
              {19, 9},
              {21, 11},
              {19, 19},
              {17, 21},
              {7, 21}});
    painter.restore();
}

} // namespace

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    setUpStroke(painter, box, color);
    // There is no default case: a glyph added to the enum without a case here draws nothing, and
    // the compiler can warn about it.
    switch (glyph) {
    case Glyph::send:
        polyline(painter, box, {{12, 19}, {12, 5}});
        polyline(painter, box, {{5, 12}, {12, 5}, {19, 12}});
        break;
    case Glyph::stop:
        // The square is filled as well as outlined; the restore at the end takes the brush away
        // again.
        painter.setBrush(color);
        roundedRect(painter, box, 7, 7, 10, 10, 2);
        break;
    case Glyph::microphone:
        roundedRect(painter, box, 9, 3, 6, 11, 3);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // From 180 over 180 degrees is the lower half, which ends at y = 17 in the middle, where
        // the stem begins.
        painter.drawArc(rect(box, 5, 5, 14, 12), 180 * 16, 180 * 16);
        polyline(painter, box, {{12, 17}, {12, 21}});
        break;
    case Glyph::plus:
        CommonGlyphs::paint(painter, CommonGlyphs::Glyph::plus, box, color);
        break;
    case Glyph::copy:
        roundedRect(painter, box, 8, 8, 12, 12, 2);
        polyline(painter, box, {{16, 8}, {16, 5}, {4, 5}, {4, 16}, {8, 16}});
        break;
    case Glyph::quote:
        roundedRect(painter, box, 4, 7, 6, 5, 1);
        roundedRect(painter, box, 14, 7, 6, 5, 1);
        polyline(painter, box, {{10, 12}, {8, 17}});
        polyline(painter, box, {{20, 12}, {18, 17}});
        break;
    case Glyph::thumbUp:
        thumb(painter, box, false);
        break;
    case Glyph::thumbDown:
        thumb(painter, box, true);
        break;
    case Glyph::flag:
        polyline(painter, box, {{5, 21}, {5, 4}});
        polyline(painter, box, {{5, 4}, {19, 4}, {16, 9}, {19, 14}, {5, 14}});
        break;
    case Glyph::regenerate:
    case Glyph::refresh:
        // From 30 over 300 degrees leaves a gap of 60 degrees centred on the right. The
        // arrowhead's corner at (20, 9) sits by the start of the arc, near (19, 8).
        painter.drawArc(rect(box, 4, 4, 16, 16), 30 * 16, 300 * 16);
        polyline(painter, box, {{20, 4}, {20, 9}, {15, 9}});
        break;
    case Glyph::retry:
        // Starts at the top and runs counter-clockwise to three o'clock, leaving the upper right
        // quarter open. The arrowhead's corner (12, 4) is the arc's starting point.
        painter.drawArc(rect(box, 4, 4, 16, 16), 90 * 16, 270 * 16);
        polyline(painter, box, {{12, 1}, {12, 4}, {15, 4}});
        break;
    case Glyph::saveImage:
        polyline(painter, box, {{12, 3}, {12, 15}});
        polyline(painter, box, {{7, 10}, {12, 15}, {17, 10}});
        polyline(painter, box, {{4, 17}, {4, 20}, {20, 20}, {20, 17}});
        break;
    case Glyph::sparkle:
        sparkle(painter, box, 11, 12, 8);
        sparkle(painter, box, 19, 5, 3);
        break;
    case Glyph::image:
        roundedRect(painter, box, 3, 4, 18, 16, 2);
        painter.drawEllipse(circle(box, 9, 10, 2));
        polyline(painter, box, {{3, 18}, {9, 13}, {13, 16}, {16, 13}, {21, 17}});
        break;
    case Glyph::document:
        GlyphIcon::foldedPage(painter, box);
        polyline(painter, box, {{9, 13}, {15, 13}});
        polyline(painter, box, {{9, 17}, {15, 17}});
        break;
    case Glyph::search:
        painter.drawEllipse(circle(box, 11, 11, 6));
        polyline(painter, box, {{16, 16}, {20, 20}});
        break;
    case Glyph::pen:
        polyline(painter, box, {{4, 20}, {5, 15}, {16, 4}, {20, 8}, {9, 19}, {4, 20}});
        polyline(painter, box, {{14, 6}, {18, 10}});
        break;
    case Glyph::list:
        for (int y : {6, 12, 18}) {
            polyline(painter, box, {{9, qreal(y)}, {20, qreal(y)}});
            polyline(painter, box, {{4, qreal(y)}, {5, qreal(y)}});
        }
        break;
    case Glyph::info:
        CommonGlyphs::paint(painter, CommonGlyphs::Glyph::info, box, color);
        break;
    case Glyph::close:
        polyline(painter, box, {{6, 6}, {18, 18}});
        polyline(painter, box, {{18, 6}, {6, 18}});
        break;
    case Glyph::voice:
        // Each pair is a bar's x and its height, centred on y = 12: height 10 runs from 7 to 17.
        // Dividing by 2.0 keeps the half of an odd height.
        for (const auto &[x, h] : {std::pair{4, 4}, {8, 10}, {12, 16}, {16, 10}, {20, 4}})
            polyline(painter, box, {{qreal(x), 12 - h / 2.0}, {qreal(x), 12 + h / 2.0}});
        break;
    case Glyph::camera:
        polyline(painter,
                 box,
                 {{3, 8}, {3, 19}, {21, 19}, {21, 8}, {16, 8}, {14, 5}, {10, 5}, {8, 8}, {3, 8}});
        painter.drawEllipse(circle(box, 12, 13, 3.5));
        break;
    case Glyph::chevronRight:
        ControlIcons::paint(painter, ControlIcons::Glyph::chevronRight, box, color);
        break;
    case Glyph::chevronDown:
        ControlIcons::paint(painter, ControlIcons::Glyph::chevronDown, box, color);
        break;
    case Glyph::check:
        polyline(painter, box, {{5, 12}, {10, 17}, {19, 7}});
        break;
    case Glyph::tools:
        polyline(painter, box, {{14, 6}, {18, 2}, {22, 6}, {18, 10}, {14, 6}});
        polyline(painter, box, {{15, 9}, {4, 20}});
        break;
    case Glyph::translate:
        polyline(painter, box, {{3, 6}, {13, 6}});
        polyline(painter, box, {{8, 4}, {8, 6}});
        polyline(painter, box, {{11, 6}, {9, 11}, {4, 15}});
        polyline(painter, box, {{6, 9}, {12, 14}});
        polyline(painter, box, {{12, 21}, {16, 11}, {20, 21}});
        polyline(painter, box, {{13.5, 18}, {18.5, 18}});
        break;
    case Glyph::tasks:
        roundedRect(painter, box, 4, 4, 16, 16, 3);
        polyline(painter, box, {{8, 12}, {11, 15}, {16, 9}});
        break;
    }
    painter.restore();
}

QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabled, const QWidget *widget)
{
    // Without a widget the icon is made for a ratio of 1. The ratio is read at the call.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    // The name carries the glyph's enum number, so glyphs never share a name, not even regenerate
    // and refresh, which look the same. Size, ratio and colours are passed beside it.
    return GlyphIcon::cachedIcon(
        QStringLiteral("chat-glyph-") + QString::number(int(glyph)),
        size,
        ratio,
        {{color, QIcon::Normal, QIcon::Off}, {disabled, QIcon::Disabled, QIcon::Off}},
        [glyph, size](QPainter &painter, const QColor &tone) {
            // Painted in logical units, size by size, once for whichever tone is asked for; glyph
            // and size are captured by value, so the painter function does not depend on this
            // call's stack.
            paint(painter, glyph, QRectF(0, 0, size, size), tone);
        });
}

QIcon themedIcon(Glyph glyph, int size, const QWidget *widget)
{
    const VantleAppTheme &theme = ThemeScope::of(widget);
    return icon(glyph, size, theme.scheme.onSurface, theme.colors.textDisabled, widget);
}

} // namespace ChatGlyphs
