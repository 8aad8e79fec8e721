#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;
class QWidget;

// The line icons of the AI development workspace, on the shared 24 x 24 grid.
namespace DevelopmentWorkspaceGlyphs {

enum class Glyph {
    terminal,
    noteAdd,
    pencil,
    circleMinus,
    puzzle,
    chatBubble,
    info,
    chevronRight,
    chevronDown,
};

void paint(QPainter &painter, const QRectF &box, const QColor &color, Glyph glyph);
// The glyph at size in color, at widget's pixel ratio.
QIcon icon(Glyph glyph, int size, const QColor &color, const QWidget *widget);

} // namespace DevelopmentWorkspaceGlyphs
