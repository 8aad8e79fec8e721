/*
 * Reads an offer element's settings from JSON on top of a caller's fallback and writes them back.
 * Each field is handled alone: its key is looked up, then checked against a word list or a range,
 * so one bad value leaves the others as read. Writing emits every field, whether or not it equals
 * a default.
 */
#include "features/referral/poster/referral_poster_offer_settings.h"

#include "features/referral/poster/referral_poster_json.h"
#include "features/referral/poster/referral_poster_read.h"

using namespace Qt::StringLiterals;
namespace Read = ReferralPosterRead;

ReferralPosterOfferSettings
ReferralPosterOfferSettings::fromJson(const Json &json, const ReferralPosterOfferSettings &fallback)
{
    // These lists are built on the first call and shared by later ones.
    static const QStringList kLayouts{u"vertical"_s, u"horizontal"_s};
    static const QStringList kVerticalAligns{u"start"_s, u"center"_s, u"end"_s};
    static const QStringList kDistributions{u"packed"_s, u"spaceBetween"_s};
    static const QStringList kAccentPositions{u"left"_s, u"right"_s, u"top"_s, u"bottom"_s};
    const auto at = [&json](std::string_view key) {
        return JsonRead::find(json, key);
    };

    // The struct's own defaults do not survive: every field is assigned below. A new field needs
    // its line here too, or the fallback's value for it is lost.
    ReferralPosterOfferSettings settings;
    settings.layout = Read::choice(at("layout"), kLayouts, fallback.layout);
    settings.verticalAlign =
        Read::choice(at("verticalAlign"), kVerticalAligns, fallback.verticalAlign);
    settings.distribution = Read::choice(at("distribution"), kDistributions, fallback.distribution);
    settings.gap = Read::number(at("gap"), fallback.gap, 0, 240);
    settings.labelFontSize = Read::number(at("labelFontSize"), fallback.labelFontSize, 8, 160);
    settings.labelFontWeight =
        Read::number(at("labelFontWeight"), fallback.labelFontWeight, 100, 900);
    // The only range here that goes below zero, since negative spacing pulls letters together.
    settings.labelLetterSpacing =
        Read::number(at("labelLetterSpacing"), fallback.labelLetterSpacing, -10, 40);
    settings.accentVisible = Read::boolean(at("accentVisible"), fallback.accentVisible);
    settings.accentPosition =
        Read::choice(at("accentPosition"), kAccentPositions, fallback.accentPosition);
    settings.accentThickness = Read::number(at("accentThickness"), fallback.accentThickness, 1, 64);
    // A share of a side, not canvas units: 0.65 with the bar on the left of an element 400 high
    // means 260.
    settings.accentLength = Read::number(at("accentLength"), fallback.accentLength, 0.1, 1);
    settings.accentInset = Read::number(at("accentInset"), fallback.accentInset, 0, 160);
    settings.accentGap = Read::number(at("accentGap"), fallback.accentGap, 0, 120);
    settings.accentRadius = Read::number(at("accentRadius"), fallback.accentRadius, 0, 32);
    return settings;
}

Json ReferralPosterOfferSettings::toJson() const
{
    using ReferralPosterJson::number;
    return Json{
        {"layout", layout},
        {"verticalAlign", verticalAlign},
        {"distribution", distribution},
        {"gap", number(gap)},
        {"labelFontSize", number(labelFontSize)},
        {"labelFontWeight", number(labelFontWeight)},
        {"labelLetterSpacing", number(labelLetterSpacing)},
        {"accentVisible", accentVisible},
        {"accentPosition", accentPosition},
        {"accentThickness", number(accentThickness)},
        {"accentLength", number(accentLength)},
        {"accentInset", number(accentInset)},
        {"accentGap", number(accentGap)},
        {"accentRadius", number(accentRadius)},
    };
}
