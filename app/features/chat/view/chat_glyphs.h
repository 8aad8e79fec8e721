#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;
class QWidget;

// The line icons of the conversation screen, on the shared 24 x 24 grid.
namespace ChatGlyphs {

enum class Glyph {
    send,
    stop,
    microphone,
    plus,
    copy,
    quote,
    thumbUp,
    thumbDown,
    flag,
    regenerate,
    retry,
    saveImage,
    sparkle,
    image,
    document,
    search,
    pen,
    list,
    info,
    close,
    voice,
    camera,
    chevronRight,
    chevronDown,
    check,
    tools,
    translate,
    tasks,
    refresh,
};

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
// In color, and muted when disabled, at the widget's pixel ratio.
QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabled, const QWidget *widget);
// On-surface, or the theme's disabled text colour, of widget's theme.
QIcon themedIcon(Glyph glyph, int size, const QWidget *widget);

} // namespace ChatGlyphs
