#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Line icons of the settings rows (appearance, updates, permissions), drawn on the 24 x 24
// grid of the shared control icons so that they follow the theme's colours.
namespace SettingsGlyphs {

enum class Glyph {
    theme,
    language,
    update,
    notifications,
    camera,
    microphone,
    photos,
    photoSave,
    speech,
    openSettings,
    cycle,
    chevronRight,
};

void paint(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);

} // namespace SettingsGlyphs
