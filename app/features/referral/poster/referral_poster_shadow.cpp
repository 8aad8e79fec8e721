/*
 * Draws a blurred shadow of a path in device pixels. The shape is mapped through the painter's
 * transform, rasterised as a coverage mask limited to the visible part and its blur, blurred, then
 * coloured into a premultiplied image that is drawn with the transform reset. Working in device
 * pixels keeps the blur equally wide however the painter is scaled.
 */
#include "features/referral/poster/referral_poster_shadow.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ReferralPosterShadow {

namespace {

// Three box blurs approximate a Gaussian; the widths follow Kovesi's formula.
std::vector<int> boxRadii(double sigma)
{
    const int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    // Odd widths give a box a middle pixel, so it does not shift the image. For sigma 2, ideal is
    // about 4.12, lower 3 and upper 5; m is 1.5, which rounds to 2, so the radii are 1, 1 and 2.
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m =
        (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) /
        (-4 * lower - 4);
    const int smaller = int(std::round(m));
    std::vector<int> radii;
    for (int i = 0; i < passes; ++i)
        radii.push_back(((i < smaller ? lower : upper) - 1) / 2);
    return radii;
}

// One box pass along a line of count values spaced stride apart, from src into dst.
void boxLine(const quint8 *src, quint8 *dst, int count, int stride, int radius)
{
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < count) ? src[i * stride] : 0;
    for (int i = 0; i < count; ++i) {
        dst[i * stride] = quint8((sum + width / 2) / width);
        const int out = i - radius;
        const int in = i + radius + 1;
        // Slides the window by one sample, counting those outside the line as zero. src and dst
        // must be different buffers: the sample leaving the window lies where output has already
        // been written.
        sum += (in < count ? src[in * stride] : 0) - (out >= 0 ? src[out * stride] : 0);
    }
}

void blur(QImage &alpha, double sigma)
{
    const int w = alpha.width();
    const int h = alpha.height();
    std::vector<quint8> scratch(size_t(w) * size_t(h));
    std::vector<quint8> plane(size_t(w) * size_t(h));
    // Image rows may be padded at the end; packing them gives the column pass a stride of exactly
    // w.
    for (int y = 0; y < h; ++y)
        std::copy_n(alpha.constScanLine(y), w, plane.begin() + qsizetype(y) * w);
    for (const int radius : boxRadii(sigma)) {
        // A small sigma such as 0.5 gives radii of 0. Skipping both passes leaves the data in
        // plane, where the next round and the final copy expect it.
        if (radius <= 0)
            continue;
        for (int y = 0; y < h; ++y)
            boxLine(plane.data() + size_t(y) * w, scratch.data() + size_t(y) * w, w, 1, radius);
        for (int x = 0; x < w; ++x)
            boxLine(scratch.data() + x, plane.data() + x, h, w, radius);
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(plane.begin() + qsizetype(y) * w, w, alpha.scanLine(y));
}

} // namespace

double blurSigma(double elevation)
{
    return std::max(0.0, elevation) / 2;
}

void paint(QPainter &painter, const QPainterPath &shape, const QColor &color, double elevation)
{
    if (shape.isEmpty() || color.alpha() == 0 || painter.device() == nullptr)
        return;
    const double sigma = blurSigma(elevation);
    // Elevation 10 gives sigma 5 and a reach of 15, which covers the 13 pixels its three boxes
    // spread (4 + 4 + 5).
    const int reach = int(std::ceil(3 * sigma));
    const QTransform toDevice = painter.deviceTransform();
    const QPainterPath deviceShape = toDevice.map(shape);
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    // What lies beyond the device still blurs into it, so the shape is kept reach further.
    const QRect bounds = deviceShape.boundingRect()
                             .adjusted(-reach, -reach, reach, reach)
                             .toAlignedRect()
                             .intersected(device.adjusted(-reach, -reach, reach, reach));
    if (bounds.isEmpty())
        return;

    QImage alpha(bounds.size(), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        // The inner scope ends this painter before blur() works on the image's pixels.
        QPainter mask(&alpha);
        mask.setRenderHint(QPainter::Antialiasing);
        mask.translate(-bounds.topLeft());
        mask.fillPath(deviceShape, Qt::black);
    }
    if (sigma > 0)
        blur(alpha, sigma);

    QImage tinted(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    const int r = color.red();
    const int g = color.green();
    const int b = color.blue();
    const int a = color.alpha();
    for (int y = 0; y < bounds.height(); ++y) {
        const quint8 *in = alpha.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(tinted.scanLine(y));
        for (int x = 0; x < bounds.width(); ++x) {
            // Adding 127 rounds the division: a mask value of 255 with alpha 128 gives a coverage
            // of 128, and a red of 200 is then stored as 100, since the format holds colours
            // multiplied by alpha.
            const int coverage = (in[x] * a + 127) / 255;
            out[x] = qRgba((r * coverage + 127) / 255,
                           (g * coverage + 127) / 255,
                           (b * coverage + 127) / 255,
                           coverage);
        }
    }
    painter.save();
    // The image is already in device pixels, so leaving the transform on would apply it twice.
    painter.resetTransform();
    painter.drawImage(bounds.topLeft(), tinted);
    painter.restore();
}

} // namespace ReferralPosterShadow
