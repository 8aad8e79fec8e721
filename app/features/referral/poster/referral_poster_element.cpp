/*
 * Reads, writes and evaluates one poster element. fromJson gives each field a usable value, taken
 * from the JSON or else from the fallback element passed in, with positions and sizes bounded by
 * the canvas; toJson writes the same keys. isDisplayed and resolvedContent then combine the stored
 * element with the copy of a particular poster: the first decides whether the element shows at
 * all, the second fills the placeholders in its text. Neither changes the element, so one design
 * can serve several copies and both languages.
 */
#include "features/referral/poster/referral_poster_element.h"

#include "features/referral/poster/readable_referral_poster_url.h"
#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/poster/referral_poster_json.h"
#include "features/referral/poster/referral_poster_read.h"
#include "features/referral/texts/referral_texts.h"

using namespace Qt::StringLiterals;
namespace Read = ReferralPosterRead;

namespace {

// A published value outside its list gives way to the fallback's, so a new value has no effect
// until it is listed here.
const QStringList kTypes{u"text"_s, u"image"_s, u"offer"_s, u"qr"_s};
const QStringList kRoles{u"logo"_s,
                         u"brandName"_s,
                         u"eyebrow"_s,
                         u"offer"_s,
                         u"headline"_s,
                         u"description"_s,
                         u"qr"_s,
                         u"callToAction"_s,
                         u"scanHint"_s,
                         u"url"_s,
                         u"custom"_s};
// "always" has no test of its own in isDisplayed; it is what remains after the other two.
const QStringList kConditions{u"always"_s, u"hasOffer"_s, u"noOffer"_s};
const QStringList kFits{u"contain"_s, u"cover"_s};
const QStringList kFontFamilies{u"sans"_s, u"display"_s, u"serif"_s, u"mono"_s};
const QStringList kAligns{u"left"_s, u"center"_s, u"right"_s};
const QStringList kFillModes{u"solid"_s, u"gradient"_s};

// The names a content text may use in double braces; any other name stays as written.
const QStringList kPlaceholders{u"brandName"_s,
                                u"eyebrow"_s,
                                u"headline"_s,
                                u"offerLabel"_s,
                                u"offerValue"_s,
                                u"description"_s,
                                u"callToAction"_s,
                                u"scanHint"_s,
                                u"url"_s};

ReferralPosterContent readContent(const Json *value, const ReferralPosterContent &fallback)
{
    // A plain string serves both languages and ignores fallback, even when it is empty. Only the
    // object form falls back, separately per language: with just "en" given, zh comes from
    // fallback.
    if (value != nullptr && value->is_string()) {
        const QString text = Read::string(value, QString());
        return {text, text};
    }
    const Json &map = Read::map(value);
    return {Read::string(JsonRead::find(map, "zh"), fallback.zh),
            Read::string(JsonRead::find(map, "en"), fallback.en)};
}

// Expects a name from kPlaceholders. "url" has no test and is the final case, so a name added to
// that list without a branch here would print the link.
QString placeholderValue(QStringView name, const ReferralPosterCopy &copy, const QString &url)
{
    if (name == u"brandName")
        return u"KESTRIN"_s;
    if (name == u"eyebrow")
        return copy.eyebrow;
    if (name == u"headline")
        return copy.headline;
    if (name == u"offerLabel")
        return copy.offerLabel;
    if (name == u"offerValue")
        return copy.offerValue;
    if (name == u"description")
        return copy.description;
    if (name == u"callToAction")
        return copy.callToAction;
    if (name == u"scanHint")
        return copy.scanHint;
    return readableReferralPosterUrl(url);
}

} // namespace

