// The content of each element type, inside the frame ReferralPosterPainter has set up.

#include "features/referral/poster/referral_poster_painter.h"

#include "features/referral/poster/referral_poster_assets.h"
#include "features/referral/poster/referral_poster_drawing.h"
#include "features/referral/poster/referral_poster_element.h"
#include "features/referral/poster/referral_poster_exception.h"
#include "features/referral/poster/referral_poster_export_data.h"
#include "features/referral/poster/referral_poster_geometry.h"
#include "features/referral/poster/referral_poster_qr_painter.h"
#include "features/referral/poster/referral_poster_text.h"
#include "features/referral/poster/referral_poster_text_style.h"

#include "platform/qr/qr_code.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr double kLabelLineHeight = 1.15;

// "H" has no test of its own: it and any unknown level end at High, the strongest correction,
// which leaves the least room for the link.
QrCode::ErrorCorrection errorCorrection(QStringView level)
{
    if (level == u"L")
        return QrCode::ErrorCorrection::Low;
    if (level == u"M")
        return QrCode::ErrorCorrection::Medium;
    if (level == u"Q")
        return QrCode::ErrorCorrection::Quartile;
    return QrCode::ErrorCorrection::High;
}

// The opacity replaces the alpha of the parsed colour instead of multiplying it, and is clamped
// because setAlphaF accepts only 0 to 1.
QColor withOpacity(const QString &text, double opacity)
{
    QColor colour = ReferralPosterDrawing::color(text);
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

} // namespace

// The style and the line limit are worked out first, because layoutBlock needs both to break the
// text into the box; paintBlock then draws the finished lines.
void ReferralPosterPainter::drawTextElement(QPainter &painter,
                                            const ReferralPosterElement &element) const
{
    const QString text = element.resolvedContent(m_data.copy, m_data.language, m_data.referralUrl);
    const QRectF box = ReferralPosterGeometry::contentBox(element);
    const ReferralPosterTextStyle style = ReferralPosterTextStyle::of(element, box);
    const int maxLines = ReferralPosterGeometry::textMaxLines(element);
    ReferralPosterText::paintBlock(
        painter,
        style,
        ReferralPosterText::layoutBlock(text, style, box, element.textAlign, maxLines));
}

// Draws the accent bar, then two single lines, label and value, in the room the bar leaves. The
// geometry helpers choose the two boxes, and paintSingleLine aligns each text within its own.
void ReferralPosterPainter::drawOfferElement(QPainter &painter,
                                             const ReferralPosterElement &element) const
{
    const QString text = element.resolvedContent(m_data.copy, m_data.language, m_data.referralUrl);
    const qsizetype lineFeed = text.indexOf(u'\n');
    const QString label = lineFeed < 0 ? text : text.left(lineFeed);
    // The first line is the label and the rest is joined into one value line: "Give\n10\nGet 10"
    // gives "Give" and "10 Get 10". Without a line feed the whole text is the label and the value
    // stays empty.
    const QString value = lineFeed < 0 ? QString() : text.mid(lineFeed + 1).split(u'\n').join(u' ');

    const ReferralPosterGeometry::OfferAccent accent = ReferralPosterGeometry::offerAccent(element);
    // An empty bar means there is no accent to draw; the content rectangle below is used either
    // way.
    if (!accent.bar.isEmpty()) {
        painter.fillPath(ReferralPosterDrawing::roundedRectPath(accent.bar, accent.radius),
                         ReferralPosterDrawing::color(element.accentColor));
    }
    const QRectF &content = accent.content;
    // With no more than one unit of room in either direction the texts are left out, but the bar
    // above has already been drawn.
    if (content.width() <= 1 || content.height() <= 1)
        return;

    const ReferralPosterOfferSettings &offer = element.offer;
    ReferralPosterTextStyle labelStyle;
    labelStyle.font = ReferralPosterTextStyle::fontFor(
        element.fontFamily, offer.labelFontSize, offer.labelFontWeight, offer.labelLetterSpacing);
    labelStyle.fontSize = offer.labelFontSize;
    labelStyle.lineHeight = offer.labelFontSize * kLabelLineHeight;
    labelStyle.fill = QBrush(ReferralPosterDrawing::color(element.secondaryColor));
    ReferralPosterTextStyle valueStyle = ReferralPosterTextStyle::of(element, content);
    // Overrides the line height that came with the style: the value is a single line, so its
    // height is just the font size.
    valueStyle.lineHeight = element.fontSize;

    ReferralPosterGeometry::OfferLines lines;
    // These are views, not copies: they point into the element or at literals, and both outlive
    // the calls below.
    QStringView labelAlign = element.textAlign;
    QStringView valueAlign = element.textAlign;
    if (offer.layout == u"horizontal") {
        // Side by side, the boxes depend on how wide the texts are, so both are measured first,
        // with the same styles they are painted in.
        lines = ReferralPosterGeometry::horizontalOffer(
            content,
            element.textAlign,
            offer,
            ReferralPosterText::singleLineSize(label, labelStyle),
            ReferralPosterText::singleLineSize(value, valueStyle));
        const bool spaced = offer.distribution == u"spaceBetween";
        // The element's alignment already went into horizontalOffer, so the texts are not aligned
        // by it again. The label starts at the left of its box; the value does too, unless the two
        // are spread apart, when it ends at the right.
        labelAlign = u"left";
        valueAlign = spaced ? u"right" : u"left";
    } else {
        // Stacked lines need no measuring here; the element's alignment is applied when each line
        // is painted.
        lines = ReferralPosterGeometry::verticalOffer(element, content);
    }
    ReferralPosterText::paintSingleLine(painter, label, labelStyle, lines.label, labelAlign);
    ReferralPosterText::paintSingleLine(painter, value, valueStyle, lines.value, valueAlign);
}

