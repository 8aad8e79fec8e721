/*
 * Maps a colour scheme to colours by purpose. from() copies roles such as surface and outline as
 * they are and runs the softer ones, such as muted text and hover, through compose(), which
 * flattens a translucent layer onto the scheme's surface. The result keeps no link to the scheme,
 * so a changed scheme needs a new from() call.
 */
#include "core/theme/vantle_semantic_colors.h"

#include "core/theme/vantle_tokens.h"

using namespace VantleToken;

QColor VantleSemanticColors::compose(const QColor &over, const QColor &top, qreal opacity)
{
    // Opacity 0 gives below and 1 gives above: black 0 over white 255 at 0.08 is 234.6, rounded to
    // 235. The alpha of both inputs is ignored.
    const auto channel = [opacity](int below, int above) {
        return qRound(below + (above - below) * opacity);
    };
    return QColor(channel(over.red(), top.red()),
                  channel(over.green(), top.green()),
                  channel(over.blue(), top.blue()));
}

VantleSemanticColors VantleSemanticColors::from(const VantleColorScheme &scheme)
{
    VantleSemanticColors c;
    c.surface = scheme.surface;
    c.surfaceRaised = scheme.surfaceContainerHigh;
    c.surfaceSunken = scheme.surfaceContainer;
    c.textPrimary = scheme.onSurface;
    c.textMuted = compose(scheme.surface, scheme.onSurface, kSubtitleOpacity);
    c.textHint = compose(scheme.surface, scheme.onSurface, kHintOpacity);
    c.textDisabled = compose(scheme.surface, scheme.onSurface, kDisabledOpacity);
    c.strokeSubtle = scheme.outlineVariant;
    c.stroke = scheme.outline;
    c.accent = scheme.primary;
    c.onAccent = scheme.onPrimary;
    c.danger = scheme.error;
    c.hoverOverlay = compose(scheme.surface, scheme.onSurface, kHoverOpacity);
    // The pressed layer adds to the hover layer, 0.10 + 0.08 = 0.18, so pressing reads stronger
    // than hovering.
    c.pressedOverlay = compose(scheme.surface, scheme.onSurface, kPressedOpacity + kHoverOpacity);
    c.selection = compose(scheme.surface, scheme.primary, kSelectionOpacity);
    c.scrollHandle = compose(scheme.surface, scheme.onSurface, kSubtitleOpacity / 2);
    c.scrollHandleHover = compose(scheme.surface, scheme.onSurface, kHintOpacity);
    c.tooltip = scheme.inverseSurface;
    c.onTooltip = scheme.onInverseSurface;
    return c;
}
