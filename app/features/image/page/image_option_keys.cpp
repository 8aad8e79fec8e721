/*
 * Holds the option keys as function-local static lists and checks untrusted JSON values against
 * them. The list functions return references that stay valid for the rest of the run, and each
 * list is built when its function is first called. recognised() and hexColor() decide about a
 * single value and answer an unfit one with an empty optional instead of an exception;
 * recognisedOr() and hexColors() build on them. ImageOptionCatalog derives picture paths from
 * several of these lists, so renaming such a key also changes the file it points to.
 */
#include "features/image/page/image_option_keys.h"

using namespace Qt::StringLiterals;

namespace ImageStudio::ImageOptionKeys {

namespace {

// Counts accepted colours, not entries read: invalid ones and repeats use up none of the five
// places.
constexpr qsizetype kMaxColors = 5;

// Spelled out as ranges because QChar::isDigit() also accepts the digits of other scripts, which
// have no place in a colour code.
bool isAsciiHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// iconStylesOf() compares against these same texts. A type added here without a branch there would
// get the styles of "app_icon".
const QStringList &iconAssetTypes()
{
    static const QStringList keys{
        u"brand_mark"_s, u"app_icon"_s, u"ui_icon"_s, u"feature_illustration"_s};
    return keys;
}

// All four lists are static so that a reference can be returned whichever branch is taken. The
// comparison is exact and case-sensitive: "UI_ICON" or an empty text ends at the last return.
const QStringList &iconStylesOf(const QString &assetType)
{
    static const QStringList brandMark{
        u"minimal_geometric"_s, u"abstract_symbol"_s, u"negative_space"_s, u"friendly_mascot"_s};
    static const QStringList appIcon{
        u"gradient_glyph"_s, u"soft_3d"_s, u"glass"_s, u"flat_duotone"_s};
    static const QStringList uiIcon{
        u"rounded_outline"_s, u"sharp_outline"_s, u"solid_glyph"_s, u"ui_duotone"_s};
    static const QStringList illustration{
        u"editorial_vector"_s, u"isometric_3d"_s, u"abstract_gradient"_s, u"clay_3d"_s};
    if (assetType == u"brand_mark")
        return brandMark;
    if (assetType == u"ui_icon")
        return uiIcon;
    if (assetType == u"feature_illustration")
        return illustration;
    return appIcon;
}

const QStringList &paletteModes()
{
    static const QStringList keys{u"auto"_s, u"monochrome"_s, u"custom"_s};
    return keys;
}

const QStringList &iconDetails()
{
    static const QStringList keys{u"simple"_s, u"balanced"_s, u"detailed"_s};
    return keys;
}

const QStringList &iconSafeAreas()
{
    static const QStringList keys{u"compact"_s, u"standard"_s, u"generous"_s};
    return keys;
}

// The keys double as file names without any change, so "gift_box" leads to gift_box.webp in the
// catalogue.
const QStringList &reshootScenes()
{
    static const QStringList keys{u"all_white"_s,
                                  u"desk_setup"_s,
                                  u"environment"_s,
                                  u"campfire_outdoor"_s,
                                  u"gift_box"_s,
                                  u"steam_rising"_s,
                                  u"overhead_flat_lay"_s,
                                  u"beach"_s,
                                  u"store_shelf"_s,
                                  u"interaction"_s,
                                  u"three_stack"_s,
                                  u"styled_at_home"_s,
                                  u"zero_gravity"_s,
                                  u"dramatic_backlight"_s};
    return keys;
}

const QStringList &variationTypes()
{
    static const QStringList keys{u"lighting"_s,
                                  u"background"_s,
                                  u"pose"_s,
                                  u"attire"_s,
                                  u"palette"_s,
                                  u"art_style"_s,
                                  u"camera"_s,
                                  u"surprise"_s};
    return keys;
}

// The catalogue turns the underscores of these keys into dashes for the file name; the key itself
// keeps them.
const QStringList &merchProducts()
{
    static const QStringList keys{u"t_shirt"_s,
                                  u"baseball_cap"_s,
                                  u"signature_pen"_s,
                                  u"mouse_pad"_s,
                                  u"insulated_bottle"_s,
                                  u"coffee_tumbler"_s,
                                  u"ceramic_mug"_s,
                                  u"phone_case"_s,
                                  u"bookmark"_s,
                                  u"sticker"_s,
                                  u"notebook"_s,
                                  u"poster"_s,
                                  u"wall_art"_s,
                                  u"keychain"_s};
    return keys;
}

const QStringList &merchStyles()
{
    static const QStringList keys{
        u"minimal"_s, u"vibrant"_s, u"premium"_s, u"streetwear"_s, u"technology"_s, u"eco"_s};
    return keys;
}

const QStringList &merchApplications()
{
    static const QStringList keys{u"auto"_s,
                                  u"screen_print"_s,
                                  u"embroidery"_s,
                                  u"laser_engraving"_s,
                                  u"embossing"_s,
                                  u"uv_print"_s};
    return keys;
}

const QStringList &merchPlacements()
{
    static const QStringList keys{
        u"auto"_s, u"centered"_s, u"left_chest"_s, u"corner"_s, u"full_bleed"_s};
    return keys;
}

// "ecommerce_white" also occurs in stylingScenes(). The two lists are independent, so a key must
// be checked against the list of its own setting.
const QStringList &merchScenes()
{
    static const QStringList keys{u"studio"_s, u"ecommerce_white"_s, u"lifestyle"_s, u"flat_lay"_s};
    return keys;
}

const QStringList &merchBaseColors()
{
    static const QStringList keys{u"auto"_s, u"brand"_s, u"neutral"_s};
    return keys;
}

const QStringList &stylingProductTypes()
{
    static const QStringList keys{
        u"bag"_s, u"apparel"_s, u"footwear"_s, u"socks"_s, u"jewelry"_s, u"electronics"_s};
    return keys;
}

const QStringList &stylingApparelKinds()
{
    static const QStringList keys{
        u"top"_s, u"bottom"_s, u"dress"_s, u"outerwear"_s, u"one_piece"_s, u"other"_s};
    return keys;
}

const QStringList &stylingMakeups()
{
    static const QStringList keys{
        u"auto"_s, u"none"_s, u"natural"_s, u"clean"_s, u"warm"_s, u"editorial"_s};
    return keys;
}

const QStringList &stylingModelSources()
{
    static const QStringList keys{u"smart"_s, u"catalog"_s, u"reference"_s};
    return keys;
}

// These keys also name the model pictures, with a dash for the underscore: "look_01" leads to
// look-01.webp.
const QStringList &stylingModelPresets()
{
    static const QStringList keys{u"look_01"_s,
                                  u"look_02"_s,
                                  u"look_03"_s,
                                  u"look_04"_s,
                                  u"look_05"_s,
                                  u"look_06"_s,
                                  u"look_07"_s,
                                  u"look_08"_s};
    return keys;
}

const QStringList &stylingScenes()
{
    static const QStringList keys{u"warm_studio"_s,
                                  u"ecommerce_white"_s,
                                  u"city_street"_s,
                                  u"hotel_lobby"_s,
                                  u"window_loft"_s,
                                  u"outdoor_lifestyle"_s};
    return keys;
}

// "auto" gets special treatment in the catalogue, where its picture does not follow the naming
// rule. Renaming it here would make that branch miss without any error.
const QStringList &stylingLightings()
{
    static const QStringList keys{u"auto"_s,
                                  u"softbox"_s,
                                  u"window_light"_s,
                                  u"hard_flash"_s,
                                  u"rim_light"_s,
                                  u"golden_hour"_s};
    return keys;
}

// The match is exact, without trimming or change of case. For lightings, "softbox" is returned as
// it is, while "Softbox", a number or null gives none.
std::optional<QString> recognised(const Json &value, const QStringList &keys)
{
    // Must come before get<std::string>(), which throws for a value of another type.
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>());
    return keys.contains(text) ? std::optional<QString>(text) : std::nullopt;
}

// The fallback is returned unchecked, so it need not be one of keys; the caller answers for its
// being a usable value.
QString recognisedOr(const Json &value, const QStringList &keys, const QString &fallback)
{
    return recognised(value, keys).value_or(fallback);
}

std::optional<QString> hexColor(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value.get<std::string>());
    // The length is tested first, so front() is never called on an empty text and the loop below
    // has exactly six characters to check. Short forms such as "#fff" and forms with alpha such as
    // "#ff112233" are turned away here.
    if (text.size() != 7 || text.front() != u'#')
        return std::nullopt;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!isAsciiHexDigit(text.at(i)))
            return std::nullopt;
    }
    // One spelling for each colour lets hexColors() find repeats by plain comparison: "#1a2b3c"
    // and "#1A2B3C" both become "#1A2B3C".
    return text.toUpper();
}

// The order of the input is kept. For example, ["#ff0000", "red", "#FF0000", "#00ff00"] gives
// "#FF0000" and "#00FF00": "red" is skipped and the third entry repeats the first. A value that is
// no list gives an empty result.
QStringList hexColors(const Json &value)
{
    QStringList colors;
    if (!value.is_array())
        return colors;
    for (const Json &entry : value) {
        const std::optional<QString> color = hexColor(entry);
        if (color && !colors.contains(*color))
            colors.append(*color);
        // The list grows by at most one colour a turn, so testing for equality cannot step over
        // the limit. The rest of a long input is not read.
        if (colors.size() == kMaxColors)
            break;
    }
    return colors;
}

} // namespace ImageStudio::ImageOptionKeys
