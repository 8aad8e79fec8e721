/*
 * Turns SVG bytes into a recorded picture and plays that back at any size. decode() filters the
 * document, renders it once at its intrinsic size and keeps only the recording; draw() then maps
 * the fitted source part onto the destination.
 */
#include "features/referral/poster/referral_vector_poster_asset.h"

#include "features/referral/poster/referral_poster_drawing.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

bool namesOutsideImage(const QXmlStreamReader &reader)
{
    if (reader.name() != u"image")
        return false;
    for (const QXmlStreamAttribute &attribute : reader.attributes()) {
        // name() leaves out the prefix, so href and xlink:href both count.
        if (attribute.name() != u"href")
            continue;
        const QStringView value = attribute.value().trimmed();
        if (!value.startsWith(u"data:", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

ReferralVectorPosterAsset::ReferralVectorPosterAsset(QPicture picture, QSizeF size)
    : m_picture(std::move(picture)), m_size(size)
{}

QByteArray ReferralVectorPosterAsset::withoutOutsideImages(const QByteArray &svg)
{
    // Most documents have no image element at all; leave those byte for byte.
    if (!svg.contains("image"))
        return svg;
    QXmlStreamReader reader(svg);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    // Depth inside a dropped element: 1 at its start tag, one more per nested start, back to 0 at
    // its own end tag, which is skipped too, so the output's tags stay paired.
    int skipping = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        // Malformed or truncated XML gives an empty result, which decode() takes as failure.
        if (reader.hasError())
            return {};
        if (skipping > 0) {
            if (reader.isStartElement())
                ++skipping;
            else if (reader.isEndElement())
                --skipping;
            continue;
        }
        if (reader.isStartElement() && namesOutsideImage(reader)) {
            skipping = 1;
            continue;
        }
        writer.writeCurrentToken(reader);
    }
    return out;
}

std::unique_ptr<ReferralVectorPosterAsset>
ReferralVectorPosterAsset::decode(const QByteArray &bytes)
{
    const QByteArray document = withoutOutsideImages(bytes);
    if (document.isEmpty())
        return nullptr;
    QSvgRenderer renderer(document);
    if (!renderer.isValid())
        return nullptr;
    QSizeF size = renderer.defaultSize();
    if (size.isEmpty())
        size = renderer.viewBoxF().size();
    if (size.isEmpty())
        return nullptr;
    QPicture picture;
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    // The recording is complete only after end(), so this comes before the picture is moved.
    painter.end();
    return std::make_unique<ReferralVectorPosterAsset>(std::move(picture), size);
}

void ReferralVectorPosterAsset::draw(QPainter &painter,
                                     const QRectF &destination,
                                     QStringView fit) const
{
    const ReferralPosterDrawing::FittedRects rects =
        ReferralPosterDrawing::fit(m_size, destination, fit);
    // The source's width and height are divisors below.
    if (rects.destination.isEmpty() || rects.source.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // drawPicture() plays the whole recording, so parts that land outside destination are cut only
    // here.
    painter.setClipRect(destination, Qt::IntersectClip);
    // Points pass these steps from the last to the first: with a source 100 wide from x 50 and a
    // destination 200 wide from x 10, x 60 becomes (60 - 50) × 2 + 10 = 30.
    painter.translate(rects.destination.topLeft());
    painter.scale(rects.destination.width() / rects.source.width(),
                  rects.destination.height() / rects.source.height());
    painter.translate(-rects.source.topLeft());
    painter.drawPicture(QPointF(0, 0), m_picture);
    painter.restore();
}
