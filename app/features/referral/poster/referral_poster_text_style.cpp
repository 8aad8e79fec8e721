/*
 * Turns an element's text settings into what the poster text is drawn with: a font, a line pitch
 * in pixels and a brush. of() fills the whole style and leaves the font to fontFor(), which needs
 * no element and can be called alone.
 */
#include "features/referral/poster/referral_poster_text_style.h"

#include "features/referral/poster/referral_poster_drawing.h"
#include "features/referral/poster/referral_poster_element.h"

using namespace Qt::StringLiterals;

ReferralPosterTextStyle ReferralPosterTextStyle::of(const ReferralPosterElement &element,
                                                    const QRectF &gradientRect)
{
    ReferralPosterTextStyle style;
    style.font =
        fontFor(element.fontFamily, element.fontSize, element.fontWeight, element.letterSpacing);
    style.fontSize = element.fontSize;
    // A multiple of 1.2 at size 40 gives a pitch of 48 pixels.
    style.lineHeight = element.lineHeight * element.fontSize;
    // Any mode but "gradient", an empty or unknown one included, takes the plain colour.
    if (element.textFillMode == u"gradient") {
        style.fill = QBrush(ReferralPosterDrawing::linearGradient(
            gradientRect,
            ReferralPosterDrawing::color(element.textGradientFrom),
            ReferralPosterDrawing::color(element.textGradientTo),
            element.textGradientAngle));
    } else {
        style.fill = QBrush(ReferralPosterDrawing::color(element.color));
    }
    return style;
}

QFont ReferralPosterTextStyle::fontFor(const QString &family,
                                       double size,
                                       double weight,
                                       double letterSpacing)
{
    // A default QFont is the application's font, which is what a family name not listed here
    // keeps.
    QFont font;
    // Families by name only, no font file of our own: fontconfig substitutes a missing one.
    // Debian's CJK serif calls itself "Noto Serif CJK SC", so that name follows the asked one.
    if (family == u"display") {
        font.setFamilies({u"Impact"_s});
        font.setStyleHint(QFont::SansSerif);
    } else if (family == u"serif") {
        font.setFamilies({u"Noto Serif SC"_s, u"Noto Serif CJK SC"_s, u"serif"_s});
        font.setStyleHint(QFont::Serif);
    } else if (family == u"mono") {
        font.setFamilies({u"monospace"_s});
        font.setStyleHint(QFont::Monospace);
    }
    // Qt rejects a point size of zero or less with a warning, so size has to be positive.
    font.setPointSizeF(size);
    font.setWeight(QFont::Weight(ReferralPosterDrawing::fontWeight(weight)));
    // Absolute spacing is in pixels and does not grow with the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setKerning(true);
    return font;
}
