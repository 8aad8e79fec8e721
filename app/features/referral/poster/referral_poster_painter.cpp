/*
 * Draws the background first, then the displayed elements in list order, so a later one covers an
 * earlier one. For an element, drawElement sets up a local frame and drawElementFrame paints
 * shadow, box and content in it, the content methods being chosen by the element's type. The
 * background image and elements below full opacity take a detour through paintInLayer: they are
 * painted into a temporary image that is composited once, so their overlapping parts do not show
 * through each other.
 */
#include "features/referral/poster/referral_poster_painter.h"

#include "features/referral/poster/referral_poster_assets.h"
#include "features/referral/poster/referral_poster_design.h"
#include "features/referral/poster/referral_poster_drawing.h"
#include "features/referral/poster/referral_poster_export_data.h"
#include "features/referral/poster/referral_poster_geometry.h"
#include "features/referral/poster/referral_poster_shadow.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// On a canvas of 1000 by 1500 the first glow is centred at (860, 120) with a radius of 310; the
// radius follows the width alone, which keeps the glow round.
struct Glow
{
    double x;
    double y;
    QRgb colour;
    int alpha;
    double radius;
};

// Fractions of the canvas width (x, radius) and height (y).
constexpr Glow kGlows[] = {
    {0.86, 0.08, 0xd946ef, 0x57, 0.31},
    {0.06, 0.67, 0x8b5cf6, 0x4d, 0.36},
    {0.90, 0.94, 0xec4899, 0x3d, 0.23},
};

constexpr QRgb kQrShadow = 0x101a2a;
constexpr int kQrShadowAlpha = 0x99;
constexpr double kQrShadowOffset = 12;
constexpr double kQrShadowElevation = 25;
constexpr int kImageShadowAlpha = 0x66;
constexpr double kImageShadowOffset = 6;
constexpr double kImageShadowElevation = 12;

// A layer of the device under painter's transform, covering localBounds (clipped to the
// device), that draw paints into with the same transform; then composited with opacity.
template <typename Draw>
void paintInLayer(QPainter &painter, const QRectF &localBounds, double opacity, Draw draw)
{
    const QPaintDevice *device = painter.device();
    const QTransform toDevice = painter.deviceTransform();
    // The mapped rectangle is the upright box around a possibly rotated one, rounded outwards to
    // whole pixels. Clipping it to the device keeps the image no larger than the canvas, however
    // big the element is.
    const QRect area = toDevice.mapRect(localBounds)
                           .toAlignedRect()
                           .intersected(QRect(0, 0, device->width(), device->height()));
    // Nothing would be visible, and an image of empty size cannot be painted on.
    if (area.isEmpty())
        return;
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    // Dots per metre from dots per inch (96 gives 3779), so that the layer reports the device's
    // resolution and sizes in points come out the same on both.
    layer.setDotsPerMeterX(device->logicalDpiX() * 10000 / 254);
    layer.setDotsPerMeterY(device->logicalDpiY() * 10000 / 254);
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the layer is drawn below, so the image is complete
        // when it is read.
        QPainter inner(&layer);
        // A new painter does not inherit the hints; without them faded elements would look rougher
        // than opaque ones.
        inner.setRenderHints(painter.renderHints());
        // The device transform applies first, then the shift: the device pixel at the area's top
        // left becomes (0, 0) of the layer.
        inner.setTransform(toDevice * QTransform::fromTranslate(-area.left(), -area.top()));
        QPainterPath bounds;
        bounds.addRect(localBounds);
        // The area can be larger than the bounds, through rotation or rounding, so the exact shape
        // is clipped here.
        inner.setClipPath(bounds);
        draw(inner);
    }
    painter.save();
    // The layer already holds device pixels; with the transform still set, its content would be
    // moved and rotated twice.
    painter.resetTransform();
    // Multiplied with the painter's own opacity, which the layer's painter did not take over: 0.5
    // on a painter at 0.5 composites at 0.25.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

// Restores the painter however the scope ends: a QR code that cannot be made throws.
class SavedState
{
public:
    explicit SavedState(QPainter &painter) : m_painter(painter) { m_painter.save(); }
    ~SavedState() { m_painter.restore(); }
    SavedState(const SavedState &) = delete;
    SavedState &operator=(const SavedState &) = delete;

private:
    QPainter &m_painter;
};

} // namespace

ReferralPosterPainter::ReferralPosterPainter(const ReferralPosterExportData &data,
                                             const ReferralPosterDesign &design,
                                             const ReferralPosterAssets &assets)
    : m_data(data), m_design(design), m_assets(assets)
{}

