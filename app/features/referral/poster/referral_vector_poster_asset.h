#pragma once

#include "features/referral/poster/referral_poster_asset.h"

#include <QPicture>

// An SVG recorded as a vector picture at its intrinsic size, so it stays sharp when scaled.
class ReferralVectorPosterAsset : public ReferralPosterAsset
{
public:
    ReferralVectorPosterAsset(QPicture picture, QSizeF size);

    // Null when the SVG does not parse or has no size. Images it names outside the document
    // are dropped first: a design must not pull local files into the poster.
    static std::unique_ptr<ReferralVectorPosterAsset> decode(const QByteArray &bytes);
    // The document without <image> elements whose reference is not a data URI.
    static QByteArray withoutOutsideImages(const QByteArray &svg);

    QSizeF size() const override { return m_size; }
    void draw(QPainter &painter, const QRectF &destination, QStringView fit) const override;

private:
    QPicture m_picture;
    QSizeF m_size;
};
