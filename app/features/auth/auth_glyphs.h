#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The line icons of the sign-in and registration pages, drawn on the 24 x 24 grid of the
// shared control icons so that they follow the theme's colours and the device pixel ratio.
namespace AuthGlyphs {

enum class Glyph {
    mail,
    lock,
    eye,
    eyeOff,
    error,
    notice,
    login,
    personAdd,
    back,
    radar,
    inbox,
};

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
// The glyph in color, and in disabledColor for disabled buttons.
QIcon icon(Glyph glyph,
           int size,
           const QColor &color,
           const QColor &disabledColor,
           qreal devicePixelRatio);

} // namespace AuthGlyphs
