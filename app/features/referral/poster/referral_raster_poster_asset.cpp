#include "features/referral/poster/referral_raster_poster_asset.h"

#include "features/referral/poster/referral_poster_drawing.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

ReferralRasterPosterAsset::ReferralRasterPosterAsset(QImage image) : m_image(std::move(image))
{}

std::unique_ptr<ReferralRasterPosterAsset>
ReferralRasterPosterAsset::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    // The reader keeps Qt's allocation limit, so a small file claiming a huge size fails here.
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // Qt's SVG plugin would read a document that the SVG rule did not recognise; such a
    // document is no raster image.
    const QByteArray format = reader.format();
    if (format.startsWith("svg"))
        return nullptr;
    QImage first = reader.read();
    if (first.isNull())
        return nullptr;
    if (first.format() != QImage::Format_ARGB32_Premultiplied && first.hasAlphaChannel())
        first.convertTo(QImage::Format_ARGB32_Premultiplied);
    return std::make_unique<ReferralRasterPosterAsset>(std::move(first));
}

QSizeF ReferralRasterPosterAsset::size() const
{
    return QSizeF(m_image.size());
}

void ReferralRasterPosterAsset::draw(QPainter &painter,
                                     const QRectF &destination,
                                     QStringView fit) const
{
    const ReferralPosterDrawing::FittedRects rects =
        ReferralPosterDrawing::fit(size(), destination, fit);
    if (rects.destination.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rects.destination, m_image, rects.source);
    painter.restore();
}
