/*
 * Paints the panel's icons from strokes and circles given in grid coordinates and mapped onto a
 * box of the wanted size. draw() returns a painting function that can run later, and icon() passes
 * that function on to be made into a QIcon. A few glyphs are not painted here but handed to
 * MarketplaceGlyphs at the same size.
 */
#include "features/marketplace/desktop/panel/desktop_apps_glyphs.h"

#include "features/marketplace/controls/marketplace_glyphs.h"

#include "core/theme/theme_scope.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace DesktopAppsGlyphs {

namespace {

using GlyphIcon::at;
using GlyphIcon::circle;
using GlyphIcon::polyline;
using GlyphIcon::roundedRect;

// The head reaches 4.5 units up and to both sides from the tip, giving 45 degree strokes. With top
// 2 and bottom 14 it runs from (7.5, 9.5) to (12, 14) and back up to (16.5, 9.5).
void arrowDown(QPainter &painter, const QRectF &box, qreal top, qreal bottom)
{
    polyline(painter, box, {{12, top}, {12, bottom}});
    polyline(painter, box, {{7.5, bottom - 4.5}, {12, bottom}, {16.5, bottom - 4.5}});
}

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    GlyphIcon::setUpStroke(painter, box, color);
    switch (glyph) {
    case Glyph::apps:
        // Nine dots in three rows of three, 7 units apart.
        for (qreal x : {5.0, 12.0, 19.0}) {
            for (qreal y : {5.0, 12.0, 19.0})
                painter.drawEllipse(circle(box, x, y, 1.6));
        }
        break;
    case Glyph::busy:
        // An hourglass.
        polyline(painter, box, {{6, 3}, {18, 3}});
        polyline(painter, box, {{6, 21}, {18, 21}});
        // The left and right outlines both pass through (12, 12), which forms the neck.
        polyline(painter, box, {{7, 3}, {7, 7}, {12, 12}, {7, 17}, {7, 21}});
        polyline(painter, box, {{17, 3}, {17, 7}, {12, 12}, {17, 17}, {17, 21}});
        break;
    case Glyph::installed:
        painter.drawEllipse(circle(box, 12, 12, 9));
        polyline(painter, box, {{8, 12.5}, {11, 15.5}, {16.5, 9}});
        break;
    case Glyph::ready:
        // A package with an arrow into it.
        roundedRect(painter, box, 3, 10, 18, 11, 2);
        // The box starts at y 10, so an arrow ending at 14 reaches 4 units into it.
        arrowDown(painter, box, 2, 14);
        break;
    case Glyph::open:
        // Only the width is passed on, not the position. That is enough because draw() places the
        // box at 0, 0.
        MarketplaceGlyphs::draw(MarketplaceGlyphs::Glyph::open, int(box.width()))(painter, color);
        break;
    case Glyph::download:
        MarketplaceGlyphs::draw(MarketplaceGlyphs::Glyph::download, int(box.width()))(painter,
                                                                                      color);
        break;
    case Glyph::checkCircle:
        painter.drawEllipse(circle(box, 12, 12, 9));
        polyline(painter, box, {{8, 12}, {11, 15}, {16, 9}});
        break;
    case Glyph::downloadOutlined:
        arrowDown(painter, box, 4, 14);
        polyline(painter, box, {{4, 16}, {4, 20}, {20, 20}, {20, 16}});
        break;
    case Glyph::downloadForOffline:
        painter.setBrush(color);
        painter.drawEllipse(circle(box, 12, 12, 9.5));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::transparent));
        {
            QPen cut(color.lightness() > 128 ? Qt::black : Qt::white,
                     2 * GlyphIcon::unit(box),
                     Qt::SolidLine,
                     Qt::RoundCap,
                     Qt::RoundJoin);
            // Clear mode erases whatever the strokes cover, whatever the pen's colour, so the
            // arrow and the bar become see-through holes in the disc. This needs a paint target
            // with an alpha channel.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.setPen(cut);
            arrowDown(painter, box, 6.5, 14.5);
            polyline(painter, box, {{8, 17.5}, {16, 17.5}});
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        break;
    case Glyph::refresh:
        MarketplaceGlyphs::draw(MarketplaceGlyphs::Glyph::refresh, int(box.width()))(painter,
                                                                                     color);
        break;
    case Glyph::trash:
        MarketplaceGlyphs::draw(MarketplaceGlyphs::Glyph::trash, int(box.width()))(painter, color);
        break;
    }
}

} // namespace

GlyphIcon::Draw draw(Glyph glyph, int size)
{
    // Glyph and size are captured by value because the function outlives this call. Saving and
    // restoring keeps the pen, brush and composition mode from leaking into the caller's painting.
    return [glyph, size](QPainter &painter, const QColor &color) {
        painter.save();
        paintGlyph(painter, glyph, QRectF(0, 0, size, size), color);
        painter.restore();
    };
}

QIcon icon(Glyph glyph, int size, const QColor &color, const QWidget *widget)
{
    // The size is given twice, for the drawing and for the icon, and the two must match or the
    // glyph would not fill it.
    return MarketplaceGlyphs::iconOf(DesktopAppsGlyphs::draw(glyph, size), size, color, widget);
}

} // namespace DesktopAppsGlyphs
