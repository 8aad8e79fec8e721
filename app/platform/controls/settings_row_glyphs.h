#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;
class QWidget;

// Line icons of the signed-in settings, the account page and the organisation menu, on the
// 24 x 24 grid of the shared control icons so that they follow the theme's colours.
namespace SettingsRowGlyphs {

enum class Glyph {
    person,
    document,
    cache,
    signOut,
    deleteAccount,
    organization,
    camera,
    check,
    chevronRight,
};

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
// For a rail button at widget: on-surface at rest, the selected colour when on, muted when
// disabled.
QIcon railIcon(Glyph glyph, int size, const QWidget *widget);

} // namespace SettingsRowGlyphs
