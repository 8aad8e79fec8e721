#pragma once

#include "platform/controls/glyph_icon.h"

#include <QColor>
#include <QIcon>

class QWidget;

// The desktop apps panel's glyphs on GlyphIcon's 24-unit grid, each drawn into a size box.
namespace DesktopAppsGlyphs {

enum class Glyph {
    apps,
    busy,
    installed,
    ready,
    open,
    download,
    checkCircle,
    downloadOutlined,
    downloadForOffline,
    refresh,
    trash
};

GlyphIcon::Draw draw(Glyph glyph, int size);
// For a button at widget: color at rest, the theme's disabled text colour when disabled.
QIcon icon(Glyph glyph, int size, const QColor &color, const QWidget *widget);

} // namespace DesktopAppsGlyphs
