/*
 * Draws the marketplace's glyphs as strokes and hands them out as paint callbacks or icons. draw
 * binds a glyph to a size and returns a callback that runs paintGlyph with the colour given at
 * paint time; icon and iconOf turn such a callback into a QIcon with a normal and a disabled
 * colour. The shapes are written in small units centred on 12, 12 and are passed to the GlyphIcon
 * helpers together with the box, so one set of coordinates serves every size.
 */
#include "features/marketplace/controls/marketplace_glyphs.h"

#include "core/theme/theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace MarketplaceGlyphs {

namespace {

using GlyphIcon::circle;
using GlyphIcon::polyline;
using GlyphIcon::roundedRect;

// Leaves the painter's state changed, so a caller has to save and restore around it, as draw does.
// The switch has no default: a glyph added to the enum without a case here would get no shape.
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    // Has to come first, because the cases below rely on this stroke and set no pen of their own.
    GlyphIcon::setUpStroke(painter, box, color);
    switch (glyph) {
    case Glyph::grid:
        // Tiles 7 wide at 3 and 14 leave a gap of 14 - 10 = 4 and span 3 to 21.
        roundedRect(painter, box, 3, 3, 7, 7, 1.5);
        roundedRect(painter, box, 14, 3, 7, 7, 1.5);
        roundedRect(painter, box, 3, 14, 7, 7, 1.5);
        roundedRect(painter, box, 14, 14, 7, 7, 1.5);
        break;
    case Glyph::desktop:
        roundedRect(painter, box, 2, 3, 20, 14, 2);
        polyline(painter, box, {{8, 21}, {16, 21}});
        polyline(painter, box, {{12, 17}, {12, 21}});
        break;
    case Glyph::apps:
    case Glyph::marketplace:
        roundedRect(painter, box, 4, 4, 7, 7, 1.5);
        roundedRect(painter, box, 13, 4, 7, 7, 1.5);
        roundedRect(painter, box, 4, 13, 7, 7, 1.5);
        // The circle takes the place of the fourth tile: a centre of 16.5 and a radius of 3.5
        // cover 13 to 20, as the tiles beside and above it do.
        painter.drawEllipse(circle(box, 16.5, 16.5, 3.5));
        break;
    case Glyph::search:
        painter.drawEllipse(circle(box, 11, 11, 7));
        // The handle starts at the lens's edge, which lies on the diagonal at about 11 + 7 * 0.71
        // = 16.
        polyline(painter, box, {{16, 16}, {21, 21}});
        break;
    case Glyph::searchMiss:
        painter.drawEllipse(circle(box, 11, 11, 7));
        polyline(painter, box, {{16, 16}, {21, 21}});
        // The lens and handle are those of search; the cross is centred on 11, 11, the middle of
        // the lens.
        polyline(painter, box, {{8.5, 8.5}, {13.5, 13.5}});
        polyline(painter, box, {{13.5, 8.5}, {8.5, 13.5}});
        break;
    case Glyph::clear:
        polyline(painter, box, {{6, 6}, {18, 18}});
        polyline(painter, box, {{18, 6}, {6, 18}});
        break;
    case Glyph::info:
        painter.drawEllipse(circle(box, 12, 12, 9));
        polyline(painter, box, {{12, 11}, {12, 16}});
        // A line of almost no length, so that the pen's width makes the dot of the "i".
        polyline(painter, box, {{12, 8}, {12, 8.01}});
        break;
    case Glyph::settings:
        painter.drawEllipse(circle(box, 12, 12, 3));
        painter.drawEllipse(circle(box, 12, 12, 8));
        // Four teeth, one on each side, running outwards from the ring of radius 8: the top one
        // ends at 12 - 8 = 4. The first entry names std::array so the list has a type to deduce,
        // and the others convert to it.
        for (const auto &[x1, y1, x2, y2] : {std::array<qreal, 4>{12, 1.5, 12, 4},
                                             {12, 20, 12, 22.5},
                                             {1.5, 12, 4, 12},
                                             {20, 12, 22.5, 12}})
            polyline(painter, box, {{x1, y1}, {x2, y2}});
        break;
    case Glyph::more:
        for (qreal x : {5.0, 12.0, 19.0})
            painter.drawEllipse(circle(box, x, 12, 1.2));
        break;
    case Glyph::check:
        polyline(painter, box, {{5, 12.5}, {10, 17.5}, {19, 7}});
        break;
    case Glyph::status:
        // The brush fills the circle, making it a solid dot. No other case sets the brush, and the
        // restore in draw takes it back.
        painter.setBrush(color);
        painter.drawEllipse(circle(box, 12, 12, 4));
        break;
    case Glyph::pause:
        polyline(painter, box, {{9, 5}, {9, 19}});
        polyline(painter, box, {{15, 5}, {15, 19}});
        break;
    case Glyph::play:
        // The first point is repeated at the end to close the triangle.
        polyline(painter, box, {{7, 4}, {19, 12}, {7, 20}, {7, 4}});
        break;
    // The braces give the locals a scope of their own; without them the later case labels would
    // jump past their initialisation, which C++ forbids.
    case Glyph::refresh: {
        QPainterPath arc;
        const QRectF ring = circle(box, 12, 12, 8);
        // Moves to the start of the arc, as arcTo would otherwise draw a line to it from 0, 0.
        // Angles are in degrees, counterclockwise from the right, so 60 plus 280 ends at 340 and
        // leaves 80 degrees open on the right for the arrowhead.
        arc.arcMoveTo(ring, 60);
        arc.arcTo(ring, 60, 280);
        painter.drawPath(arc);
        polyline(painter, box, {{16, 3.5}, {16.2, 7.1}, {12.6, 7.6}});
        break;
    }
    case Glyph::download:
        polyline(painter, box, {{12, 3}, {12, 15}});
        // The arrowhead's tip is at 12, 15, where the shaft ends.
        polyline(painter, box, {{7.5, 10.5}, {12, 15}, {16.5, 10.5}});
        polyline(painter, box, {{4, 20}, {20, 20}});
        break;
    case Glyph::plus:
        polyline(painter, box, {{12, 5}, {12, 19}});
        polyline(painter, box, {{5, 12}, {19, 12}});
        break;
    case Glyph::open:
        roundedRect(painter, box, 3, 5, 16, 16, 2);
        // The corner at 21, 3 is also the start of the diagonal below, so the two lines form one
        // arrow.
        polyline(painter, box, {{13, 3}, {21, 3}, {21, 11}});
        polyline(painter, box, {{21, 3}, {11, 13}});
        break;
    case Glyph::trash:
        polyline(painter, box, {{4, 6}, {20, 6}});
        polyline(painter, box, {{9, 6}, {9, 3}, {15, 3}, {15, 6}});
        polyline(painter, box, {{6, 6}, {7, 21}, {17, 21}, {18, 6}});
        break;
    case Glyph::copy:
        roundedRect(painter, box, 9, 9, 12, 12, 2);
        // The back sheet is an open line that stops short of the front one, which begins at 9, 9,
        // so no hidden edges show through. Its corners are cut by one unit rather than rounded.
        polyline(
            painter, box, {{5, 15}, {4, 15}, {3, 14}, {3, 4}, {4, 3}, {14, 3}, {15, 4}, {15, 5}});
        break;
    case Glyph::emptyCircle:
        painter.drawEllipse(circle(box, 12, 12, 8));
        break;
    case Glyph::building:
        roundedRect(painter, box, 5, 3, 14, 18, 1);
        for (qreal y : {7.0, 11.0, 15.0}) {
            polyline(painter, box, {{9, y}, {9.01, y}});
            polyline(painter, box, {{15, y}, {15.01, y}});
        }
        break;
    case Glyph::warning:
        polyline(painter, box, {{12, 3}, {22, 20}, {2, 20}, {12, 3}});
        polyline(painter, box, {{12, 9}, {12, 14}});
        polyline(painter, box, {{12, 17}, {12, 17.01}});
        break;
    case Glyph::login:
        polyline(painter, box, {{14, 3}, {20, 3}, {20, 21}, {14, 21}});
        polyline(painter, box, {{3, 12}, {14, 12}});
        polyline(painter, box, {{10, 8}, {14, 12}, {10, 16}});
        break;
    case Glyph::credits:
        painter.drawEllipse(circle(box, 12, 12, 9));
        painter.drawEllipse(circle(box, 12, 12, 4.5));
        break;
    case Glyph::sparkles:
        // A star with four points: the tips lie 9 units from 12, 12, with inner corners at 10 and
        // 14 between them, and the last point closes the outline.
        polyline(painter,
                 box,
                 {{12, 3},
                  {14, 10},
                  {21, 12},
                  {14, 14},
                  {12, 21},
                  {10, 14},
                  {3, 12},
                  {10, 10},
                  {12, 3}});
        break;
    case Glyph::presentation:
        roundedRect(painter, box, 3, 4, 18, 12, 1.5);
        polyline(painter, box, {{12, 16}, {12, 21}});
        polyline(painter, box, {{8, 21}, {16, 21}});
        polyline(painter, box, {{7, 12}, {10, 9}, {13, 11}, {17, 7}});
        break;
    case Glyph::workflow:
        roundedRect(painter, box, 3, 3, 7, 7, 1.5);
        roundedRect(painter, box, 14, 14, 7, 7, 1.5);
        // Leaves the first box at the middle of its lower edge, 3 + 3.5 = 6.5, and enters the
        // second at the middle of its left edge, 14 + 3.5 = 17.5.
        polyline(painter, box, {{6.5, 10}, {6.5, 17.5}, {14, 17.5}});
        break;
    case Glyph::shieldCheck:
        polyline(painter,
                 box,
                 {{12, 2.5}, {20, 5.5}, {20, 11}, {12, 21.5}, {4, 11}, {4, 5.5}, {12, 2.5}});
        polyline(painter, box, {{8.5, 11.5}, {11, 14}, {15.5, 9}});
        break;
    case Glyph::wandSparkles:
        polyline(painter, box, {{4, 20}, {15, 9}});
        polyline(painter, box, {{13, 7}, {17, 11}});
        polyline(painter, box, {{18, 2}, {18, 6}});
        polyline(painter, box, {{16, 4}, {20, 4}});
        break;
    case Glyph::clapperboard:
        roundedRect(painter, box, 3, 9, 18, 12, 1.5);
        polyline(painter, box, {{3, 9}, {20, 4}});
        polyline(painter, box, {{8, 7.5}, {10, 10}});
        polyline(painter, box, {{14, 6}, {16, 9}});
        break;
    case Glyph::chartCandlestick:
        roundedRect(painter, box, 5, 8, 4, 8, 1);
        roundedRect(painter, box, 15, 5, 4, 9, 1);
        // The wicks stop at the candle's body, which runs from 8 to 16, because a line through the
        // unfilled body would show.
        polyline(painter, box, {{7, 4}, {7, 8}});
        polyline(painter, box, {{7, 16}, {7, 20}});
        polyline(painter, box, {{17, 2}, {17, 5}});
        polyline(painter, box, {{17, 14}, {17, 20}});
        break;
    case Glyph::box:
        polyline(
            painter, box, {{12, 2.5}, {21, 7}, {21, 17}, {12, 21.5}, {3, 17}, {3, 7}, {12, 2.5}});
        // The inner edges meet at 12, 11.5, which makes the outline read as a cube.
        polyline(painter, box, {{3, 7}, {12, 11.5}, {21, 7}});
        polyline(painter, box, {{12, 11.5}, {12, 21.5}});
        break;
    case Glyph::database:
        painter.drawEllipse(GlyphIcon::rect(box, 4, 3, 16, 5));
        polyline(painter, box, {{4, 5.5}, {4, 18.5}});
        polyline(painter, box, {{20, 5.5}, {20, 18.5}});
        // drawArc counts in sixteenths of a degree. Starting on the left and sweeping 180 degrees
        // counterclockwise draws just the lower half, the front rim. The sides end at 18.5, the
        // middle height of the lowest ellipse, 16 + 2.5.
        painter.drawArc(GlyphIcon::rect(box, 4, 9, 16, 5), 180 * 16, 180 * 16);
        painter.drawArc(GlyphIcon::rect(box, 4, 16, 16, 5), 180 * 16, 180 * 16);
        break;
    case Glyph::bot:
        roundedRect(painter, box, 4, 8, 16, 12, 2);
        polyline(painter, box, {{12, 4}, {12, 8}});
        polyline(painter, box, {{9, 13}, {9, 15}});
        polyline(painter, box, {{15, 13}, {15, 15}});
        break;
    case Glyph::code2:
        polyline(painter, box, {{8, 7}, {3, 12}, {8, 17}});
        polyline(painter, box, {{16, 7}, {21, 12}, {16, 17}});
        polyline(painter, box, {{13.5, 4}, {10.5, 20}});
        break;
    case Glyph::image:
        roundedRect(painter, box, 3, 3, 18, 18, 2);
        painter.drawEllipse(circle(box, 9, 9, 2));
        polyline(painter, box, {{21, 15}, {16, 10}, {5, 21}});
        break;
    }
}

} // namespace

