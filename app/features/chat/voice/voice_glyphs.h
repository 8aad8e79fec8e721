#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;
class QWidget;

// The call page's line icons, on the shared 24 x 24 grid.
namespace VoiceGlyphs {

enum class Glyph { microphone, microphoneOff, keyboard, hangUp, send, waveform };

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabled, const QWidget *widget);

} // namespace VoiceGlyphs
