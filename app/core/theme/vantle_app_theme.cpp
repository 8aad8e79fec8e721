/*
 * Builds the standard look for a brightness and hands it to Qt. standard() fills the theme in
 * dependency order, scheme first. palette() and font() then compute their results from the stored
 * members on each call, so an edited copy of a theme gives matching output. applyTo() installs
 * those results and styleSheet() on the whole application, while ThemeScope uses the same three
 * methods for a single subtree.
 */
#include "core/theme/vantle_app_theme.h"

#include "core/theme/desktop_brightness.h"

#include "core/theme/vantle_text_scale_boundary.h"
#include "core/theme/vantle_tokens.h"

#include <QApplication>
#include <QStyleFactory>

using namespace VantleToken;

VantleAppTheme VantleAppTheme::standard(VantleBrightness brightness)
{
    VantleAppTheme theme;
    theme.brightness = brightness;
    theme.scheme = VantleColorScheme::standard(brightness);
    // The scheme has to be set by now: the text styles take their colour from onSurface, and the
    // semantic colours and component themes are derived from it too.
    theme.textTheme = VantleTypeScale::standard(theme.scheme.onSurface);
    theme.colors = VantleSemanticColors::from(theme.scheme);
    theme.components = VantleComponentThemes::standard(theme.scheme, theme.textTheme);
    theme.techTokens =
        brightness == VantleBrightness::Dark ? VantleTechTokens::dark() : VantleTechTokens::light();
    return theme;
}

VantleAppTheme VantleAppTheme::withTechTokens(std::optional<VantleTechTokens> tokens) const
{
    VantleAppTheme copy = *this;
    // Passing std::nullopt removes the tokens, after which ThemeScope::techTokens() answers with
    // its fall-back set.
    copy.techTokens = std::move(tokens);
    return copy;
}

QPalette VantleAppTheme::palette() const
{
    const VantleColorScheme &s = scheme;
    const VantleSemanticColors &c = colors;
    const VantleComponentThemes::Button &button = components.filledButton;

    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::All, role, color);
    };
    set(QPalette::Window, components.pageBackground);
    set(QPalette::WindowText, c.textPrimary);
    set(QPalette::Base, components.textField.fill);
    set(QPalette::AlternateBase, c.surfaceSunken);
    set(QPalette::Text, c.textPrimary);
    set(QPalette::PlaceholderText, c.textHint);
    set(QPalette::BrightText, s.error);
    set(QPalette::Button, button.background);
    set(QPalette::ButtonText, button.foreground);
    set(QPalette::Highlight, c.selection);
    set(QPalette::HighlightedText, c.textPrimary);
    set(QPalette::Link, s.primary);
    set(QPalette::LinkVisited, s.secondary);
    set(QPalette::ToolTipBase, c.tooltip);
    set(QPalette::ToolTipText, c.onTooltip);
    // Fusion draws bevels, frames and focus from these.
    set(QPalette::Light, s.surfaceContainerLowest);
    set(QPalette::Midlight, c.strokeSubtle);
    set(QPalette::Mid, c.stroke);
    set(QPalette::Dark, c.stroke);
    set(QPalette::Shadow, s.shadow);

    // The disabled colours come after the set() calls because those write to all colour groups and
    // would overwrite them.
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        p.setColor(QPalette::Disabled, role, c.textDisabled);
    // Uses the same inputs as {disabledFill} in styleSheet(), so a disabled button has one fill
    // whether the palette or the sheet colours it.
    p.setColor(QPalette::Disabled,
               QPalette::Button,
               VantleSemanticColors::compose(
                   components.pageBackground, s.onSurface, kDisabledFillOpacity));
    p.setColor(QPalette::Disabled, QPalette::Base, components.pageBackground);
    return p;
}

QFont VantleAppTheme::font(qreal textScale) const
{
    return textTheme.bodyMedium.font(textScale);
}

void VantleAppTheme::applyTo(QApplication &app) const
{
    // Has to run before the style and palette below replace what the application started with.
    DesktopBrightness::noteBeforeFirstTheme();
    // create() returns null when the style is not available, and the current style then stays.
    // setStyle() takes ownership of the new one.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(palette());
    QApplication::setFont(font(VantleTextScaleBoundary::boundedSystemTextScale()));
    app.setStyleSheet(styleSheet());
}
