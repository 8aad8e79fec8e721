/*
 * Builds the built-in referral poster: a 1080 by 1440 canvas with a fixed list of elements. A
 * helper starts each one from the fallback element and sets its place, text, font and colours. The
 * logo, offer and QR code need further fields, so they are completed as locals before the list is
 * put together. Texts in double braces are stored as they stand; nothing is filled in here.
 */
#include "features/referral/poster/default_referral_poster_design.h"

#include <QRectF>

using namespace Qt::StringLiterals;

namespace {

// Filled by position in the calls below. Size, weight and line height are all doubles, so a
// changed order would still compile.
struct Font
{
    QString family;
    double size = 0;
    double weight = 0;
    double lineHeight = 0;
};

// A default element: the custom text element's values, then these. A gradient would start at
// the text colour, and end in violet for white texts and at the text colour for the others.
ReferralPosterElement element(const QString &id,
                              const QString &type,
                              const QString &role,
                              QRectF box,
                              const ReferralPosterContent &content,
                              const Font &font,
                              const QString &align,
                              const QString &color)
{
    // Fields not assigned below, such as padding, border and asset, keep the fallback's values; a
    // change to the fallback therefore reaches this design too.
    ReferralPosterElement element = ReferralPosterElement::fallback(0);
    element.id = id;
    element.type = type;
    element.role = role;
    element.x = box.x();
    element.y = box.y();
    element.width = box.width();
    element.height = box.height();
    element.content = content;
    element.fontFamily = font.family;
    element.fontSize = font.size;
    element.fontWeight = font.weight;
    element.lineHeight = font.lineHeight;
    element.textAlign = align;
    element.color = color;
    element.textGradientFrom = color;
    // An exact text comparison: the headline's "#ffffff" ends in "#c084fc", while the offer's
    // "#fde047" ends in itself. White written in another form, such as in capitals, would not
    // match.
    element.textGradientTo = color == u"#ffffff" ? u"#c084fc"_s : color;
    return element;
}

// Sets both texts of the content alike, so the default wording does not differ between them.
ReferralPosterContent same(const QString &text)
{
    return {text, text};
}

} // namespace

ReferralPosterDesign defaultReferralPosterDesign()
{
    // The logo and the QR code have no wording of their own, so they keep the fallback's content.
    const ReferralPosterContent custom = ReferralPosterElement::fallback(0).content;
    const QString left = u"left"_s;
    const QString center = u"center"_s;

    // Spans 66 to 178 across; the brand name and the eyebrow start to its right, at 206 and 208.
    ReferralPosterElement logo = element(u"logo"_s,
                                         u"image"_s,
                                         u"logo"_s,
                                         {66, 58, 112, 112},
                                         custom,
                                         {u"sans"_s, 40, 700, 1.2},
                                         left,
                                         u"#ffffff"_s);
    logo.assetUrl = u"/brand/icon.svg"_s;
    logo.borderRadius = 28;

    // The box covers 72 to 372 across and 236 to 488 down, beside the headline and description,
    // which start at 424 and 426. The line break puts the label above the value.
    ReferralPosterElement offer = element(u"offer"_s,
                                          u"offer"_s,
                                          u"offer"_s,
                                          {72, 236, 300, 252},
                                          same(u"{{offerLabel}}\n{{offerValue}}"_s),
                                          {u"sans"_s, 76, 900, 1.2},
                                          left,
                                          u"#fde047"_s);
    // Set on the offer alone; the other elements keep the fallback's condition.
    offer.visibilityCondition = u"hasOffer"_s;
    offer.backgroundColor = u"#7c3aed"_s;
    offer.backgroundOpacity = 0.2;
    offer.borderColor = u"#ffffff"_s;
    offer.borderWidth = 2;
    offer.borderRadius = 28;
    offer.padding = 52;

    // Centred on the canvas: 220 on the left, 640 wide, 220 left over on the right. It ends at 610
    // + 640 = 1250, above the call to action at 1281.
    ReferralPosterElement qr = element(u"qr-code"_s,
                                       u"qr"_s,
                                       u"qr"_s,
                                       {220, 610, 640, 640},
                                       custom,
                                       {u"sans"_s, 40, 700, 1.2},
                                       left,
                                       u"#111827"_s);
    // A full-strength white ground behind the dark "#111827" set above, in contrast to the offer's
    // ground at 0.2.
    qr.backgroundColor = u"#ffffff"_s;
    qr.backgroundOpacity = 1;
    qr.borderRadius = 48;
    qr.padding = 40;

    ReferralPosterDesign design;
    // The boxes are laid out in this space, so a new size means moving them as well. The lowest
    // one, the url, ends at 1391 + 30 = 1421.
    design.width = 1080;
    design.height = 1440;
    // The list takes copies of the three locals, so a field changed on them after this point would
    // not reach the design. The three centred texts at the end share one box width, 80 to 1000,
    // which leaves 80 on either side.
    design.elements = {
        logo,
        element(u"brand-name"_s,
                u"text"_s,
                u"brandName"_s,
                {206, 78, 250, 64},
                same(u"KESTRIN"_s),
                {u"sans"_s, 54, 800, 1.0},
                left,
                u"#ffffff"_s),
        element(u"eyebrow"_s,
                u"text"_s,
                u"eyebrow"_s,
                {208, 137, 420, 36},
                same(u"{{eyebrow}}"_s),
                {u"sans"_s, 24, 600, 1.1},
                left,
                u"#d8d7f2"_s),
        offer,
        element(u"headline"_s,
                u"text"_s,
                u"headline"_s,
                {424, 264, 584, 132},
                same(u"{{headline}}"_s),
                {u"sans"_s, 54, 800, 1.22},
                left,
                u"#ffffff"_s),
        element(u"description"_s,
                u"text"_s,
                u"description"_s,
                {426, 405, 580, 92},
                same(u"{{description}}"_s),
                {u"sans"_s, 30, 600, 1.45},
                left,
                u"#e8e7f7"_s),
        qr,
        element(u"call-to-action"_s,
                u"text"_s,
                u"callToAction"_s,
                {80, 1281, 920, 58},
                same(u"{{callToAction}}"_s),
                {u"sans"_s, 42, 800, 1.15},
                center,
                u"#ffffff"_s),
        element(u"scan-hint"_s,
                u"text"_s,
                u"scanHint"_s,
                {80, 1341, 920, 38},
                same(u"{{scanHint}}"_s),
                {u"sans"_s, 25, 500, 1.2},
                center,
                u"#d8d7f2"_s),
        element(u"url"_s,
                u"text"_s,
                u"url"_s,
                {80, 1391, 920, 30},
                same(u"{{url}}"_s),
                {u"mono"_s, 21, 500, 1.0},
                center,
                u"#aaa8cf"_s),
    };
    return design;
}
