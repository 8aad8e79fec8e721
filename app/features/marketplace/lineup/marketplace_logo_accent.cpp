/*
 * Picks one colour to stand for a logo by counting similar colours in a small sample of it. One
 * pass over the sample fills two histograms: one for a square ring just inside the edge, one for
 * the whole image without its nearly white pixels. The ring's winner is taken if it is frequent
 * enough and not nearly white; otherwise the body's winner is used, and if there is none the
 * result is empty.
 */
#include "features/marketplace/lineup/marketplace_logo_accent.h"

#include <QList>

namespace {

constexpr int kSide = 32;
constexpr int kMinimumAlpha = 224;
constexpr int kNearlyWhite = 235;
// Half of the ring's 108 pixels, rounded up: a plate must own most of the ring.
constexpr int kRingMajority = 56;

// Similar colours share a bin; colour is that of the first pixel met, not an average.
struct Bin
{
    int key = 0;
    int count = 0;
    QRgb colour = 0;
};

// Bins in the order they were first met, so that ties go to the earliest pixel.
class Histogram
{
public:
    void add(int r, int g, int b)
    {
        // Keeps the top three bits of each channel, so shades up to 31 steps apart can share a
        // bin: (255, 128, 0) gives 7, 4, 0 and the key 448 + 32 + 0 = 480.
        const int key = (r >> 5) << 6 | (g >> 5) << 3 | (b >> 5);
        for (Bin &bin : m_bins) {
            if (bin.key == key) {
                ++bin.count;
                return;
            }
        }
        m_bins.append({.key = key, .count = 1, .colour = qRgb(r, g, b)});
    }

    const Bin *mostFrequent() const
    {
        const Bin *best = nullptr;
        for (const Bin &bin : m_bins) {
            // Strictly greater, so that a later bin with the same count does not displace an
            // earlier one.
            if (best == nullptr || bin.count > best->count)
                best = &bin;
        }
        return best;
    }

private:
    QList<Bin> m_bins;
};

bool nearlyWhite(int r, int g, int b)
{
    return r >= kNearlyWhite && g >= kNearlyWhite && b >= kNearlyWhite;
}

bool onRing(int x, int y)
{
    // The outline of the square from 2 to 29, 28 pixels a side: 4 * 28 - 4 = 108 pixels, with each
    // corner counted once.
    const bool inside = x >= 2 && x <= 29 && y >= 2 && y <= 29;
    return inside && (x == 2 || x == 29 || y == 2 || y == 29);
}

} // namespace

std::optional<QColor> marketplaceLogoAccent(const QImage &logo)
{
    if (logo.isNull())
        return std::nullopt;
    // Stretched, unfiltered, and read as straight RGBA: premultiplied bytes would darken the
    // colours of translucent pixels.
    const QImage sample = logo.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_RGBA8888);
    // Scaling or converting can fail and return a null image; the loop below reads raw rows and
    // relies on the exact size.
    if (sample.isNull() || sample.width() != kSide || sample.height() != kSide)
        return std::nullopt;

    Histogram ring;
    Histogram body;
    for (int y = 0; y < kSide; ++y) {
        const uchar *row = sample.constScanLine(y);
        for (int x = 0; x < kSide; ++x) {
            const uchar *pixel = row + 4 * x;
            const int r = pixel[0];
            const int g = pixel[1];
            const int b = pixel[2];
            if (pixel[3] < kMinimumAlpha)
                continue;
            // Nearly white pixels are kept out of the body but still counted on the ring; a white
            // plate is turned down after the loop.
            if (!nearlyWhite(r, g, b))
                body.add(r, g, b);
            if (onRing(x, y))
                ring.add(r, g, b);
        }
    }

    std::optional<QRgb> candidate;
    if (const Bin *winner = ring.mostFrequent();
        winner != nullptr && winner->count >= kRingMajority)
        candidate = winner->colour;
    if (!candidate || nearlyWhite(qRed(*candidate), qGreen(*candidate), qBlue(*candidate))) {
        const Bin *winner = body.mostFrequent();
        candidate = winner == nullptr ? std::nullopt : std::optional<QRgb>(winner->colour);
    }
    if (!candidate)
        return std::nullopt;
    return QColor(qRed(*candidate), qGreen(*candidate), qBlue(*candidate));
}