ReferralPosterElement ReferralPosterElement::fromJson(const Json &json,
                                                      const ReferralPosterElement &fallback,
                                                      int index,
                                                      int canvasWidth,
                                                      int canvasHeight)
{
    const auto at = [&json](std::string_view key) {
        return JsonRead::find(json, key);
    };
    // Keeps an element's origin at least 8 inside the right and bottom edges: on a canvas 1080
    // wide, x ends at 1072. Position and size are bounded independently, so an element may still
    // extend past the edge.
    const double right = canvasWidth - 8;
    const double bottom = canvasHeight - 8;

    ReferralPosterElement element;
    // Two elements may still end up with the same id here; readElements in the design resolves
    // that afterwards.
    element.id = Read::safeId(Read::string(at("id"), fallback.id), u"element-%1"_s.arg(index));
    // Type and role are read independently, so neither implies the other: ReferralPosterAssets
    // finds images and QR codes by type but the logo by role.
    element.type = Read::choice(at("type"), kTypes, fallback.type);
    element.role = Read::choice(at("role"), kRoles, fallback.role);
    element.x = Read::number(at("x"), fallback.x, 0, right);
    element.y = Read::number(at("y"), fallback.y, 0, bottom);
    // At least 8, matching the strip that right and bottom leave free, so before rotation an 8 x 8
    // part of the box lies on the canvas.
    element.width = Read::number(at("width"), fallback.width, 8, canvasWidth);
    element.height = Read::number(at("height"), fallback.height, 8, canvasHeight);
    element.rotation = Read::number(at("rotation"), fallback.rotation, -180, 180);
    element.visible = Read::boolean(at("visible"), fallback.visible);
    element.visibilityCondition =
        Read::choice(at("visibilityCondition"), kConditions, fallback.visibilityCondition);
    element.opacity = Read::number(at("opacity"), fallback.opacity, 0, 1);
    element.content = readContent(at("content"), fallback.content);
    element.assetUrl = Read::asset(at("assetUrl"), fallback.assetUrl);
    element.objectFit = Read::choice(at("objectFit"), kFits, fallback.objectFit);
    element.fontFamily = Read::choice(at("fontFamily"), kFontFamilies, fallback.fontFamily);
    element.fontSize = Read::number(at("fontSize"), fallback.fontSize, 8, 240);
    // Weights between the hundreds are kept, such as 650; ReferralPosterDrawing::fontWeight does
    // the rounding.
    element.fontWeight = Read::number(at("fontWeight"), fallback.fontWeight, 100, 900);
    element.lineHeight = Read::number(at("lineHeight"), fallback.lineHeight, 0.8, 2.5);
    element.letterSpacing = Read::number(at("letterSpacing"), fallback.letterSpacing, -10, 40);
    element.textAlign = Read::choice(at("textAlign"), kAligns, fallback.textAlign);
    element.color = Read::color(at("color"), fallback.color);
    element.textFillMode = Read::choice(at("textFillMode"), kFillModes, fallback.textFillMode);
    element.textGradientFrom = Read::color(at("textGradientFrom"), fallback.textGradientFrom);
    element.textGradientTo = Read::color(at("textGradientTo"), fallback.textGradientTo);
    element.textGradientAngle =
        Read::number(at("textGradientAngle"), fallback.textGradientAngle, 0, 360);
    element.secondaryColor = Read::color(at("secondaryColor"), fallback.secondaryColor);
    element.backgroundColor = Read::color(at("backgroundColor"), fallback.backgroundColor);
    element.backgroundOpacity =
        Read::number(at("backgroundOpacity"), fallback.backgroundOpacity, 0, 1);
    element.borderColor = Read::color(at("borderColor"), fallback.borderColor);
    element.borderWidth = Read::number(at("borderWidth"), fallback.borderWidth, 0, 24);
    element.borderRadius = Read::number(at("borderRadius"), fallback.borderRadius, 0, 240);
    element.padding = Read::number(at("padding"), fallback.padding, 0, 160);
    element.accentColor = Read::color(at("accentColor"), fallback.accentColor);
    // The nested readers receive their own part of the fallback to fill gaps from.
    element.offer = ReferralPosterOfferSettings::fromJson(Read::map(at("offer")), fallback.offer);
    element.qr = ReferralPosterQrSettings::fromJson(Read::map(at("qr")), fallback.qr);
    return element;
}

