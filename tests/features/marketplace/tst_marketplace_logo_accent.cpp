/*
 * Paints small synthetic logos and checks which colour marketplaceLogoAccent picks from each, or
 * that it picks none. Each painter works on a 32 x 32 grid that blocks() enlarges, so a row can
 * place single design pixels. The rows show a colour strong enough on a ring near the edge winning
 * first, and the whole image deciding otherwise, with faint and nearly white pixels left out.
 * Separate tests cover straight alpha, odd sizes and a null image.
 */
#include "features/marketplace/lineup/marketplace_logo_accent.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Paint = std::function<QRgb(int x, int y)>;

// The ring is the outline of a 28 x 28 square set two pixels in from the edge, so it holds 4 * 28
// - 4 = 108 pixels.
bool onRing(int x, int y)
{
    return x >= 2 && x <= 29 && y >= 2 && y <= 29 && (x == 2 || x == 29 || y == 2 || y == 29);
}

// A 32 x 32 design drawn in 3 x 3 blocks of a 96 x 96 straight-alpha image, so the
// nearest-neighbour sample meets each design pixel exactly once.
QImage blocks(const Paint &paint)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x)
            image.setPixel(x, y, paint(x / 3, y / 3));
    }
    return image;
}

const QRgb kClear = qRgba(0, 0, 0, 0);
const QRgb kRed = qRgb(200, 30, 30);
const QRgb kBlue = qRgb(20, 40, 180);
const QRgb kGreen = qRgb(30, 160, 60);
const QRgb kWhite = qRgb(255, 255, 255);

// The first n ring pixels in scan order get colour, the other ring pixels none.
Paint ringOf(int n, QRgb colour, QRgb inside)
{
    return [n, colour, inside](int x, int y) -> QRgb {
        if (onRing(x, y)) {
            // Counts the ring pixels met before this one, row by row. With n = 56 the colour
            // covers the 28 pixels of the top row and both sides of the next 14 rows, down to y =
            // 16.
            int before = 0;
            for (int yy = 0; yy <= y; ++yy)
                for (int xx = 0; xx < 32 && (yy < y || xx < x); ++xx)
                    before += onRing(xx, yy) ? 1 : 0;
            return before < n ? colour : kClear;
        }
        const bool interior = x > 2 && x < 29 && y > 2 && y < 29;
        return interior ? inside : kClear;
    };
}

} // namespace

Q_DECLARE_METATYPE(Paint)

class TestMarketplaceLogoAccent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accent_data();
    void accent();
    void readsStraightAlpha();
    void anyLogoSize();
    void nullImage();
};