// Names are matched exactly, and an unknown or empty one gives sparkles, so a caller has a glyph
// to draw in either case.
Glyph presetGlyph(const QString &preset)
{
    // Built once, on the first call, and only read afterwards.
    static const QHash<QString, Glyph> glyphs = {{u"sparkles"_s, Glyph::sparkles},
                                                 {u"presentation"_s, Glyph::presentation},
                                                 {u"workflow"_s, Glyph::workflow},
                                                 {u"shield-check"_s, Glyph::shieldCheck},
                                                 {u"wand-sparkles"_s, Glyph::wandSparkles},
                                                 {u"clapperboard"_s, Glyph::clapperboard},
                                                 {u"chart-candlestick"_s, Glyph::chartCandlestick},
                                                 {u"box"_s, Glyph::box},
                                                 {u"database"_s, Glyph::database},
                                                 {u"bot"_s, Glyph::bot},
                                                 {u"code-2"_s, Glyph::code2},
                                                 {u"image"_s, Glyph::image}};
    return glyphs.value(preset, Glyph::sparkles);
}

GlyphIcon::Draw draw(Glyph glyph, int size)
{
    // Glyph and size are captured by value, so the callback can outlive this call. It paints from
    // the painter's origin, so a caller moves the painter first, as the filter chip does.
    return [glyph, size](QPainter &painter, const QColor &color) {
        painter.save();
        paintGlyph(painter, glyph, QRectF(0, 0, size, size), color);
        painter.restore();
    };
}

// The colours are read at the time of the call, so an icon has to be made again after a theme
// change. draw should paint at the same size that is passed here.
QIcon iconOf(const GlyphIcon::Draw &draw, int size, const QColor &color, const QWidget *widget)
{
    const VantleAppTheme &theme = ThemeScope::of(widget);
    // Without a widget there is no screen to ask, so one pixel per unit is assumed.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    return GlyphIcon::icon(size,
                           ratio,
                           {{color, QIcon::Normal, QIcon::Off},
                            {theme.colors.textDisabled, QIcon::Disabled, QIcon::Off}},
                           draw);
}

QIcon icon(Glyph glyph, int size, const QColor &color, const QWidget *widget)
{
    // The size goes to both calls, so the glyph fills exactly the icon's square.
    return iconOf(draw(glyph, size), size, color, widget);
}

} // namespace MarketplaceGlyphs
