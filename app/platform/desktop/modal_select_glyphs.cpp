/*
 * Draws three line glyphs from points given as fractions of the caller's box, so one set of
 * numbers serves any size. Each paint function saves the painter, sets its own pen, brush and
 * antialiasing, and restores it, so the caller's painter state survives. searchIcon runs the same
 * search drawing into pixmaps.
 */
#include "platform/desktop/modal_select_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Strokes scale with the box: 2 logical pixels in a 24-pixel box, as line icons are drawn.
QPen glyphPen(const QRectF &box, const QColor &color)
{
    QPen pen(color, box.width() / 12.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// x and y count from the box's top left: in a 24-pixel box at the origin, (0.5, 0.62) is the point
// (12, 14.88).
QPointF at(const QRectF &box, qreal x, qreal y)
{
    return {box.left() + box.width() * x, box.top() + box.height() * y};
}

} // namespace

namespace ModalSelectGlyphs {

void paintChevronDown(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(glyphPen(box, color));
    painter.setBrush(Qt::NoBrush);
    const QPointF points[] = {at(box, 0.27, 0.39), at(box, 0.5, 0.62), at(box, 0.73, 0.39)};
    painter.drawPolyline(points, 3);
    painter.restore();
}

void paintCheck(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(glyphPen(box, color));
    painter.setBrush(Qt::NoBrush);
    const QPointF points[] = {at(box, 0.2, 0.52), at(box, 0.41, 0.72), at(box, 0.8, 0.3)};
    painter.drawPolyline(points, 3);
    painter.restore();
}

void paintSearch(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(glyphPen(box, color));
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = at(box, 0.44, 0.44);
    const qreal radius = box.width() * 0.27;
    painter.drawEllipse(centre, radius, radius);
    // In a square box the handle starts about 0.283 box widths from the centre, just past the 0.27
    // radius; the stroke's thickness closes the gap.
    painter.drawLine(at(box, 0.64, 0.64), at(box, 0.82, 0.82));
    painter.restore();
}

QIcon searchIcon(int size, const QColor &color)
{
    QIcon icon;
    for (const int ratio : {1, 2, 3}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        // Set before painting, so that the painter works in logical pixels: at size 16 and ratio 3
        // the pixmap is 48 pixels wide, yet the box stays 16 by 16.
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap holds undefined pixels until it is filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSearch(painter, QRectF(0, 0, size, size), color);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ModalSelectGlyphs
