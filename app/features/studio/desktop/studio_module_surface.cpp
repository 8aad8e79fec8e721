/*
 * Computes a theme-dependent card fill by blending each colour channel of the accent with the
 * surface colour.
 */
#include "features/studio/desktop/studio_module_surface.h"

#include "core/theme/theme_scope.h"

QColor studioModuleSurface(const QWidget *context, const QColor &accent)
{
    const VantleColorScheme &scheme = ThemeScope::of(context).scheme;
    const qreal alpha = scheme.isDark() ? 0.22 : 0.11;
    const QColor base = scheme.surface.toRgb();
    const QColor over = accent.toRgb();
    // Source-over of the accent at alpha on the opaque surface.
    const auto mix = [alpha](qreal top, qreal bottom) {
        // In a light theme an accent channel of 0 over a surface channel of 1 gives 0 * 0.11 + 1 *
        // 0.89 = 0.89. The accent's own alpha is not read.
        return top * alpha + bottom * (1 - alpha);
    };
    return QColor::fromRgbF(float(mix(over.redF(), base.redF())),
                            float(mix(over.greenF(), base.greenF())),
                            float(mix(over.blueF(), base.blueF())));
}
