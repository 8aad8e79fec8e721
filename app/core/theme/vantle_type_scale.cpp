/*
 * Builds the table of text styles in two steps: material3() fills in the base scale and standard()
 * changes selected fields on top of it. Fields that standard() does not touch keep their base
 * values, so an edit to the base table also reaches the application's scale.
 */
#include "core/theme/vantle_type_scale.h"

namespace {

VantleTextStyle
style(qreal size, int weight, qreal lineHeightPx, qreal letterSpacing, const QColor &color)
{
    // The table gives line heights in pixels, but the style stores a multiple of the size: 20 / 14
    // is about 1.43. size must not be zero.
    return {size, weight, lineHeightPx / size, letterSpacing, color};
}

} // namespace

VantleTypeScale VantleTypeScale::material3(const QColor &color)
{
    // Size, weight, line height and tracking of the Material 3 type tokens, in pixels.
    VantleTypeScale s;
    s.displayLarge = style(57, 400, 64, -0.25, color);
    s.displayMedium = style(45, 400, 52, 0, color);
    s.displaySmall = style(36, 400, 44, 0, color);
    s.headlineLarge = style(32, 400, 40, 0, color);
    s.headlineMedium = style(28, 400, 36, 0, color);
    s.headlineSmall = style(24, 400, 32, 0, color);
    s.titleLarge = style(22, 400, 28, 0, color);
    s.titleMedium = style(16, 500, 24, 0.15, color);
    s.titleSmall = style(14, 500, 20, 0.1, color);
    s.labelLarge = style(14, 500, 20, 0.1, color);
    s.labelMedium = style(12, 500, 16, 0.5, color);
    s.labelSmall = style(11, 500, 16, 0.5, color);
    s.bodyLarge = style(16, 400, 24, 0.5, color);
    s.bodyMedium = style(14, 400, 20, 0.25, color);
    s.bodySmall = style(12, 400, 16, 0.4, color);
    return s;
}

VantleTypeScale VantleTypeScale::standard(const QColor &color)
{
    VantleTypeScale s = material3(color);
    s.headlineMedium.size = 30;
    s.headlineMedium.weight = 800;
    // A multiple, unlike the pixel values in the base table: 30 * 1.05 is 31.5 pixels.
    s.headlineMedium.lineHeight = 1.05;
    s.titleLarge.size = 22;
    s.titleLarge.weight = 800;
    // The line height stays at the base ratio 24 / 16 = 1.5, so the larger size also raises it,
    // from 24 to 25.5 pixels.
    s.titleMedium.size = 17;
    s.titleMedium.weight = 700;
    s.labelLarge.weight = 700;
    s.bodyMedium.size = 14;
    s.bodyMedium.lineHeight = 1.45;
    s.bodySmall.lineHeight = 1.35;
    // Drops the base tracking of the retuned roles, for example 0.25 on bodyMedium. Other roles
    // keep theirs, such as 0.5 on bodyLarge.
    for (VantleTextStyle *tuned : {&s.headlineMedium,
                                   &s.titleLarge,
                                   &s.titleMedium,
                                   &s.labelLarge,
                                   &s.bodyMedium,
                                   &s.bodySmall})
        tuned->letterSpacing = 0;
    return s;
}