void ReferralPosterPainter::drawImageElement(QPainter &painter,
                                             const ReferralPosterElement &element) const
{
    const ReferralPosterAsset *asset = m_assets.find(element.assetUrl);
    // An asset that was not found is no error: the element keeps the shadow and box already
    // painted.
    if (asset == nullptr)
        return;
    const QRectF content = ReferralPosterGeometry::contentBox(element);
    const double inset = content.left() - ReferralPosterGeometry::localRect(element).left();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The corner radius shrinks by the inset so that the picture's corners run parallel to the
    // box's: radius 20 with inset 8 gives 12, and an inset above 20 gives square corners.
    // Intersecting keeps the clip of a fading layer in force, where replacing it would let the
    // picture paint past the layer's bounds.
    painter.setClipPath(ReferralPosterDrawing::roundedRectPath(
                            content, std::max(0.0, element.borderRadius - inset)),
                        Qt::IntersectClip);
    asset->draw(painter, content, element.objectFit);
    painter.restore();
}

// Paints from back to front: background square, modules and eyes, then the optional plate with the
// icon on top. The icon covers part of the code, so the chosen error correction level has to make
// up for the modules hidden under it.
void ReferralPosterPainter::drawQrElement(QPainter &painter,
                                          const ReferralPosterElement &element,
                                          const QString &logoUrl) const
{
    const ReferralPosterQrSettings &qr = element.qr;
    const ReferralPosterGeometry::QrLayout layout = ReferralPosterGeometry::qrLayout(element);
    painter.fillRect(layout.square, withOpacity(qr.backgroundColor, qr.backgroundOpacity));

    // The full link, not its readable form.
    const QrCode code =
        QrCode::encode(m_data.referralUrl, errorCorrection(qr.errorCorrectionLevel));
    // Thrown after the shadow, box and background square are painted, so the canvas holds a
    // partial poster when the exception reaches the caller.
    if (code.isNull())
        throw ReferralPosterException(u"The referral link does not fit in a QR code."_s);
    ReferralPosterQrPainter::Style style;
    style.moduleStyle = qr.moduleStyle;
    style.eyeStyle = qr.eyeStyle;
    style.foreground = ReferralPosterDrawing::color(qr.foregroundColor);
    style.eye = ReferralPosterDrawing::color(qr.eyeColor);
    ReferralPosterQrPainter::paint(painter, code, layout.code, style);

    if (!qr.iconEnabled)
        return;
    const ReferralPosterAsset *icon =
        m_assets.find(ReferralPosterAssets::iconUrl(element, logoUrl));
    // Leaves before the plate is drawn, so a missing icon does not cost the code any modules.
    if (icon == nullptr)
        return;
    if (qr.iconBackgroundOpacity > 0) {
        painter.fillPath(ReferralPosterDrawing::roundedRectPath(layout.plate, layout.plateRadius),
                         withOpacity(qr.iconBackgroundColor, qr.iconBackgroundOpacity));
    }
    // The plate is filled before this clip is set, because it has its own outline and radius and
    // would be cut to the icon's shape.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(ReferralPosterDrawing::roundedRectPath(layout.icon, layout.iconRadius),
                        Qt::IntersectClip);
    // The fit is fixed here, so the element's objectFit has no effect on the icon.
    icon->draw(painter, layout.icon, u"cover");
    painter.restore();
}
