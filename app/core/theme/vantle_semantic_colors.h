#pragma once

#include "core/theme/vantle_color_scheme.h"

// Colours by purpose, derived from the scheme, for the palette, the style sheet and custom
// painting that is not one of the component themes. Overlays are composed onto their surface
// so that they stay opaque in palettes and style sheets.
struct VantleSemanticColors
{
    QColor surface;        // page background
    QColor surfaceRaised;  // cards, menus, popovers
    QColor surfaceSunken;  // alternating rows, wells
    QColor textPrimary;    // body text and icons
    QColor textMuted;      // secondary lines
    QColor textHint;       // placeholders
    QColor textDisabled;   // text of disabled controls
    QColor strokeSubtle;   // hairlines, resting borders
    QColor stroke;         // stronger borders, bevels
    QColor accent;         // focus rings, progress, links
    QColor onAccent;       // text on accent fills
    QColor danger;         // errors only
    QColor hoverOverlay;   // surface under a hovered control
    QColor pressedOverlay; // surface under a pressed control
    QColor selection;      // selected text and rows
    QColor scrollHandle;   // scroll bar handle at rest
    QColor scrollHandleHover;
    QColor tooltip;   // tooltip fill
    QColor onTooltip; // tooltip text

    static VantleSemanticColors from(const VantleColorScheme &scheme);

    // over with top laid on it at opacity, opaque.
    static QColor compose(const QColor &over, const QColor &top, qreal opacity);

    bool operator==(const VantleSemanticColors &) const = default;
};
