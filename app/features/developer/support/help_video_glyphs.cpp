/*
 * Paints the play triangle and the pause bars from fractions of the icon's side, each through one
 * helper that makes the pixmaps.
 */
#include "features/developer/support/help_video_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

QIcon drawn(int size, const std::function<void(QPainter &, qreal)> &draw)
{
    QIcon icon;
    // At size 24 this makes pixmaps of 24 and 48 pixels. The device pixel ratio scales the
    // painter, so the drawing gets the same side of 24 for both.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(int(size * scale), int(size * scale));
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, size);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon HelpVideoGlyphs::play(const QColor &color, int size)
{
    return drawn(size, [color](QPainter &painter, qreal side) {
        QPainterPath triangle;
        triangle.moveTo(side * 0.3, side * 0.2);
        triangle.lineTo(side * 0.8, side * 0.5);
        triangle.lineTo(side * 0.3, side * 0.8);
        triangle.closeSubpath();
        painter.fillPath(triangle, color);
    });
}

QIcon HelpVideoGlyphs::pause(const QColor &color, int size)
{
    return drawn(size, [color](QPainter &painter, qreal side) {
        // Bars from 0.25 to 0.42 and 0.58 to 0.75 of the side leave equal margins left and right.
        painter.fillRect(QRectF(side * 0.25, side * 0.2, side * 0.17, side * 0.6), color);
        painter.fillRect(QRectF(side * 0.58, side * 0.2, side * 0.17, side * 0.6), color);
    });
}
