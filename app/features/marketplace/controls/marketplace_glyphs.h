#pragma once

#include "platform/controls/glyph_icon.h"

#include <QColor>
#include <QIcon>
#include <QString>

class QWidget;

// The marketplace's glyphs on GlyphIcon's 24-unit grid: the tabs, the card controls, the
// state views and the twelve icon presets of the generated artwork.
namespace MarketplaceGlyphs {

enum class Glyph {
    grid,
    desktop,
    apps,
    search,
    clear,
    info,
    settings,
    more,
    check,
    status,
    pause,
    play,
    refresh,
    download,
    plus,
    open,
    trash,
    copy,
    emptyCircle,
    building,
    warning,
    login,
    credits,
    searchMiss,
    marketplace,
    // The icon presets.
    sparkles,
    presentation,
    workflow,
    shieldCheck,
    wandSparkles,
    clapperboard,
    chartCandlestick,
    box,
    database,
    bot,
    code2,
    image
};

// The glyph of an icon preset name; sparkles for any other.
Glyph presetGlyph(const QString &preset);
GlyphIcon::Draw draw(Glyph glyph, int size);
// color at rest, the theme's disabled text colour when disabled.
QIcon icon(Glyph glyph, int size, const QColor &color, const QWidget *widget);
// The same for any glyph drawing.
QIcon iconOf(const GlyphIcon::Draw &draw, int size, const QColor &color, const QWidget *widget);

} // namespace MarketplaceGlyphs
