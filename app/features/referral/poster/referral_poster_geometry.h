#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringView>

struct ReferralPosterElement;
struct ReferralPosterOfferSettings;

// Where the parts of an element go, in its local coordinates (origin at its centre), as pure
// functions so the numbers can be checked without painting.
namespace ReferralPosterGeometry {

// (-w/2, -h/2) to (w/2, h/2).
QRectF localRect(const ReferralPosterElement &element);
// The local rectangle shrunk by min(padding, w/2, h/2) on every side.
QRectF contentBox(const ReferralPosterElement &element);

// The lines a text element shows: as many whole lines as its content box holds, at least one.
int textMaxLines(const ReferralPosterElement &element);

// The offer's accent bar and the content box that is left beside it.
struct OfferAccent
{
    // Empty when the accent is hidden.
    QRectF bar;
    double radius = 0;
    QRectF content;
};
OfferAccent offerAccent(const ReferralPosterElement &element);

// The label and value lines of a vertical offer in content, each as wide as content.
struct OfferLines
{
    QRectF label;
    QRectF value;
};
OfferLines verticalOffer(const ReferralPosterElement &element, const QRectF &content);
// The same side by side, from the two texts' measured single-line sizes; align is the
// element's textAlign. Both lines are as high as the higher text.
OfferLines horizontalOffer(const QRectF &content,
                           QStringView align,
                           const ReferralPosterOfferSettings &offer,
                           const QSizeF &labelSize,
                           const QSizeF &valueSize);

// The QR element's code square, the code inside its quiet margin, and the centre icon.
struct QrLayout
{
    double inset = 0;
    double side = 0;
    QRectF square;
    double margin = 0;
    QRectF code;
    QRectF icon;
    double iconRadius = 0;
    QRectF plate;
    double plateRadius = 0;
};
QrLayout qrLayout(const ReferralPosterElement &element);

} // namespace ReferralPosterGeometry
