#include "platform/controls/control_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

QPen glyphPen(const QRectF &box, const QColor &color)
{
    QPen pen(color, box.width() / 12.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A point of the 24 x 24 design grid inside box.
QPointF at(const QRectF &box, qreal x, qreal y)
{
    return {box.left() + box.width() * x / 24.0, box.top() + box.height() * y / 24.0};
}

void polyline(QPainter &painter, const QRectF &box, std::initializer_list<QPointF> grid)
{
    QPolygonF points;
    for (const QPointF &point : grid)
        points << at(box, point.x(), point.y());
    painter.drawPolyline(points);
}

// A clock face with an arrow wound back round it.
void paintHistory(QPainter &painter, const QRectF &box)
{
    const QPointF centre = at(box, 12, 12);
    const qreal radius = box.width() * 8.5 / 24.0;
    const QRectF face(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Open at the upper left, where the arrow head sits.
    painter.drawArc(face, 150 * 16, -300 * 16);
    polyline(painter, box, {{3.2, 4.8}, {4.6, 7.8}, {7.7, 6.9}});
    polyline(painter, box, {{12, 7.5}, {12, 12}, {15, 14}});
}

QIcon paintedIcon(int size,
                  qreal devicePixelRatio,
                  const std::function<void(QPainter &, bool)> &draw)
{
    QIcon result;
    for (const bool disabled : {false, true}) {
        QPixmap pixmap(QSize(size, size) * devicePixelRatio);
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        draw(painter, disabled);
        painter.end();
        result.addPixmap(pixmap, disabled ? QIcon::Disabled : QIcon::Normal);
    }
    return result;
}

} // namespace

namespace ControlIcons {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(glyphPen(box, color));
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::chevronLeft:
        polyline(painter, box, {{15, 6}, {9, 12}, {15, 18}});
        break;
    case Glyph::chevronRight:
        polyline(painter, box, {{9, 6}, {15, 12}, {9, 18}});
        break;
    case Glyph::chevronUp:
        polyline(painter, box, {{6, 15}, {12, 9}, {18, 15}});
        break;
    case Glyph::chevronDown:
        polyline(painter, box, {{6, 9}, {12, 15}, {18, 9}});
        break;
    case Glyph::history:
        paintHistory(painter, box);
        break;
    case Glyph::check:
        polyline(painter, box, {{4.8, 12.5}, {9.8, 17.3}, {19.2, 7.2}});
        break;
    case Glyph::search: {
        const qreal radius = box.width() * 6.5 / 24.0;
        painter.drawEllipse(at(box, 10.5, 10.5), radius, radius);
        painter.drawLine(at(box, 15.4, 15.4), at(box, 19.7, 19.7));
        break;
    }
    }
    painter.restore();
}

QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabledColor, qreal devicePixelRatio)
{
    return paintedIcon(size, devicePixelRatio, [&](QPainter &painter, bool disabled) {
        paint(painter, glyph, QRectF(0, 0, size, size), disabled ? disabledColor : color);
    });
}

void paintSpinner(
    QPainter &painter, const QRectF &box, const QColor &color, qreal strokeWidth, int angleDegrees)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = strokeWidth / 2;
    painter.drawArc(box.adjusted(inset, inset, -inset, -inset), -angleDegrees * 16, -270 * 16);
    painter.restore();
}

QIcon spinnerIcon(int size,
                  int indicatorSize,
                  const QColor &color,
                  qreal strokeWidth,
                  int angleDegrees,
                  qreal devicePixelRatio)
{
    const qreal offset = (size - indicatorSize) / 2.0;
    const QRectF box(offset, offset, indicatorSize, indicatorSize);
    return paintedIcon(size, devicePixelRatio, [&](QPainter &painter, bool) {
        paintSpinner(painter, box, color, strokeWidth, angleDegrees);
    });
}

} // namespace ControlIcons
