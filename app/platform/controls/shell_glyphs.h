#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;
class QWidget;

// Line icons of the rail and the drawer, on the 24 x 24 grid of the shared control icons, so
// that they follow the theme's colours and the device pixel ratio.
namespace ShellGlyphs {

enum class Glyph {
    newChat,
    image,
    video,
    studio,
    storage,
    marketplace,
    aiDevelopment,
    login,
    registerAccount,
    settings,
    brand,
};

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);

// The glyph for a rail button at widget: on-surface at rest, the colour on the secondary
// container when selected (the icon's On state), muted when disabled.
QIcon railIcon(Glyph glyph, int size, const QWidget *widget);

} // namespace ShellGlyphs
