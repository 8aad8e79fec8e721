/*
 * Draws line icons and a spinner ring, either straight onto a painter or as a QIcon. The two icon
 * functions hand GlyphIcon::cachedIcon a key and a callback that calls the matching paint function
 * with the colour for each icon mode, so both routes draw the same shape. The paint functions save
 * and restore the painter, so callers keep their pen and brush.
 */
#include "platform/controls/control_icons.h"

#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using GlyphIcon::at;
using GlyphIcon::polyline;

// A clock face with an arrow wound back round it.
void paintHistory(QPainter &painter, const QRectF &box)
{
    const QPointF centre = at(box, 12, 12);
    const qreal radius = box.width() * 8.5 / 24.0;
    // drawArc takes the square around the whole circle, not its centre. In a box 48 wide the
    // radius is 17 and the square 34.
    const QRectF face(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Open at the upper left, where the arrow head sits.
    painter.drawArc(face, 150 * 16, -300 * 16);
    polyline(painter, box, {{3.2, 4.8}, {4.6, 7.8}, {7.7, 6.9}});
    // Both hands are one line bent at the centre, so they meet in a clean joint: up to 7.5, then
    // out to the lower right.
    polyline(painter, box, {{12, 7.5}, {12, 12}, {15, 14}});
}

} // namespace

namespace ControlIcons {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    switch (glyph) {
    // The middle point of each chevron is its tip. All four are centred on 12, 12, so swapping one
    // for its opposite does not shift the icon.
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
        // Scaled by hand, as drawEllipse takes the radius in painter units. On the diagonal the
        // circle reaches about 10.5 + 6.5 * 0.707 = 15.1, so the handle starting at 15.4 meets its
        // rim.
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
    // The key carries only the glyph; size, pixel ratio and colours are passed beside it.
    return GlyphIcon::cachedIcon(QStringLiteral("control-glyph-") + QString::number(int(glyph)),
                                 size,
                                 devicePixelRatio,
                                 {{color, QIcon::Normal}, {disabledColor, QIcon::Disabled}},
                                 [&](QPainter &painter, const QColor &modeColor) {
                                     paint(painter, glyph, QRectF(0, 0, size, size), modeColor);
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
    // The angle is negated because Qt counts anticlockwise, so a growing angle turns the ring
    // clockwise. At 90 the arc starts at six o'clock and runs clockwise to three, leaving a
    // quarter open.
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
    // Centres the ring in the icon: a ring of 16 in an icon of 24 starts 4 in from each side.
    const qreal offset = (size - indicatorSize) / 2.0;
    const QRectF box(offset, offset, indicatorSize, indicatorSize);
    // Ring size, stroke and angle all change the drawing, so the key names them; without the
    // angle, every step of the turn would share one key. The disabled mode gets the same colour,
    // so the spinner does not fade on a disabled button.
    return GlyphIcon::cachedIcon(
        QStringLiteral("spinner-%1-%2-%3").arg(indicatorSize).arg(strokeWidth).arg(angleDegrees),
        size,
        devicePixelRatio,
        {{color, QIcon::Normal}, {color, QIcon::Disabled}},
        [&](QPainter &painter, const QColor &modeColor) {
            paintSpinner(painter, box, modeColor, strokeWidth, angleDegrees);
        });
}

} // namespace ControlIcons
