#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The few line glyphs of the select field, drawn in a square box so that they follow the
// theme's colours and the device pixel ratio.
namespace ModalSelectGlyphs {

void paintChevronDown(QPainter &painter, const QRectF &box, const QColor &color);
void paintCheck(QPainter &painter, const QRectF &box, const QColor &color);
void paintSearch(QPainter &painter, const QRectF &box, const QColor &color);
// The search glyph as an icon for a line edit's leading action, sharp at 1x to 3x.
QIcon searchIcon(int size, const QColor &color);

} // namespace ModalSelectGlyphs
