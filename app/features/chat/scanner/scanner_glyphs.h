#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;
class QWidget;

// The scanner's line icons, on the shared 24 x 24 grid.
namespace ScannerGlyphs {

enum class Glyph { close, flashOn, flashOff, cameraOff, retry, object, chevronRight, scan };

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
// In color, and in disabled for disabled buttons, at the widget's pixel ratio.
QIcon icon(
    Glyph glyph, int size, const QColor &color, const QColor &disabled, const QWidget *widget);

} // namespace ScannerGlyphs
