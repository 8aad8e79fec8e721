/*
 * Produces the colour scheme for a brightness in two layers. generated() returns a complete table
 * of fixed colours, and standard() then writes the neutral palette over part of it, in that order,
 * since the table would otherwise replace the palette. Roles that the override functions do not
 * mention, such as errorContainer, surfaceVariant and the inverse roles, reach the application
 * with their generated colours. Nothing is computed from the seed at run time, so changing the
 * seed does not change the tables.
 */
#include "core/theme/vantle_color_scheme.h"

#include "core/theme/vantle_tokens.h"

using namespace VantlePrimitive;

namespace {

// fromRgba() keeps the top byte as alpha, so constants need it spelled out: 0xFF006874 is opaque
// (0, 104, 116), while 0x006874 would be fully transparent.
QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Generated once with @material/material-color-utilities 0.4.0:
//     new SchemeTonalSpot(Hct.fromInt(seed), isDark, 0.0), read through MaterialDynamicColors
// for the seed 0xFF111111 (light) and 0xFFE5E5E5 (dark), the tonal-spot variant that the
// Material 3 "fromSeed" uses. A grey seed still has a hue (about 209), so the generator's
// roles carry a faint blue-green cast; only the roles the neutral palette does not name
// survive into standard().
VantleColorScheme generatedLight()
{
    // A QColor starts out invalid, so each role needs a value here; one left out would stay
    // invalid in standard() too, unless the override sets it.
    VantleColorScheme s;
    // The overrides leave this field alone, and VantleComponentThemes::standard() reads it through
    // isDark() to pick its palette colours.
    s.brightness = VantleBrightness::Light;
    s.primary = rgb(0xFF006874);
    s.onPrimary = rgb(0xFFFFFFFF);
    s.primaryContainer = rgb(0xFF9EEFFD);
    s.onPrimaryContainer = rgb(0xFF004F58);
    s.secondary = rgb(0xFF4A6267);
    s.onSecondary = rgb(0xFFFFFFFF);
    s.secondaryContainer = rgb(0xFFCDE7EC);
    s.onSecondaryContainer = rgb(0xFF334B4F);
    s.tertiary = rgb(0xFF525E7D);
    s.onTertiary = rgb(0xFFFFFFFF);
    s.tertiaryContainer = rgb(0xFFDAE2FF);
    s.onTertiaryContainer = rgb(0xFF3B4664);
    s.error = rgb(0xFFBA1A1A);
    s.onError = rgb(0xFFFFFFFF);
    s.errorContainer = rgb(0xFFFFDAD6);
    s.onErrorContainer = rgb(0xFF93000A);
    s.surface = rgb(0xFFF5FAFB);
    s.onSurface = rgb(0xFF171D1E);
    s.surfaceVariant = rgb(0xFFDBE4E6);
    s.onSurfaceVariant = rgb(0xFF3F484A);
    s.surfaceDim = rgb(0xFFD5DBDC);
    s.surfaceBright = rgb(0xFFF5FAFB);
    // The container surfaces darken from lowest to highest here and lighten in generatedDark().
    s.surfaceContainerLowest = rgb(0xFFFFFFFF);
    s.surfaceContainerLow = rgb(0xFFEFF5F6);
    s.surfaceContainer = rgb(0xFFE9EFF0);
    s.surfaceContainerHigh = rgb(0xFFE3E9EA);
    s.surfaceContainerHighest = rgb(0xFFDEE3E5);
    s.outline = rgb(0xFF6F797A);
    s.outlineVariant = rgb(0xFFBFC8CA);
    s.inverseSurface = rgb(0xFF2B3133);
    s.onInverseSurface = rgb(0xFFECF2F3);
    // The primary of generatedDark(), which in turn holds this scheme's primary as its
    // inversePrimary.
    s.inversePrimary = rgb(0xFF82D3E0);
    s.shadow = rgb(0xFF000000);
    s.scrim = rgb(0xFF000000);
    // Equal to the generated primary. The override replaces primary but not this role, so in
    // standard() the two differ.
    s.surfaceTint = rgb(0xFF006874);
    return s;
}

// The container pairs are those of generatedLight() swapped: 0xFF9EEFFD is primaryContainer there
// and onPrimaryContainer here, and 0xFF004F58 the reverse.
VantleColorScheme generatedDark()
{
    VantleColorScheme s;
    s.brightness = VantleBrightness::Dark;
    s.primary = rgb(0xFF82D3E0);
    s.onPrimary = rgb(0xFF00363D);
    s.primaryContainer = rgb(0xFF004F58);
    s.onPrimaryContainer = rgb(0xFF9EEFFD);
    s.secondary = rgb(0xFFB1CBD0);
    s.onSecondary = rgb(0xFF1C3438);
    s.secondaryContainer = rgb(0xFF334B4F);
    s.onSecondaryContainer = rgb(0xFFCDE7EC);
    s.tertiary = rgb(0xFFBAC6EA);
    s.onTertiary = rgb(0xFF24304D);
    s.tertiaryContainer = rgb(0xFF3B4664);
    s.onTertiaryContainer = rgb(0xFFDAE2FF);
    s.error = rgb(0xFFFFB4AB);
    s.onError = rgb(0xFF690005);
    s.errorContainer = rgb(0xFF93000A);
    s.onErrorContainer = rgb(0xFFFFDAD6);
    // Here surface matches surfaceDim, while in the light table it matches surfaceBright. The
    // overrides change surface alone, so neither match is kept in standard().
    s.surface = rgb(0xFF0E1415);
    s.onSurface = rgb(0xFFDEE3E5);
    s.surfaceVariant = rgb(0xFF3F484A);
    s.onSurfaceVariant = rgb(0xFFBFC8CA);
    s.surfaceDim = rgb(0xFF0E1415);
    s.surfaceBright = rgb(0xFF343A3B);
    s.surfaceContainerLowest = rgb(0xFF090F10);
    s.surfaceContainerLow = rgb(0xFF171D1E);
    s.surfaceContainer = rgb(0xFF1B2122);
    s.surfaceContainerHigh = rgb(0xFF252B2C);
    s.surfaceContainerHighest = rgb(0xFF303637);
    s.outline = rgb(0xFF899294);
    s.outlineVariant = rgb(0xFF3F484A);
    s.inverseSurface = rgb(0xFFDEE3E5);
    s.onInverseSurface = rgb(0xFF2B3133);
    s.inversePrimary = rgb(0xFF006874);
    s.shadow = rgb(0xFF000000);
    s.scrim = rgb(0xFF000000);
    s.surfaceTint = rgb(0xFF82D3E0);
    return s;
}

// Changes the scheme in place. It names the same roles as overrideDark(); a role added to one list
// only would be neutral in one brightness and keep its generated cast in the other.
void overrideLight(VantleColorScheme &s)
{
    s.primary = rgb(kNeutral900);
    s.onPrimary = rgb(kWhite);
    s.primaryContainer = rgb(kNeutral200);
    s.onPrimaryContainer = rgb(kZinc800);
    s.secondary = rgb(kNeutral500);
    s.onSecondary = rgb(kWhite);
    s.secondaryContainer = rgb(kNeutral150);
    s.onSecondaryContainer = rgb(kZinc800);
    s.tertiary = rgb(kNeutral400);
    s.onTertiary = rgb(kWhite);
    s.tertiaryContainer = rgb(kNeutral100);
    s.onTertiaryContainer = rgb(kZinc800);
    s.error = rgb(kRed600);
    s.onError = rgb(kWhite);
    s.surface = rgb(kWhite);
    s.onSurface = rgb(kZinc800);
    s.surfaceContainerLowest = rgb(kWhite);
    s.surfaceContainerLow = rgb(kNeutral50);
    s.surfaceContainer = rgb(kZinc100);
    // Steps out of the darkening order of its neighbours. Dialogs take their background from this
    // role, so a light dialog is white like the page.
    s.surfaceContainerHigh = rgb(kWhite);
    s.surfaceContainerHighest = rgb(kNeutral200);
    s.outline = rgb(kNeutral300);
    s.outlineVariant = rgb(kNeutral200);
}

void overrideDark(VantleColorScheme &s)
{
    s.primary = rgb(kNeutral200);
    s.onPrimary = rgb(kNeutral900);
    s.primaryContainer = rgb(kNeutral800);
    s.onPrimaryContainer = rgb(kNeutral200);
    s.secondary = rgb(kNeutral300);
    s.onSecondary = rgb(kNeutral900);
    s.secondaryContainer = rgb(kNeutral800);
    s.onSecondaryContainer = rgb(kNeutral200);
    s.tertiary = rgb(kNeutral400);
    s.onTertiary = rgb(kNeutral900);
    s.tertiaryContainer = rgb(kNeutral700);
    s.onTertiaryContainer = rgb(kNeutral200);
    s.error = rgb(kRed300);
    s.onError = rgb(kNeutral900);
    s.surface = rgb(kNeutral950);
    s.onSurface = rgb(kNeutral200);
    s.surfaceContainerLowest = rgb(kNeutral980);
    s.surfaceContainerLow = rgb(kNeutral900);
    s.surfaceContainer = rgb(kNeutral860);
    s.surfaceContainerHigh = rgb(kNeutral820);
    s.surfaceContainerHighest = rgb(kNeutral750);
    s.outline = rgb(kNeutral600);
    s.outlineVariant = rgb(kNeutral750);
}

} // namespace

// Repeats the primary that overrideLight() and overrideDark() assign, so a change there has to be
// made here as well.
QColor VantleColorScheme::seed(VantleBrightness brightness)
{
    return rgb(brightness == VantleBrightness::Dark ? kNeutral200 : kNeutral900);
}

VantleColorScheme VantleColorScheme::generated(VantleBrightness brightness)
{
    return brightness == VantleBrightness::Dark ? generatedDark() : generatedLight();
}

VantleColorScheme VantleColorScheme::standard(VantleBrightness brightness)
{
    VantleColorScheme scheme = generated(brightness);
    if (brightness == VantleBrightness::Dark)
        overrideDark(scheme);
    else
        overrideLight(scheme);
    return scheme;
}
