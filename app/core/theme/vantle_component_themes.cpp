/*
 * Derives the style of each control from a colour scheme and a type scale. Most colours are roles
 * of the scheme; cards, text field fills, filled buttons and row icons instead pick palette
 * constants by brightness, so a change to the scheme's roles does not reach them. Fields that are
 * not assigned here keep the defaults of their struct.
 */
#include "core/theme/vantle_component_themes.h"

#include "core/theme/vantle_tokens.h"

using namespace VantlePrimitive;
using namespace VantleToken;

namespace {

// Scales the alpha the colour already has instead of replacing it: an opaque colour at 0.5 ends at
// 0.5, and one already at 0.5 ends at 0.25. The colour is a copy, so the scheme's own value is
// untouched.
QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

} // namespace

VantleComponentThemes VantleComponentThemes::standard(const VantleColorScheme &scheme,
                                                      const VantleTypeScale &type)
{
    const bool dark = scheme.isDark();
    VantleComponentThemes c;
    c.pageBackground = scheme.surface;

    c.drawer.background = scheme.surfaceContainerLow;

    // Reads pageBackground, which therefore has to be set first.
    c.appBar.background = withAlpha(c.pageBackground, kAppBarOpacity);
    c.appBar.foreground = scheme.onSurface;
    c.appBar.elevation = 0;
    c.appBar.centerTitle = true;
    c.appBar.titleStyle = type.titleMedium;

    // surfaceContainerHigh is always set in the standard schemes; the surface fallback covers
    // hand-built ones.
    c.dialog.background =
        scheme.surfaceContainerHigh.isValid() ? scheme.surfaceContainerHigh : scheme.surface;
    c.dialog.elevation = 6;
    c.dialog.shadowColor = rgb(kTransparent);
    c.dialog.radius = kRadiusL;
    c.dialog.iconColor = scheme.secondary;
    c.dialog.titleStyle = type.headlineSmall;
    c.dialog.contentStyle = type.bodyMedium;
    // Both generated schemes set scrim to opaque black, so the barrier's alpha is then
    // kBarrierOpacity itself.
    c.dialog.barrier =
        withAlpha(scheme.scrim.isValid() ? scheme.scrim : rgb(kBlack), kBarrierOpacity);
    c.dialog.minWidth = 280;
    c.dialog.maxWidth = 560;

    c.card.background = rgb(dark ? kNeutral900 : kWhite);
    c.card.radius = kRadiusM;

    c.divider.color = scheme.outlineVariant;
    c.divider.space = kSpace24;
    c.divider.thickness = 1;

    c.textField.fill = rgb(dark ? kNeutral880 : kWhite);
    c.textField.radius = kRadiusM;
    c.textField.enabledBorder = {scheme.outlineVariant, 1};
    // styleSheet() uses this colour for the focus border of buttons as well as fields, but not the
    // width.
    c.textField.focusedBorder = {scheme.primary, 1.4};
    c.textField.errorBorder = {scheme.error, 1};
    c.textField.focusedErrorBorder = {scheme.error, 1.4};
    c.textField.labelStyle = type.bodyLarge.withColor(withAlpha(scheme.onSurface, kLabelOpacity));
    c.textField.hintStyle = type.bodyLarge.withColor(withAlpha(scheme.onSurface, kHintOpacity));

    c.filledButton.minHeight = kControlHeight;
    c.filledButton.radius = kRadiusM;
    // The same colours as the card, so on a card it is the outline border that sets the button
    // apart.
    c.filledButton.background = rgb(dark ? kNeutral900 : kWhite);
    c.filledButton.foreground = rgb(dark ? kNeutral200 : kNeutral900);
    c.filledButton.border = {scheme.outline, 1};
    c.filledButton.textStyle = type.labelLarge;

    c.outlinedButton.minHeight = kControlHeight;
    c.outlinedButton.radius = kRadiusM;
    c.outlinedButton.background = rgb(kTransparent);
    c.outlinedButton.foreground = scheme.onSurface;
    c.outlinedButton.border = {scheme.outlineVariant, 1};
    c.outlinedButton.textStyle = type.labelLarge;

    // minHeight stays 0 for text and icon buttons; the style sheet sizes text buttons from
    // kCompactControlHeight.
    c.textButton.radius = kRadiusM;
    c.textButton.background = rgb(kTransparent);
    c.textButton.foreground = scheme.primary;
    c.textButton.border = {rgb(kTransparent), 0};
    c.textButton.textStyle = type.labelLarge;

    c.iconButton.radius = kRadiusM;
    c.iconButton.background = rgb(kTransparent);
    c.iconButton.foreground = scheme.onSurface;
    c.iconButton.border = {rgb(kTransparent), 0};

    c.listRow.radius = kRadiusM;
    c.listRow.iconColor = rgb(dark ? kNeutral300 : kZinc700);
    c.listRow.textColor = scheme.onSurface;
    c.listRow.titleStyle = type.bodyMedium.withWeight(700).withColor(scheme.onSurface);
    c.listRow.subtitleStyle =
        type.bodySmall.withColor(withAlpha(scheme.onSurface, kSubtitleOpacity));

    c.progress.color = scheme.primary;
    return c;
}
