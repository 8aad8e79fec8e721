/*
 * Draws the line glyphs as strokes on a small grid that is scaled to the box it is given. An icon
 * runs the same drawing code at its own size, so a glyph looks alike painted directly or shown on
 * a button.
 */
#include "features/chat/voice/voice_glyphs.h"

#include "platform/controls/glyph_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace VoiceGlyphs {

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color)
{
    // Paired with the restore after the switch, which puts the caller's pen and other settings
    // back. A case that returned instead of breaking would leave the painter changed.
    painter.save();
    GlyphIcon::setUpStroke(painter, box, color);
    const qreal u = GlyphIcon::unit(box);
    const auto at = [&box, u](qreal x, qreal y) {
        return box.topLeft() + QPointF(x * u, y * u);
    };
    switch (glyph) {
    case Glyph::microphone:
    case Glyph::microphoneOff:
        painter.drawRoundedRect(QRectF(at(9, 3), at(15, 15)), 3 * u, 3 * u);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 180 and sweeping 180 gives the lower half of the ellipse, whose lowest point
        // (12, 18) is where the stem below begins.
        painter.drawArc(QRectF(at(5, 6), at(19, 18)), 180 * 16, 180 * 16);
        painter.drawLine(at(12, 18), at(12, 21));
        if (glyph == Glyph::microphoneOff)
            painter.drawLine(at(4, 3), at(20, 21));
        break;
    case Glyph::keyboard:
        painter.drawRoundedRect(QRectF(at(2, 6), at(22, 18)), 2 * u, 2 * u);
        for (qreal x : {6.0, 10.0, 14.0, 18.0})
            painter.drawPoint(at(x, 10));
        painter.drawLine(at(8, 14), at(16, 14));
        break;
    // The braces keep the path local to this case, since a switch may not jump past its
    // initialisation to a later label.
    case Glyph::hangUp: {
        QPainterPath handset;
        handset.moveTo(at(3, 14));
        handset.cubicTo(at(8, 9), at(16, 9), at(21, 14));
        handset.lineTo(at(18, 17));
        handset.lineTo(at(15, 14.5));
        handset.lineTo(at(9, 14.5));
        handset.lineTo(at(6, 17));
        handset.closeSubpath();
        painter.drawPath(handset);
        break;
    }
    case Glyph::send:
        painter.drawLine(at(12, 20), at(12, 5));
        painter.drawLine(at(6, 11), at(12, 5));
        painter.drawLine(at(18, 11), at(12, 5));
        break;
    case Glyph::waveform:
        painter.drawLine(at(4, 10), at(4, 14));
        painter.drawLine(at(8, 7), at(8, 17));
        painter.drawLine(at(12, 4), at(12, 20));
        painter.drawLine(at(16, 7), at(16, 17));
        painter.drawLine(at(20, 10), at(20, 14));
        break;
    }
    painter.restore();
}

QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabled, const QWidget *widget)
{
    return GlyphIcon::tintedIcon(
        size, color, disabled, widget, [glyph, size](QPainter &painter, const QColor &tint) {
            paint(painter, glyph, QRectF(0, 0, size, size), tint);
        });
}

} // namespace VoiceGlyphs
