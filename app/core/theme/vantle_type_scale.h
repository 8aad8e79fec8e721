#pragma once

#include "core/theme/vantle_text_style.h"

// The fifteen roles of the Material 3 type scale, with the application's heavier headings and
// looser body text.
struct VantleTypeScale
{
    VantleTextStyle displayLarge;
    VantleTextStyle displayMedium;
    VantleTextStyle displaySmall;
    VantleTextStyle headlineLarge;
    VantleTextStyle headlineMedium;
    VantleTextStyle headlineSmall;
    VantleTextStyle titleLarge;
    VantleTextStyle titleMedium;
    VantleTextStyle titleSmall;
    VantleTextStyle labelLarge;
    VantleTextStyle labelMedium;
    VantleTextStyle labelSmall;
    VantleTextStyle bodyLarge;
    VantleTextStyle bodyMedium;
    VantleTextStyle bodySmall;

    // The Material 3 (2021) base scale, every role in color.
    static VantleTypeScale material3(const QColor &color);
    // The base scale in color with the application's overrides.
    static VantleTypeScale standard(const QColor &color);

    bool operator==(const VantleTypeScale &) const = default;
};
