/*
 * Computes where text, offer and QR parts lie, with the element's centre as origin, so turning an
 * element about its centre is turning about (0, 0). Text and offers start from the padded content
 * box; an offer's accent bar then takes a strip off it, and the remaining rectangle is what the
 * offer line functions divide. The QR layout works from the element's width and height directly.
 * Nothing is kept between calls.
 */
#include "features/referral/poster/referral_poster_geometry.h"

#include "features/referral/poster/referral_poster_element.h"

#include <algorithm>
#include <cmath>

namespace ReferralPosterGeometry {

namespace {

// Height of an offer's label line as a multiple of its font size; the value line below it is
// exactly one font size high.
constexpr double kLabelLineHeight = 1.15;

} // namespace

QRectF localRect(const ReferralPosterElement &element)
{
    return QRectF(-element.width / 2, -element.height / 2, element.width, element.height);
}

QRectF contentBox(const ReferralPosterElement &element)
{
    // Capping at half of each dimension keeps the box from turning inside out, and negative
    // padding counts as none. A 320 × 100 element with padding 60 gets an inset of 50, leaving a
    // box 220 wide and 0 high.
    const double inset =
        std::max(0.0, std::min({element.padding, element.width / 2, element.height / 2}));
    return localRect(element).adjusted(inset, inset, -inset, -inset);
}

int textMaxLines(const ReferralPosterElement &element)
{
    const double pitch = element.fontSize * element.lineHeight;
    // With font size 40 and line height 1.2 the pitch is 48, so a box 100 high holds 2 lines. A
    // pitch of zero or less gives one line instead of a division.
    const double lines = pitch > 0 ? std::floor(contentBox(element).height() / pitch) : 1;
    // Bounded before the cast, since a tiny pitch gives a quotient too large for an int.
    return int(std::clamp(lines, 1.0, 100'000.0));
}

OfferAccent offerAccent(const ReferralPosterElement &element)
{
    OfferAccent accent;
    accent.content = contentBox(element);
    const ReferralPosterOfferSettings &offer = element.offer;
    if (!offer.accentVisible)
        return accent;
    // Measured on the local rectangle, not on the content box.
    const QRectF local = localRect(element);
    const double w = local.width();
    const double h = local.height();
    // The bar is never thicker than the element is wide or high.
    const double t = std::min({offer.accentThickness, w, h});
    const QStringView position = offer.accentPosition;
    // Its edge only moves inwards below: padding that already clears the bar and its gap stays as
    // it is.
    QRectF &content = accent.content;
    if (position == u"left" || position == u"right") {
        const double inset = std::min(offer.accentInset, w);
        // At least as long as it is thick. In a 320 × 100 element, thickness 8, length 0.6, inset
        // 0 and gap 12 on the left give a bar from x -160 to -152 and y -30 to 30; unpadded
        // content then starts at -140.
        const double length = std::max(t, h * offer.accentLength);
        const double left = position == u"left" ? local.left() + inset : local.right() - inset - t;
        accent.bar = QRectF(left, -length / 2, t, length);
        if (position == u"left")
            content.setLeft(std::max(content.left(), accent.bar.right() + offer.accentGap));
        else
            content.setRight(std::min(content.right(), accent.bar.left() - offer.accentGap));
    } else {
        const double inset = std::min(offer.accentInset, h);
        const double length = std::max(t, w * offer.accentLength);
        // A position other than left, right or top is laid out as bottom.
        const double top = position == u"top" ? local.top() + inset : local.bottom() - inset - t;
        accent.bar = QRectF(-length / 2, top, length, t);
        if (position == u"top")
            content.setTop(std::max(content.top(), accent.bar.bottom() + offer.accentGap));
        else
            content.setBottom(std::min(content.bottom(), accent.bar.top() - offer.accentGap));
    }
    // Half the thickness already makes the ends round.
    accent.radius = std::min(offer.accentRadius, t / 2);
    return accent;
}

OfferLines verticalOffer(const ReferralPosterElement &element, const QRectF &content)
{
    const ReferralPosterOfferSettings &offer = element.offer;
    const double labelHeight = offer.labelFontSize * kLabelLineHeight;
    const double valueHeight = element.fontSize;
    double labelTop = content.top();
    double valueTop = 0;
    // The label sits at the top and the value at the bottom; gap and vertical alignment play no
    // part.
    if (offer.distribution == u"spaceBetween") {
        valueTop = content.bottom() - valueHeight;
    } else {
        // Label size 20, gap 6 and value size 40 make a block of 23 + 6 + 40 = 69. Centred in
        // content from -50 to 50, the label starts at -34.5 and the value at -5.5.
        const double block = labelHeight + offer.gap + valueHeight;
        if (offer.verticalAlign == u"center")
            labelTop = content.top() + (content.height() - block) / 2;
        else if (offer.verticalAlign == u"end")
            labelTop = content.bottom() - block;
        valueTop = labelTop + labelHeight + offer.gap;
    }
    return {QRectF(content.left(), labelTop, content.width(), labelHeight),
            QRectF(content.left(), valueTop, content.width(), valueHeight)};
}

OfferLines horizontalOffer(const QRectF &content,
                           QStringView align,
                           const ReferralPosterOfferSettings &offer,
                           const QSizeF &labelSize,
                           const QSizeF &valueSize)
{
    const double lineHeight = std::max(labelSize.height(), valueSize.height());
    double top = content.top();
    if (offer.verticalAlign == u"center")
        top = content.top() + (content.height() - lineHeight) / 2;
    else if (offer.verticalAlign == u"end")
        top = content.bottom() - lineHeight;

    if (offer.distribution == u"spaceBetween") {
        // Fixed columns of 45 and 55 percent, whatever the texts measure, with no gap between
        // them.
        const double labelWidth = content.width() * 0.45;
        return {QRectF(content.left(), top, labelWidth, lineHeight),
                QRectF(content.left() + labelWidth, top, content.width() - labelWidth, lineHeight)};
    }
    double labelWidth = labelSize.width();
    double valueWidth = valueSize.width();
    const double total = labelWidth + offer.gap + valueWidth;
    double x = content.left();
    if (align == u"center")
        x = content.left() + (content.width() - total) / 2;
    else if (align == u"right")
        x = content.right() - total;
    // A pair wider than the content would start left of it when centred or right-aligned.
    x = std::max(x, content.left());
    if (total > content.width()) {
        // Too wide a pair is shrunk in proportion, keeping the gap. Widths 100 and 200 with gap 20
        // in 200 share 180 and become 60 and 120.
        const double share = std::max(1.0, content.width() - offer.gap);
        const double measured = labelWidth + valueWidth;
        labelWidth = measured > 0 ? share * labelWidth / measured : share / 2;
        valueWidth = measured > 0 ? share * valueWidth / measured : share / 2;
    }
    return {QRectF(x, top, labelWidth, lineHeight),
            QRectF(x + labelWidth + offer.gap, top, valueWidth, lineHeight)};
}

QrLayout qrLayout(const ReferralPosterElement &element)
{
    const ReferralPosterQrSettings &qr = element.qr;
    const double w = element.width;
    const double h = element.height;
    QrLayout layout;
    // At most 30 percent per side, so padding leaves at least 40 percent of each dimension.
    layout.inset = std::min({element.padding, 0.3 * w, 0.3 * h});
    const double q = layout.inset;
    // The shorter remaining dimension, but at least 8. A 200 × 240 element with padding 10 gets
    // 180.
    layout.side = std::min(std::max(8.0, w - 2 * q), std::max(8.0, h - 2 * q));
    const double s = layout.side;
    layout.square = QRectF(-s / 2, -s / 2, s, s);
    // At most a fifth of the side, so the code keeps at least 60 percent of it. Margin 2 on a side
    // of 180 gives 8.
    layout.margin = std::clamp(qr.margin / 45.0 * s, 0.0, 0.2 * s);
    const double m = layout.margin;
    layout.code = layout.square.adjusted(m, m, -m, -m);
    // The icon size is a fraction of the side: 0.2 of 180 is 36.
    const double icon = qr.iconSize * s;
    layout.icon = QRectF(-icon / 2, -icon / 2, icon, icon);
    layout.iconRadius = icon * qr.iconRadius;
    const double grow = std::min(qr.iconPadding, 0.08 * s);
    layout.plate = layout.icon.adjusted(-grow, -grow, grow, grow);
    // Taken from the plate's own width, so its corners keep the icon's proportions: at ratio 0.25
    // an icon of 36 gets 9 and a plate of 48 gets 12.
    layout.plateRadius = layout.plate.width() * qr.iconRadius;
    return layout;
}

} // namespace ReferralPosterGeometry
