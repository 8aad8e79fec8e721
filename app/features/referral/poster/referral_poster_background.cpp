/*
 * Reads a poster background from JSON and writes it back. Reading handles each field on its own:
 * the lookup yields a pointer, and the reader for that kind of value checks it and takes the
 * matching field of fallback when it is unusable. One bad key therefore does not cost the rest of
 * the background.
 */
#include "features/referral/poster/referral_poster_background.h"

#include "features/referral/poster/referral_poster_json.h"
#include "features/referral/poster/referral_poster_read.h"

using namespace Qt::StringLiterals;
namespace Read = ReferralPosterRead;

ReferralPosterBackground
ReferralPosterBackground::fromJson(const Json &json, const ReferralPosterBackground &fallback)
{
    static const QStringList kModes{u"solid"_s, u"gradient"_s};
    static const QStringList kFits{u"contain"_s, u"cover"_s};
    const auto at = [&json](std::string_view key) {
        return JsonRead::find(json, key);
    };

    ReferralPosterBackground background;
    background.mode = Read::choice(at("mode"), kModes, fallback.mode);
    background.color = Read::color(at("color"), fallback.color);
    background.gradientFrom = Read::color(at("gradientFrom"), fallback.gradientFrom);
    background.gradientTo = Read::color(at("gradientTo"), fallback.gradientTo);
    // Both ends are accepted, although 0 and 360 degrees mean the same direction.
    background.gradientAngle = Read::number(at("gradientAngle"), fallback.gradientAngle, 0, 360);
    background.imageUrl = Read::asset(at("imageUrl"), fallback.imageUrl);
    background.imageOpacity = Read::number(at("imageOpacity"), fallback.imageOpacity, 0, 1);
    background.imageFit = Read::choice(at("imageFit"), kFits, fallback.imageFit);
    background.glow = Read::boolean(at("glow"), fallback.glow);
    return background;
}

Json ReferralPosterBackground::toJson() const
{
    using ReferralPosterJson::number;
    // The keys are those fromJson reads; a field added to one side only would be lost on a round
    // trip.
    return Json{
        {"mode", mode},
        {"color", color},
        {"gradientFrom", gradientFrom},
        {"gradientTo", gradientTo},
        {"gradientAngle", number(gradientAngle)},
        {"imageUrl", imageUrl},
        {"imageOpacity", number(imageOpacity)},
        {"imageFit", imageFit},
        {"glow", glow},
    };
}
