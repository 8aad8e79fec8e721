/*
 * Draws each glyph from strokes given in grid coordinates, scaled to whatever box the caller
 * passes. icon() wraps paint() in a callback, so icons and direct painting share the same shapes.
 */
#include "features/chat/scanner/scanner_glyphs.h"

#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace ScannerGlyphs {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    const qreal u = GlyphIcon::unit(box);
    // Maps a grid point into the box. With u = 2, at(6, 18) lies 12 to the right of and 36 below
    // the top left corner.
    const auto at = [&box, u](qreal x, qreal y) {
        return box.topLeft() + QPointF(x * u, y * u);
    };
    switch (glyph) {
    case Glyph::close:
        painter.drawLine(at(6, 6), at(18, 18));
        painter.drawLine(at(18, 6), at(6, 18));
        break;
    case Glyph::flashOn:
    case Glyph::flashOff: {
        QPainterPath bolt;
        bolt.moveTo(at(13, 2));
        bolt.lineTo(at(5, 14));
        bolt.lineTo(at(12, 14));
        bolt.lineTo(at(11, 22));
        bolt.lineTo(at(19, 10));
        bolt.lineTo(at(12, 10));
        bolt.closeSubpath();
        // Only flashOn fills the bolt, so the brush must be set before drawPath(); the restore()
        // at the end keeps it from leaking to the caller. flashOff gets its slash afterwards, on
        // top of the outline.
        if (glyph == Glyph::flashOn)
            painter.setBrush(color);
        painter.drawPath(bolt);
        if (glyph == Glyph::flashOff)
            painter.drawLine(at(3, 3), at(21, 21));
        break;
    }
    case Glyph::cameraOff:
        painter.drawRoundedRect(QRectF(at(2, 7), at(22, 20)), 2 * u, 2 * u);
        painter.drawLine(at(8, 7), at(10, 4));
        painter.drawLine(at(10, 4), at(14, 4));
        painter.drawLine(at(14, 4), at(16, 7));
        painter.drawEllipse(QRectF(at(8.5, 9.5), at(15.5, 16.5)));
        painter.drawLine(at(3, 3), at(21, 21));
        break;
    case Glyph::retry:
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock: this one
        // runs from 60 to 340 degrees and leaves an 80 degree gap on the right. The two lines
        // below form the arrowhead near its start.
        painter.drawArc(QRectF(at(4, 4), at(20, 20)), 60 * 16, 280 * 16);
        painter.drawLine(at(16, 3), at(17.5, 6.5));
        painter.drawLine(at(17.5, 6.5), at(14, 7.5));
        break;
    case Glyph::object:
        painter.drawRoundedRect(QRectF(at(5, 8), at(19, 20)), 2 * u, 2 * u);
        painter.drawLine(at(9, 8), at(9, 5));
        painter.drawLine(at(9, 5), at(15, 5));
        painter.drawLine(at(15, 5), at(15, 8));
        break;
    case Glyph::chevronRight:
        painter.drawLine(at(9, 6), at(15, 12));
        painter.drawLine(at(15, 12), at(9, 18));
        break;
    case Glyph::scan:
        painter.drawLine(at(3, 8), at(3, 3));
        painter.drawLine(at(3, 3), at(8, 3));
        painter.drawLine(at(16, 3), at(21, 3));
        painter.drawLine(at(21, 3), at(21, 8));
        painter.drawLine(at(21, 16), at(21, 21));
        painter.drawLine(at(21, 21), at(16, 21));
        painter.drawLine(at(8, 21), at(3, 21));
        painter.drawLine(at(3, 21), at(3, 16));
        painter.drawLine(at(7, 12), at(17, 12));
        break;
    }
    painter.restore();
}

QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabled, const QWidget *widget)
{
    // Glyph and size are captured by value, so the callback holds no reference to this call's
    // arguments.
    return GlyphIcon::tintedIcon(
        size, color, disabled, widget, [glyph, size](QPainter &painter, const QColor &tint) {
            paint(painter, glyph, QRectF(0, 0, size, size), tint);
        });
}

} // namespace ScannerGlyphs
