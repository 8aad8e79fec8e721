#include "platform/desktop/app_toast_style.h"

#include "core/theme/vantle_app_theme.h"

namespace {

// Hand-built schemes may leave roles out; each role names the one that stands in for it.
QColor either(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

} // namespace

AppToastStyle AppToastStyle::of(const VantleAppTheme &theme, AppToastTone tone, qreal textScale)
{
    const VantleColorScheme &scheme = theme.scheme;
    AppToastStyle style;
    switch (tone) {
    case AppToastTone::info:
        style.background = either(scheme.inverseSurface, scheme.onSurface);
        style.foreground = either(scheme.onInverseSurface, scheme.surface);
        style.icon = either(scheme.inversePrimary, scheme.onPrimary);
        break;
    case AppToastTone::success:
        style.background = either(scheme.primaryContainer, scheme.primary);
        style.foreground = either(scheme.onPrimaryContainer, scheme.onPrimary);
        style.icon = scheme.primary;
        break;
    case AppToastTone::error:
        style.background = either(scheme.errorContainer, scheme.error);
        style.foreground = either(scheme.onErrorContainer, scheme.onError);
        style.icon = scheme.error;
        break;
    }
    style.shadow = either(scheme.shadow, QColor(VantlePrimitive::kBlack));
    style.shadow.setAlphaF(style.shadow.alphaF() * kShadowOpacity);

    const VantleTextStyle text = theme.textTheme.bodyMedium.withWeight(QFont::DemiBold);
    style.font = text.font(textScale);
    style.lineHeight = text.lineHeightPixels(textScale);
    // The icon's colour is the one that reads on the card's background in every tone.
    style.actionForeground = style.icon;
    style.actionFont = theme.textTheme.labelLarge.font(textScale);
    return style;
}