void TestMarketplaceLogoAccent::accent_data()
{
    QTest::addColumn<Paint>("paint");
    QTest::addColumn<std::optional<QRgb>>("expected");

    QTest::newRow("transparent") << Paint([](int, int) { return kClear; }) << std::optional<QRgb>();
    // One step below the row with alpha 224: together they pin the lowest alpha that counts.
    QTest::newRow("alpha 223 only")
        << Paint([](int, int) { return qRgba(200, 30, 30, 223); }) << std::optional<QRgb>();
    QTest::newRow("nearly white on transparent") << Paint([](int x, int y) {
        return x > 8 && x < 24 && y > 8 && y < 24 ? qRgb(240, 236, 250) : kClear;
    }) << std::optional<QRgb>();
    QTest::newRow("white mark on a plate")
        << Paint([](int x, int y) { return x > 8 && x < 24 && y > 8 && y < 24 ? kWhite : kBlue; })
        << std::optional<QRgb>(kBlue);
    // 56 of 108 ring pixels beat the 676 green ones inside. With 55 the ring no longer decides and
    // green wins by its count over the whole image.
    QTest::newRow("ring winner of 56") << ringOf(56, kRed, kGreen) << std::optional<QRgb>(kRed);
    QTest::newRow("ring winner of 55") << ringOf(55, kRed, kGreen) << std::optional<QRgb>(kGreen);
    QTest::newRow("white ring") << ringOf(108, qRgb(235, 240, 250), kGreen)
                                << std::optional<QRgb>(kGreen);
    QTest::newRow("alpha 224 counted")
        << Paint([](int x, int y) { return x == 10 && y == 12 ? qRgba(30, 160, 60, 224) : kClear; })
        << std::optional<QRgb>(kGreen);
    QTest::newRow("235, 235, 234 is not white")
        << Paint([](int x, int y) { return x == 10 && y == 12 ? qRgb(235, 235, 234) : kClear; })
        << std::optional<QRgb>(qRgb(235, 235, 234));
    // Two pixels each and none on the ring, so the whole image decides. Blue at x = 3 comes before
    // red at x = 7 in row 0.
    QTest::newRow("tie goes to the earlier pixel") << Paint([](int x, int y) {
        if (y == 0 && x == 7)
            return kRed;
        if (y == 0 && x == 3)
            return kBlue;
        if (y == 20 && x == 15)
            return kBlue;
        if (y == 21 && x == 15)
            return kRed;
        return kClear;
    }) << std::optional<QRgb>(kBlue);
    // Shades of one bin: the first one met wins, not an average.
    QTest::newRow("first shade of the plate")
        << Paint([](int x, int y) {
               // Red stays within 200 to 220, green and blue within 32 to 60. The first ring pixel
               // (2, 2) gives 220, 44, 56, while (0, 0) would give 200, 32, 32, so the row also
               // shows that the ring is read first.
               return qRgb(
                   200 + (x * 7 + y * 3) % 21, 32 + (x * 5 + y) % 29, 32 + (x + y * 11) % 29);
           })
        << std::optional<QRgb>(
               qRgb(200 + (2 * 7 + 2 * 3) % 21, 32 + (2 * 5 + 2) % 29, 32 + (2 + 2 * 11) % 29));
}

void TestMarketplaceLogoAccent::accent()
{
    QFETCH(Paint, paint);
    QFETCH(std::optional<QRgb>, expected);
    const std::optional<QColor> accent = marketplaceLogoAccent(blocks(paint));
    if (!expected) {
        QCOMPARE(accent, std::nullopt);
        return;
    }
    QVERIFY(accent.has_value());
    // The accent is opaque even when the pixel it came from was not, so the expected value gets
    // full alpha first.
    QCOMPARE(accent->rgb(), *expected | 0xff000000u);
    QCOMPARE(accent->alpha(), 255);
}

// At alpha 230 a premultiplied red of 200 would be stored as about 180, and 40 as about 36.
void TestMarketplaceLogoAccent::readsStraightAlpha()
{
    // Premultiplied bytes of this pixel would read as a darker red.
    const QRgb translucent = qRgba(200, 40, 40, 230);
    const QImage logo = blocks([translucent](int x, int y) {
        return x > 4 && x < 27 && y > 4 && y < 27 ? translucent : kClear;
    });
    const std::optional<QColor> accent = marketplaceLogoAccent(logo);
    QVERIFY(accent.has_value());
    QCOMPARE(accent->red(), 200);
    QCOMPARE(accent->green(), 40);
    QCOMPARE(accent->blue(), 40);
}

void TestMarketplaceLogoAccent::anyLogoSize()
{
    // Stretched, not fitted: a wide logo's plate still reaches the ring.
    QImage wide(300, 40, QImage::Format_ARGB32);
    wide.fill(QColor(kGreen));
    QCOMPARE(marketplaceLogoAccent(wide)->rgb(), kGreen);
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(QColor(kRed));
    QCOMPARE(marketplaceLogoAccent(tiny)->rgb(), kRed);
}

void TestMarketplaceLogoAccent::nullImage()
{
    QCOMPARE(marketplaceLogoAccent(QImage()), std::nullopt);
}

QTEST_GUILESS_MAIN(TestMarketplaceLogoAccent)
#include "tst_marketplace_logo_accent.moc"
