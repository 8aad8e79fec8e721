/*
 * Converts the QR element's settings to and from JSON. Reading looks up each key, passes the
 * result to a reader that checks its type, and takes the field from the fallback settings when the
 * reader refuses it, so a partial object acts as an override of the fallback. Writing uses the
 * same key names, which have to stay in step with the reading side or a saved value would come
 * back as the fallback.
 */
#include "features/referral/poster/referral_poster_qr_settings.h"

#include "features/referral/poster/referral_poster_json.h"
#include "features/referral/poster/referral_poster_read.h"

using namespace Qt::StringLiterals;
namespace Read = ReferralPosterRead;

ReferralPosterQrSettings
ReferralPosterQrSettings::fromJson(const Json &json, const ReferralPosterQrSettings &fallback)
{
    static const QStringList kModuleStyles{u"square"_s, u"rounded"_s, u"dots"_s};
    // Eyes take "circle" where modules take "dots"; a name from the wrong list gives the fallback.
    static const QStringList kEyeStyles{u"square"_s, u"rounded"_s, u"circle"_s};
    static const QStringList kLevels{u"L"_s, u"M"_s, u"Q"_s, u"H"_s};
    static const QStringList kIconSources{u"brand"_s, u"custom"_s};
    const auto at = [&json](std::string_view key) {
        return JsonRead::find(json, key);
    };

    ReferralPosterQrSettings settings;
    settings.moduleStyle = Read::choice(at("moduleStyle"), kModuleStyles, fallback.moduleStyle);
    settings.eyeStyle = Read::choice(at("eyeStyle"), kEyeStyles, fallback.eyeStyle);
    settings.errorCorrectionLevel =
        Read::choice(at("errorCorrectionLevel"), kLevels, fallback.errorCorrectionLevel);
    // A number outside the range is pulled to its nearest end, not replaced: 12 becomes 8 and 1
    // becomes 2, while a text such as "3" gives the fallback.
    settings.margin = Read::number(at("margin"), fallback.margin, 2, 8);
    // Colours read from the JSON arrive in lower case, so two designs that differ only in the case
    // of the hex digits compare equal.
    settings.foregroundColor = Read::color(at("foregroundColor"), fallback.foregroundColor);
    settings.eyeColor = Read::color(at("eyeColor"), fallback.eyeColor);
    settings.backgroundColor = Read::color(at("backgroundColor"), fallback.backgroundColor);
    settings.backgroundOpacity =
        Read::number(at("backgroundOpacity"), fallback.backgroundOpacity, 0, 1);
    settings.iconEnabled = Read::boolean(at("iconEnabled"), fallback.iconEnabled);
    settings.iconSource = Read::choice(at("iconSource"), kIconSources, fallback.iconSource);
    // An empty text is accepted here, so a design can clear an icon reference that the fallback
    // sets.
    settings.iconUrl = Read::asset(at("iconUrl"), fallback.iconUrl);
    settings.iconSize = Read::number(at("iconSize"), fallback.iconSize, 0.1, 0.28);
    settings.iconBackgroundColor =
        Read::color(at("iconBackgroundColor"), fallback.iconBackgroundColor);
    settings.iconBackgroundOpacity =
        Read::number(at("iconBackgroundOpacity"), fallback.iconBackgroundOpacity, 0, 1);
    settings.iconPadding = Read::number(at("iconPadding"), fallback.iconPadding, 0, 40);
    settings.iconRadius = Read::number(at("iconRadius"), fallback.iconRadius, 0, 0.5);
    settings.shadow = Read::boolean(at("shadow"), fallback.shadow);
    return settings;
}

Json ReferralPosterQrSettings::toJson() const
{
    using ReferralPosterJson::number;
    return Json{
        {"moduleStyle", moduleStyle},
        {"eyeStyle", eyeStyle},
        {"errorCorrectionLevel", errorCorrectionLevel},
        {"margin", number(margin)},
        {"foregroundColor", foregroundColor},
        {"eyeColor", eyeColor},
        {"backgroundColor", backgroundColor},
        {"backgroundOpacity", number(backgroundOpacity)},
        {"iconEnabled", iconEnabled},
        {"iconSource", iconSource},
        {"iconUrl", iconUrl},
        {"iconSize", number(iconSize)},
        {"iconBackgroundColor", iconBackgroundColor},
        {"iconBackgroundOpacity", number(iconBackgroundOpacity)},
        {"iconPadding", number(iconPadding)},
        {"iconRadius", number(iconRadius)},
        {"shadow", shadow},
    };
}
