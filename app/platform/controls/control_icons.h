#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The line icons of the shared controls, drawn in a square box so that they follow the
// theme's colours and the device pixel ratio. Strokes are 2 logical pixels in a 24 box.
namespace ControlIcons {

enum class Glyph { chevronLeft, chevronRight, chevronUp, chevronDown, history, check, search };

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
// The glyph in color, and in disabledColor for disabled buttons, so that Qt does not grey
// it out on its own.
QIcon icon(Glyph glyph,
           int size,
           const QColor &color,
           const QColor &disabledColor,
           qreal devicePixelRatio);

// One frame of the indeterminate progress indicator: a 270 degree arc starting at
// angleDegrees, stroked strokeWidth wide inside box.
void paintSpinner(
    QPainter &painter, const QRectF &box, const QColor &color, qreal strokeWidth, int angleDegrees);
// A spinner frame of indicatorSize centred in an icon of size, the same in every mode.
QIcon spinnerIcon(int size,
                  int indicatorSize,
                  const QColor &color,
                  qreal strokeWidth,
                  int angleDegrees,
                  qreal devicePixelRatio);

} // namespace ControlIcons
