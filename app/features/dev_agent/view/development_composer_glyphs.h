#pragma once

#include <QColor>
#include <QIcon>

class QWidget;

// The composer's line icons, on a 24 x 24 grid with 2 px strokes.
namespace DevelopmentComposerGlyphs {
enum class Glyph {
    add,
    document,
    picture,
    folder,
    microphone,
    stop,
    arrowUp,
    refresh,
    close,
    shield,
    lock,
    warningShield,
};
// The glyph at size in color (and in disabledColor for a disabled control), at widget's ratio.
QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabledColor, const QWidget *widget);
} // namespace DevelopmentComposerGlyphs
