#pragma once

#include <QColor>
#include <QIcon>

// The play and pause marks of the help videos, drawn in a colour of the theme (the style's
// own icons are black on any ground).
namespace HelpVideoGlyphs {

QIcon play(const QColor &color, int size = 24);
QIcon pause(const QColor &color, int size = 24);

} // namespace HelpVideoGlyphs
