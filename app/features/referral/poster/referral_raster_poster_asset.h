#pragma once

#include "features/referral/poster/referral_poster_asset.h"

#include <QImage>

// The first frame of a raster image (PNG, JPEG, WebP, GIF and the other formats Qt reads).
class ReferralRasterPosterAsset : public ReferralPosterAsset
{
public:
    explicit ReferralRasterPosterAsset(QImage image);

    // Null when the bytes do not decode, or need more memory than Qt's allocation limit.
    static std::unique_ptr<ReferralRasterPosterAsset> decode(const QByteArray &bytes);

    QSizeF size() const override;
    void draw(QPainter &painter, const QRectF &destination, QStringView fit) const override;

    const QImage &image() const { return m_image; }

private:
    QImage m_image;
};
