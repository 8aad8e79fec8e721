#pragma once

#include "core/theme/vantle_component_themes.h"
#include "core/theme/vantle_semantic_colors.h"
#include "core/theme/vantle_tech_tokens.h"

#include <QPalette>
#include <QString>

#include <optional>

class QApplication;

// The complete look for one brightness: the scheme, the type scale, the component themes and
// the tech-token extension. Widgets read it through ThemeScope::of; Qt's own controls get it
// through palette() and styleSheet() over the Fusion style.
struct VantleAppTheme
{
    VantleBrightness brightness = VantleBrightness::Light;
    VantleColorScheme scheme;
    VantleTypeScale textTheme;
    VantleSemanticColors colors;
    VantleComponentThemes components;
    // Absent only in hand-built themes; readers fall back to VantleTechTokens::fallback().
    std::optional<VantleTechTokens> techTokens;

    static VantleAppTheme standard(VantleBrightness brightness);

    // The theme with its extension removed or replaced.
    VantleAppTheme withTechTokens(std::optional<VantleTechTokens> tokens) const;

    QPalette palette() const;
    // Rules for the stock widgets, in whole logical pixels: buttons, line edits, item views,
    // scroll bars, tooltips and their focus rings.
    QString styleSheet() const;
    // The application font at textScale: body medium.
    QFont font(qreal textScale = 1.0) const;
    // Fusion, the palette, the font at the bounded system text scale and the style sheet.
    void applyTo(QApplication &app) const;

    bool operator==(const VantleAppTheme &) const = default;
};
