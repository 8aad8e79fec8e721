/*
 * Turns the app theme into the sizes, colours and text styles that the select field and its menu
 * are drawn with. Each standard function starts from the defaults in the struct and overwrites
 * what the theme or the shared tokens decide. mergedWith then lays a caller's compact overrides
 * over a copy of the field style.
 */
#include "platform/desktop/modal_select_style.h"

#include "core/theme/vantle_app_theme.h"
#include "core/theme/vantle_tokens.h"

using namespace VantleToken;

namespace {

// A default-constructed QColor is invalid, which tells a colour that was never set from one set to
// black.
QColor orFallback(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

QColor withAlpha(QColor color, qreal opacity)
{
    // Scales the colour's own alpha and does not replace it: 0.5 with an opacity of 0.1 gives
    // 0.05.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

ModalSelectFieldStyle ModalSelectFieldStyle::standard(const VantleAppTheme &theme)
{
    const VantleColorScheme &scheme = theme.scheme;
    const VantleTypeScale &type = theme.textTheme;
    // Members not assigned below, such as height, iconSize and pillMinHeight, keep their defaults
    // from the header.
    ModalSelectFieldStyle style;
    style.radius = kPaddingXs;
    style.padding = kPaddingM;
    style.denseHeight = kControlHeight;
    style.border = scheme.outline;
    style.focusBorder = scheme.primary;
    style.background = theme.colors.surface;
    style.text = scheme.onSurface;
    style.label = scheme.onSurfaceVariant;
    style.icon = scheme.onSurfaceVariant;
    style.textStyle = type.bodyLarge;
    style.floatingLabelStyle = type.bodySmall;
    style.pillBackground = orFallback(scheme.secondaryContainer, scheme.secondary);
    style.pillForeground = orFallback(scheme.onSecondaryContainer, scheme.onSecondary);
    style.pillTextStyle = type.labelLarge;
    style.hoverOverlay = withAlpha(scheme.onSurface, kHoverOpacity);
    style.focusRing = theme.colors.accent;
    style.disabledOpacity = kDisabledOpacity;
    return style;
}

ModalSelectFieldStyle
ModalSelectFieldStyle::mergedWith(const std::optional<ModalSelectCompactStyle> &compact) const
{
    ModalSelectFieldStyle style = *this;
    if (!compact)
        return style;
    // Each override counts on its own: a compact style with only minHeight set keeps both colours.
    style.pillBackground = compact->background.value_or(style.pillBackground);
    style.pillForeground = compact->foreground.value_or(style.pillForeground);
    style.pillMinHeight = compact->minHeight.value_or(style.pillMinHeight);
    return style;
}

ModalSelectMenuStyle ModalSelectMenuStyle::standard(const VantleAppTheme &theme)
{
    const VantleColorScheme &scheme = theme.scheme;
    const VantleTypeScale &type = theme.textTheme;
    ModalSelectMenuStyle style;
    style.itemMinHeight = kCompactControlHeight;
    style.headerStyle = type.labelSmall.withColor(scheme.onSurfaceVariant);
    style.labelStyle = type.bodyMedium.withColor(scheme.onSurface);
    style.descriptionStyle = type.bodySmall.withColor(scheme.onSurfaceVariant);
    style.check = scheme.primary;
    // Both overlays are tints of the label's colour and differ only in opacity, so they follow the
    // scheme.
    style.hoverOverlay = withAlpha(scheme.onSurface, kHoverOpacity);
    style.selectedOverlay = withAlpha(scheme.onSurface, kPressedOpacity);
    style.disabledOpacity = kDisabledOpacity;
    return style;
}
