#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <memory>

class QPainter;

// A decoded image of a poster (its background, an image element, the QR code's icon).
class ReferralPosterAsset
{
public:
    virtual ~ReferralPosterAsset() = default;

    virtual QSizeF size() const = 0;
    // Draws the centred source part that fit ("contain" or "cover") gives into its centred
    // place in destination.
    virtual void draw(QPainter &painter, const QRectF &destination, QStringView fit) const = 0;

    // SVG when the URL names the type or the extension, or when "<svg" is among the first 200
    // bytes; else a raster image. Null when the bytes do not decode.
    static std::unique_ptr<ReferralPosterAsset> decode(const QString &url, const QByteArray &bytes);
    static bool isSvg(const QString &url, const QByteArray &bytes);
};
