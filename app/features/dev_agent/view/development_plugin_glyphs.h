#pragma once

#include <QIcon>

class QWidget;

// The line icons of the plugin rows, in the on-surface colour of widget's theme.
namespace DevelopmentPluginGlyphs {

enum class Glyph { pause, play, remove, download };

QIcon icon(Glyph glyph, int size, const QWidget *widget);

} // namespace DevelopmentPluginGlyphs
