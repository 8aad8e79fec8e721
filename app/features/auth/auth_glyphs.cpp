/*
 * Strokes the line icons as vector shapes and renders them into icon pixmaps. Shapes are given in
 * coordinates of a 24 x 24 grid and the helpers map them into the target box, so one description
 * serves any size. paint() sets up pen and brush and hands over to the drawing code of the glyph,
 * which relies on both; icon() calls paint() twice, once for each button state.
 */
#include "features/auth/auth_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

using AuthGlyphs::Glyph;

// A point of the 24 x 24 design grid inside box.
QPointF at(const QRectF &box, qreal x, qreal y)
{
    return {box.left() + box.width() * x / 24.0, box.top() + box.height() * y / 24.0};
}

// Takes position and size in grid units and maps the two opposite corners: in a 48 x 48 box, (3,
// 5.5, 18, 13) becomes the rectangle from (6, 11) to (42, 37).
QRectF gridRect(const QRectF &box, qreal x, qreal y, qreal w, qreal h)
{
    return {at(box, x, y), at(box, x + w, y + h)};
}

void polyline(QPainter &painter, const QRectF &box, std::initializer_list<QPointF> grid)
{
    QPolygonF points;
    for (const QPointF &point : grid)
        points << at(box, point.x(), point.y());
    painter.drawPolyline(points);
}

// One grid unit in box coordinates, used for radii. It comes from the width alone, so the box has
// to be square for radii and mapped points to match.
qreal unit(const QRectF &box)
{
    return box.width() / 24.0;
}

void paintEye(QPainter &painter, const QRectF &box)
{
    // A quadratic curve reaches only halfway towards its control point: the control heights 2.5
    // and 21.5 put the edges of the lid at 7.25 and 16.75.
    QPainterPath lid;
    lid.moveTo(at(box, 2, 12));
    lid.quadTo(at(box, 12, 2.5), at(box, 22, 12));
    lid.quadTo(at(box, 12, 21.5), at(box, 2, 12));
    painter.drawPath(lid);
    painter.drawEllipse(at(box, 12, 12), 3 * unit(box), 3 * unit(box));
}

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box)
{
    const qreal u = unit(box);
    switch (glyph) {
    case Glyph::mail:
        painter.drawRoundedRect(gridRect(box, 3, 5.5, 18, 13), 2 * u, 2 * u);
        polyline(painter, box, {{3.5, 7}, {12, 13}, {20.5, 7}});
        break;
    case Glyph::lock:
        painter.drawRoundedRect(gridRect(box, 4.5, 10.5, 15, 10), 2 * u, 2 * u);
        // Angles count in sixteenths of a degree from three o'clock, so this is the upper half. It
        // ends at y = 9, the middle of 3.5 to 14.5, where the two short lines go on down to the
        // body.
        painter.drawArc(gridRect(box, 8, 3.5, 8, 11), 0, 180 * 16);
        painter.drawLine(at(box, 8, 9), at(box, 8, 10.5));
        painter.drawLine(at(box, 16, 9), at(box, 16, 10.5));
        painter.drawLine(at(box, 12, 14.5), at(box, 12, 16.5));
        break;
    case Glyph::eye:
        paintEye(painter, box);
        break;
    case Glyph::eyeOff:
        paintEye(painter, box);
        painter.drawLine(at(box, 4, 4), at(box, 20, 20));
        break;
    case Glyph::error:
        painter.drawEllipse(at(box, 12, 12), 9 * u, 9 * u);
        painter.drawLine(at(box, 12, 7.5), at(box, 12, 13));
        // The round cap of the pen turns the point into a dot as wide as the strokes.
        painter.drawPoint(at(box, 12, 16.5));
        break;
    case Glyph::notice: {
        QPolygonF triangle;
        triangle << at(box, 12, 3.5) << at(box, 21.5, 20) << at(box, 2.5, 20);
        painter.drawPolygon(triangle);
        painter.drawLine(at(box, 12, 9.5), at(box, 12, 14));
        painter.drawPoint(at(box, 12, 17));
        break;
    }
    case Glyph::login:
        polyline(painter, box, {{14, 4}, {19, 4}, {19, 20}, {14, 20}});
        painter.drawLine(at(box, 4, 12), at(box, 14.5, 12));
        polyline(painter, box, {{10.5, 8}, {14.5, 12}, {10.5, 16}});
        break;
    case Glyph::personAdd:
        painter.drawEllipse(at(box, 9.5, 8), 3.5 * u, 3.5 * u);
        // The rectangle reaches down to y = 26, outside the grid, but the drawn upper half ends at
        // y = 20.
        painter.drawArc(gridRect(box, 2.5, 14, 14, 12), 0, 180 * 16);
        painter.drawLine(at(box, 19, 7), at(box, 19, 13));
        painter.drawLine(at(box, 16, 10), at(box, 22, 10));
        break;
    case Glyph::back:
        painter.drawLine(at(box, 19, 12), at(box, 5, 12));
        polyline(painter, box, {{11, 6}, {5, 12}, {11, 18}});
        break;
    case Glyph::radar:
        painter.drawEllipse(at(box, 12, 12), 9 * u, 9 * u);
        painter.drawEllipse(at(box, 12, 12), 4.5 * u, 4.5 * u);
        // 6.4 units across and 6.4 up make a length of about 9.05, which ends the line on the
        // outer circle.
        painter.drawLine(at(box, 12, 12), at(box, 18.4, 5.6));
        painter.drawPoint(at(box, 12, 12));
        break;
    case Glyph::inbox:
        painter.drawRoundedRect(gridRect(box, 3, 4, 18, 16), 2 * u, 2 * u);
        polyline(painter, box, {{3, 13}, {8, 13}, {9.5, 16}, {14.5, 16}, {16, 13}, {21, 13}});
        break;
    }
}

} // namespace

namespace AuthGlyphs {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Two grid units wide at any size: an 18 pixel box gets a 1.5 pixel line.
    QPen pen(color, box.width() / 12.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    paintGlyph(painter, glyph, box);
    painter.restore();
}

QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabledColor, qreal devicePixelRatio)
{
    QIcon result;
    for (const bool disabled : {false, true}) {
        // The pixmap is sized in device pixels, the painting in logical ones: size 18 at ratio 2
        // gives 36 x 36 pixels, while the box below stays 18 x 18.
        QPixmap pixmap(QSize(size, size) * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, glyph, QRectF(0, 0, size, size), disabled ? disabledColor : color);
        painter.end();
        result.addPixmap(pixmap, disabled ? QIcon::Disabled : QIcon::Normal);
    }
    return result;
}

} // namespace AuthGlyphs