void ReferralPosterPainter::paint(QPainter &canvas) const
{
    const SavedState saved(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    drawBackground(canvas);
    const QList<ReferralPosterElement> elements = m_design.resolvedElements(m_data.copy);
    // The whole resolved list goes in, not just the displayed elements. The result is found once
    // and handed down for the icons of QR elements.
    const QString logoUrl = ReferralPosterAssets::logoUrl(elements);
    for (const ReferralPosterElement &element : elements) {
        if (element.isDisplayed(m_data.copy))
            drawElement(canvas, element, logoUrl);
    }
}

void ReferralPosterPainter::drawBackground(QPainter &canvas) const
{
    using namespace ReferralPosterDrawing;
    const ReferralPosterBackground &background = m_design.background;
    const QRectF rect(0, 0, m_design.width, m_design.height);
    if (background.mode == u"gradient") {
        canvas.fillRect(rect,
                        linearGradient(rect,
                                       color(background.gradientFrom),
                                       color(background.gradientTo),
                                       background.gradientAngle));
    } else {
        canvas.fillRect(rect, color(background.color));
    }
    if (background.glow) {
        for (const Glow &glow : kGlows) {
            // This constructor makes an opaque colour whatever the top byte holds, so the alpha is
            // set separately.
            QColor colour = QColor::fromRgb(glow.colour);
            colour.setAlpha(glow.alpha);
            drawGlow(canvas,
                     QPointF(glow.x * rect.width(), glow.y * rect.height()),
                     colour,
                     glow.radius * rect.width());
        }
    }
    // Both checks come before the layer is made, which would otherwise cost a canvas-sized image
    // for nothing.
    const ReferralPosterAsset *image = m_assets.find(background.imageUrl);
    if (image == nullptr || background.imageOpacity <= 0)
        return;
    paintInLayer(
        canvas, rect, background.imageOpacity, [image, &rect, &background](QPainter &layer) {
            image->draw(layer, rect, background.imageFit);
        });
}

void ReferralPosterPainter::drawGlow(QPainter &canvas, QPointF centre, QColor colour, double radius)
{
    if (radius <= 0)
        return;
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour);
    // Only the alpha falls towards the rim, reaching 0 exactly where the ellipse ends, so the disc
    // shows no edge.
    QColor rim = colour;
    rim.setAlpha(0);
    gradient.setColorAt(1, rim);
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(gradient);
    canvas.drawEllipse(centre, radius, radius);
    canvas.restore();
}

void ReferralPosterPainter::drawElement(QPainter &canvas,
                                        const ReferralPosterElement &element,
                                        const QString &logoUrl) const
{
    const SavedState saved(canvas);
    // The origin moves to the centre before the rotation, so the element turns about its middle:
    // at (100, 200) with size 300 by 80 that is (250, 240).
    canvas.translate(element.x + element.width / 2, element.y + element.height / 2);
    canvas.rotate(element.rotation);
    if (element.opacity < 1) {
        // Box, shadow and content fade together, as one picture.
        const double outset = kLayerOutset;
        // The layer cuts off whatever reaches further out, while an opaque element is not clipped
        // this way. Larger shadow constants may therefore need a larger outset.
        const QRectF bounds =
            ReferralPosterGeometry::localRect(element).adjusted(-outset, -outset, outset, outset);
        paintInLayer(canvas, bounds, element.opacity, [this, &element, &logoUrl](QPainter &layer) {
            drawElementFrame(layer, element, logoUrl);
        });
    } else {
        drawElementFrame(canvas, element, logoUrl);
    }
}

void ReferralPosterPainter::drawElementFrame(QPainter &painter,
                                             const ReferralPosterElement &element,
                                             const QString &logoUrl) const
{
    // Back to front: the box covers the shadow and the content lies on the box. A type not listed
    // below gets its box only.
    drawElementShadow(painter, element);
    drawElementBox(painter, element);
    if (element.type == u"text")
        drawTextElement(painter, element);
    else if (element.type == u"offer")
        drawOfferElement(painter, element);
    else if (element.type == u"image")
        drawImageElement(painter, element);
    else if (element.type == u"qr")
        drawQrElement(painter, element, logoUrl);
}

void ReferralPosterPainter::drawElementShadow(QPainter &painter,
                                              const ReferralPosterElement &element)
{
    const QRectF local = ReferralPosterGeometry::localRect(element);
    QColor colour;
    double offset = 0;
    double elevation = 0;
    // A QR element with its shadow switched off falls through to the last branch and gets none;
    // the image shadow has no switch.
    if (element.type == u"qr" && element.qr.shadow) {
        colour = QColor::fromRgb(kQrShadow);
        colour.setAlpha(kQrShadowAlpha);
        offset = kQrShadowOffset;
        elevation = kQrShadowElevation;
    } else if (element.type == u"image") {
        colour = QColor(0, 0, 0, kImageShadowAlpha);
        offset = kImageShadowOffset;
        elevation = kImageShadowElevation;
    } else {
        return;
    }
    // The offset is along the element's own vertical axis, so the shadow turns with it: after a
    // clockwise quarter turn it falls to the left.
    const QPainterPath shape =
        ReferralPosterDrawing::roundedRectPath(local.translated(0, offset), element.borderRadius);
    ReferralPosterShadow::paint(painter, shape, colour, elevation);
}

void ReferralPosterPainter::drawElementBox(QPainter &painter, const ReferralPosterElement &element)
{
    using namespace ReferralPosterDrawing;
    const QPainterPath path =
        roundedRectPath(ReferralPosterGeometry::localRect(element), element.borderRadius);
    if (element.backgroundOpacity > 0) {
        QColor fill = color(element.backgroundColor);
        // Replaces the alpha the parsed colour had. Only the upper bound needs enforcing, as the
        // condition above leaves positive values.
        fill.setAlphaF(float(std::min(1.0, element.backgroundOpacity)));
        painter.fillPath(path, fill);
    }
    if (element.borderWidth > 0) {
        painter.save();
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so a border 10 wide reaches 5 inside the rectangle and 5
        // outside.
        painter.setPen(QPen(color(element.borderColor), element.borderWidth));
        painter.drawPath(path);
        painter.restore();
    }
}
