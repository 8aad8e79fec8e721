#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class ReferralPosterAssets;
struct ReferralPosterDesign;
struct ReferralPosterElement;
struct ReferralPosterExportData;

// Paints one poster onto a canvas of the design's size, one canvas unit per device pixel:
// the background with its glows and image, then every displayed element after layout, each
// in its own frame (translated, rotated clockwise, faded as one layer) with shadow, box and
// content. Throws ReferralPosterException when a part cannot be painted (a link too long for
// a QR code). Works on any thread: it touches no widget.
class ReferralPosterPainter
{
public:
    // All three outlive the painter.
    ReferralPosterPainter(const ReferralPosterExportData &data,
                          const ReferralPosterDesign &design,
                          const ReferralPosterAssets &assets);

    void paint(QPainter &canvas) const;

    // How far an element's fading layer reaches beyond its rectangle (its shadow's room).
    static constexpr double kLayerOutset = 80;

private:
    void drawBackground(QPainter &canvas) const;
    static void drawGlow(QPainter &canvas, QPointF centre, QColor colour, double radius);
    void drawElement(QPainter &canvas,
                     const ReferralPosterElement &element,
                     const QString &logoUrl) const;
    void drawElementFrame(QPainter &painter,
                          const ReferralPosterElement &element,
                          const QString &logoUrl) const;
    static void drawElementShadow(QPainter &painter, const ReferralPosterElement &element);
    static void drawElementBox(QPainter &painter, const ReferralPosterElement &element);

    // The content by type, in the element's local coordinates (referral_poster_content.cpp).
    void drawTextElement(QPainter &painter, const ReferralPosterElement &element) const;
    void drawOfferElement(QPainter &painter, const ReferralPosterElement &element) const;
    void drawImageElement(QPainter &painter, const ReferralPosterElement &element) const;
    void drawQrElement(QPainter &painter,
                       const ReferralPosterElement &element,
                       const QString &logoUrl) const;

    const ReferralPosterExportData &m_data;
    const ReferralPosterDesign &m_design;
    const ReferralPosterAssets &m_assets;
};
