/*
 * Draws the lineup's star, chevrons and app tile as vector shapes. The star and the tile paint
 * straight into the caller's box and restore the painter afterwards, while the chevron functions
 * return a closure that paints later, in a square at the painter's origin. Coordinates are grid
 * units scaled to the box, so a shape keeps its proportions at other sizes.
 */
#include "features/marketplace/lineup/marketplace_lineup_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace MarketplaceLineupGlyphs {

void star(QPainter &painter, const QRectF &box, const QColor &color, bool filled)
{
    QPainterPath path;
    // An upright star reaches 9.6 units up but only about 7.8 down (9.6 * cos 36°), so its centre
    // sits a little below 12.
    const QPointF centre = GlyphIcon::at(box, 12, 12.6);
    const qreal outer = 9.6 * GlyphIcon::unit(box);
    const qreal inner = 4.3 * GlyphIcon::unit(box);
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        // Starts straight up, since y grows downwards, and turns 36 degrees a step: even steps are
        // tips, odd ones notches.
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A round join on a thin pen gives the rounded points of the design.
    QPen pen(color, 1.6 * GlyphIcon::unit(box), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
    painter.drawPath(path);
    painter.restore();
}

GlyphIcon::Draw chevronLeft(int size)
{
    return [size](QPainter &painter, const QColor &color) {
        const QRectF box(0, 0, size, size);
        GlyphIcon::setUpStroke(painter, box, color);
        GlyphIcon::polyline(painter, box, {{15, 6}, {9, 12}, {15, 18}});
    };
}

GlyphIcon::Draw chevronRight(int size)
{
    return [size](QPainter &painter, const QColor &color) {
        const QRectF box(0, 0, size, size);
        GlyphIcon::setUpStroke(painter, box, color);
        GlyphIcon::polyline(painter, box, {{9, 6}, {15, 12}, {9, 18}});
    };
}

void appTile(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    GlyphIcon::roundedRect(painter, box, 4, 4, 7, 7, 1.5);
    GlyphIcon::roundedRect(painter, box, 13, 4, 7, 7, 1.5);
    GlyphIcon::roundedRect(painter, box, 4, 13, 7, 7, 1.5);
    // Spans 13 to 20 both ways (16.5 ± 3.5), the place a fourth square would take.
    painter.drawEllipse(GlyphIcon::circle(box, 16.5, 16.5, 3.5));
    painter.restore();
}

} // namespace MarketplaceLineupGlyphs