ReferralPosterElement ReferralPosterElement::fallback(int index)
{
    // Everything but id and content keeps the member defaults. Both languages are filled because
    // the choice between them is made later, in resolvedContent.
    ReferralPosterElement element;
    element.id = u"element-%1"_s.arg(index);
    element.content = {ReferralTexts(AppStrings::chinese()).posterCustomText(),
                       ReferralTexts(AppStrings::english()).posterCustomText()};
    return element;
}

Json ReferralPosterElement::toJson() const
{
    using ReferralPosterJson::number;
    // readElements passes this output back through fromJson when a design brings no elements, so
    // the keys and value forms must remain ones that fromJson accepts.
    return Json{
        {"id", id},
        {"type", type},
        {"role", role},
        {"x", number(x)},
        {"y", number(y)},
        {"width", number(width)},
        {"height", number(height)},
        {"rotation", number(rotation)},
        {"visible", visible},
        {"visibilityCondition", visibilityCondition},
        {"opacity", number(opacity)},
        {"content", content.toJson()},
        {"assetUrl", assetUrl},
        {"objectFit", objectFit},
        {"fontFamily", fontFamily},
        {"fontSize", number(fontSize)},
        {"fontWeight", number(fontWeight)},
        {"lineHeight", number(lineHeight)},
        {"letterSpacing", number(letterSpacing)},
        {"textAlign", textAlign},
        {"color", color},
        {"textFillMode", textFillMode},
        {"textGradientFrom", textGradientFrom},
        {"textGradientTo", textGradientTo},
        {"textGradientAngle", number(textGradientAngle)},
        {"secondaryColor", secondaryColor},
        {"backgroundColor", backgroundColor},
        {"backgroundOpacity", number(backgroundOpacity)},
        {"borderColor", borderColor},
        {"borderWidth", number(borderWidth)},
        {"borderRadius", number(borderRadius)},
        {"padding", number(padding)},
        {"accentColor", accentColor},
        {"offer", offer.toJson()},
        {"qr", qr.toJson()},
    };
}

bool ReferralPosterElement::isDisplayed(const ReferralPosterCopy &copy) const
{
    // The negated comparison is also true for NaN, which therefore hides the element.
    if (!visible || !(opacity > 0))
        return false;
    if (visibilityCondition == u"hasOffer")
        return copy.hasOffer();
    if (visibilityCondition == u"noOffer")
        return !copy.hasOffer();
    return true;
}

QString ReferralPosterElement::resolvedContent(const ReferralPosterCopy &copy,
                                               QStringView language,
                                               const QString &url) const
{
    const QString &text = content.text(language);
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    // Scans left to right. At each position either a whole placeholder is replaced or one
    // character is copied, so i grows on every pass and the loop ends. In "{{{url}}" the first
    // brace is copied and the placeholder matches from the second.
    while (i < text.size()) {
        const QStringView rest = QStringView(text).sliced(i);
        bool replaced = false;
        if (rest.startsWith(u"{{")) {
            for (const QString &name : kPlaceholders) {
                const QStringView after = rest.sliced(2);
                // The closing braces must follow the name at once: "{{ url }}" and "{{url" stay as
                // written. As the whole name must match, the order of kPlaceholders does not
                // matter. Testing the name first also ensures that sliced does not go past the
                // end.
                if (after.startsWith(name) && after.sliced(name.size()).startsWith(u"}}")) {
                    // Appended as it is: braces inside a value are never expanded again.
                    result += placeholderValue(name, copy, url);
                    // Opening braces, name and closing braces: 7 for "{{url}}".
                    i += 2 + name.size() + 2;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            result += text[i];
            ++i;
        }
    }
    return result;
}
