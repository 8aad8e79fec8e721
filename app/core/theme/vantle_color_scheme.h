#pragma once

#include "core/theme/vantle_brightness.h"

#include <QColor>

// The colour roles of the theme. standard() is what the application uses: the Material 3
// tonal-spot scheme of the seed, with the neutral palette laid over every role it names.
struct VantleColorScheme
{
    VantleBrightness brightness = VantleBrightness::Light;

    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor onTertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor errorContainer;
    QColor onErrorContainer;
    QColor surface;
    QColor onSurface;
    QColor surfaceVariant;
    QColor onSurfaceVariant;
    QColor surfaceDim;
    QColor surfaceBright;
    QColor surfaceContainerLowest;
    QColor surfaceContainerLow;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor surfaceContainerHighest;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor onInverseSurface;
    QColor inversePrimary;
    QColor shadow;
    QColor scrim;
    QColor surfaceTint;

    // The seed: the standard primary of the brightness.
    static QColor seed(VantleBrightness brightness);
    // The scheme the Material 3 generator gives for seed(brightness), before any override.
    static VantleColorScheme generated(VantleBrightness brightness);
    // generated() with the application's palette over it.
    static VantleColorScheme standard(VantleBrightness brightness);

    bool isDark() const { return brightness == VantleBrightness::Dark; }

    bool operator==(const VantleColorScheme &) const = default;
};
