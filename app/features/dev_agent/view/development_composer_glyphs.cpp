/*
 * Draws small line icons with QPainter and packs them into a QIcon. icon() has pixmap() render the
 * shape twice, in the normal and the disabled colour; pixmap() prepares the canvas, scale and pen,
 * and draw() then strokes the shape in grid coordinates. Nothing is kept between calls, so a new
 * colour, size or screen ratio needs a new icon.
 */
#include "features/dev_agent/view/development_composer_glyphs.h"

#include "platform/controls/common_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace DevelopmentComposerGlyphs {

namespace {

void draw(QPainter &p, Glyph glyph)
{
    switch (glyph) {
    case Glyph::add:
        // The painter is scaled to the 24 unit grid already.
        CommonGlyphs::paint(p, CommonGlyphs::Glyph::plus, QRectF(0, 0, 24, 24), p.pen().color());
        break;
    case Glyph::document: {
        QPainterPath path;
        path.moveTo(14, 3);
        path.lineTo(6, 3);
        path.lineTo(6, 21);
        path.lineTo(18, 21);
        path.lineTo(18, 7);
        // Closing the path draws the slanted edge from (18, 7) back to (14, 3); the two lines
        // after it add the folded corner.
        path.closeSubpath();
        p.drawPath(path);
        p.drawLine(QPointF(14, 3), QPointF(14, 7));
        p.drawLine(QPointF(14, 7), QPointF(18, 7));
        break;
    }
    case Glyph::picture:
        p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        p.drawEllipse(QPointF(9, 10), 1.5, 1.5);
        p.drawPolyline(QPolygonF(
            {QPointF(3, 18), QPointF(9, 13), QPointF(13, 16), QPointF(16, 13), QPointF(21, 17)}));
        break;
    case Glyph::folder: {
        QPainterPath path;
        path.moveTo(3, 6);
        path.lineTo(9, 6);
        path.lineTo(11, 8);
        path.lineTo(21, 8);
        path.lineTo(21, 19);
        path.lineTo(3, 19);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Glyph::microphone:
        p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 and spanning 180 gives the lower half, which ends at y = 17 where the
        // stem begins.
        p.drawArc(QRectF(6, 6, 12, 11), 180 * 16, 180 * 16);
        p.drawLine(QPointF(12, 17), QPointF(12, 21));
        break;
    case Glyph::stop:
        p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
        break;
    case Glyph::arrowUp:
        p.drawLine(QPointF(12, 19), QPointF(12, 5));
        p.drawPolyline(QPolygonF({QPointF(6, 11), QPointF(12, 5), QPointF(18, 11)}));
        break;
    case Glyph::refresh:
        // Runs from 60 to 350 degrees, which leaves a 70 degree gap at the right; the arrow head
        // sits at the 60 degree end.
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 290 * 16);
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(16, 7.5), QPointF(12.5, 8.5)}));
        break;
    case Glyph::close:
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        break;
    case Glyph::shield:
    case Glyph::warningShield: {
        QPainterPath path;
        path.moveTo(12, 3);
        path.lineTo(19, 6);
        path.lineTo(19, 12);
        path.cubicTo(19, 16, 16, 19, 12, 21);
        path.cubicTo(8, 19, 5, 16, 5, 12);
        path.lineTo(5, 6);
        path.closeSubpath();
        p.drawPath(path);
        if (glyph == Glyph::warningShield) {
            p.drawLine(QPointF(12, 8), QPointF(12, 13));
            // The round cap of the pen turns this single point into a visible dot.
            p.drawPoint(QPointF(12, 16.5));
        }
        break;
    }
    case Glyph::lock:
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        // The upper half of an ellipse centred at y = 10; the two short lines carry its ends down
        // to the body at y = 11.
        p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        p.drawLine(QPointF(8, 10), QPointF(8, 11));
        p.drawLine(QPointF(16, 10), QPointF(16, 11));
        break;
    }
}

QPixmap pixmap(Glyph glyph, int size, const QColor &color, qreal ratio)
{
    // Size is in logical pixels: 16 at ratio 2 allocates 32 x 32 device pixels. The ratio must be
    // set before the painter opens, so that it works in logical units.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen width scales along with the shape: at size 12 the 2 unit stroke is 1 logical pixel
    // wide.
    painter.scale(size / 24.0, size / 24.0);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    draw(painter, glyph);
    return pixmap;
}

} // namespace

QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabledColor, const QWidget *widget)
{
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    QIcon icon;
    icon.addPixmap(pixmap(glyph, size, color, ratio), QIcon::Normal);
    icon.addPixmap(pixmap(glyph, size, disabledColor, ratio), QIcon::Disabled);
    return icon;
}

} // namespace DevelopmentComposerGlyphs
