/*
 * Checks QR symbols in two ways: by asking the encoded code about its modules, and by painting it
 * into an image and reading the pixels or the scanned text back. Encoding comes first in each
 * test, and the painter is given the code, a rectangle and the colours. Tests that need the
 * external scanner skip themselves when it is not installed; the rest compare against the code's
 * own module queries, so they run anywhere.
 */
#include "platform/qr/qr_code.h"
#include "platform/qr/qr_code_painter.h"

#include "support/qr_scanner.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QrCode::ErrorCorrection)

namespace {

// Four distinct colours let a pixel tell what was painted there. The background is none of the
// module colours, so a gap or an overrun shows.
const QColor kBackground(0xff, 0x00, 0xff);
const QColor kDark(0x11, 0x18, 0x27);
const QColor kFinder(0x20, 0x60, 0xc0);
const QColor kLight(0xf0, 0xf0, 0xe0);

// Adds whole lines until the text has at least 700 UTF-16 units. The two Chinese characters in
// each line take three bytes each in UTF-8, so the byte count is higher, yet still below the 1273
// bytes that fit at level H.
QString longText()
{
    QString text;
    for (int i = 0; text.size() < 700; ++i)
        text += u"Line %1: the quick brown fox, 狐狸 %2; "_s.arg(i).arg(i * 37);
    return text;
}

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void readsBackWithAScanner_data();
    void readsBackWithAScanner();
    void picksTheSmallestVersion_data();
    void picksTheSmallestVersion();
    void findersAreInTheThreeCorners();
    void textThatDoesNotFitIsNull();
    void modulesFillWholeDevicePixelsWithoutSeams_data();
    void modulesFillWholeDevicePixelsWithoutSeams();
    void transparentLightModulesLeaveTheBackground();
    void readsBackWhenPaintedTurned();

private:
    QString scan(const QImage &image) const;

    QString m_zbarimg;
};

// Looks the scanner up once, before the other tests. An empty result makes the scanning tests
// skip.
void TestQrCode::initTestCase()
{
    m_zbarimg = QrScanner::program();
}

void TestQrCode::readsBackWithAScanner_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QrCode::ErrorCorrection>("level");

    const QString url = u"https://kestrin.invalid/invite/Ab12Cd?from=poster&lang=zh-CN#top"_s;
    const QString unicode = u"推荐链接 — café, Grüße, naïve ✓ 🎉"_s;
    QTest::newRow("short, high") << u"Kestrin"_s << QrCode::ErrorCorrection::High;
    QTest::newRow("short, low") << u"Kestrin"_s << QrCode::ErrorCorrection::Low;
    QTest::newRow("url, high") << url << QrCode::ErrorCorrection::High;
    QTest::newRow("url, quartile") << url << QrCode::ErrorCorrection::Quartile;
    QTest::newRow("url, medium") << url << QrCode::ErrorCorrection::Medium;
    QTest::newRow("url, low") << url << QrCode::ErrorCorrection::Low;
    QTest::newRow("utf-8, high") << unicode << QrCode::ErrorCorrection::High;
    QTest::newRow("utf-8, low") << unicode << QrCode::ErrorCorrection::Low;
    // Digits and capitals alone would suit QR's denser modes; the lower-case word is outside both
    // character sets.
    QTest::newRow("digits and capitals, high")
        << u"0123456789012345 ABCDEF-42 lower"_s << QrCode::ErrorCorrection::High;
    QTest::newRow("long, high") << longText() << QrCode::ErrorCorrection::High;
    QTest::newRow("long, low") << longText() << QrCode::ErrorCorrection::Low;
}

void TestQrCode::readsBackWithAScanner()
{
    QFETCH(QString, text);
    QFETCH(QrCode::ErrorCorrection, level);
    if (m_zbarimg.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");

    const QrCode code = QrCode::encode(text, level);
    QVERIFY(!code.isNull());
    // The level must be the one asked for, even where a short text would leave room for a higher
    // one.
    QCOMPARE(code.errorCorrection(), level);

    constexpr int kModulePixels = 4;
    constexpr int kQuietZone = 4;
    // The quiet zone counts on both sides: a version 1 code has 21 modules, so (21 + 8) * 4 gives
    // 116 pixels.
    const int side = (code.size() + 2 * kQuietZone) * kModulePixels;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(kBackground);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        const QRectF painted = QrCodePainter::paint(
            painter, code, QRectF(0, 0, side, side), {Qt::black, {}, Qt::white, kQuietZone});
        // The side is an exact multiple of the module count, so no rounding margin remains and the
        // painted area is the whole square.
        QCOMPARE(painted, QRectF(0, 0, side, side));
    }
    QCOMPARE(scan(image), text);
}

void TestQrCode::picksTheSmallestVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QrCode::ErrorCorrection>("level");
    QTest::addColumn<int>("version");

    // Byte-mode capacities: version 1 holds 17 bytes at L and 7 at H; version 2 holds 14 at H.
    QTest::newRow("17 bytes, low") << QString(17, u'a') << QrCode::ErrorCorrection::Low << 1;
    QTest::newRow("18 bytes, low") << QString(18, u'a') << QrCode::ErrorCorrection::Low << 2;
    QTest::newRow("7 bytes, high") << QString(7, u'a') << QrCode::ErrorCorrection::High << 1;
    QTest::newRow("8 bytes, high") << QString(8, u'a') << QrCode::ErrorCorrection::High << 2;
    QTest::newRow("14 bytes, high") << QString(14, u'a') << QrCode::ErrorCorrection::High << 2;
}

void TestQrCode::picksTheSmallestVersion()
{
    QFETCH(QString, text);
    QFETCH(QrCode::ErrorCorrection, level);
    QFETCH(int, version);

    const QrCode code = QrCode::encode(text, level);
    QCOMPARE(code.version(), version);
    // Each version adds four modules a side: version 1 has 21, version 2 has 25.
    QCOMPARE(code.size(), 17 + 4 * version);
}

void TestQrCode::findersAreInTheThreeCorners()
{
    const QrCode code =
        QrCode::encode(u"https://kestrin.invalid/"_s, QrCode::ErrorCorrection::High);
    // A finder is seven modules wide, so one that ends at `last` starts at `last - 6`. This text
    // of 24 bytes needs version 3 at level H: 29 modules, `last` is 28 and the far finders span 22
    // to 28.
    const int last = code.size() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(last - 6, 0), QPoint(0, last - 6)}) {
        // A dark ring, a light ring and a dark 3 by 3 centre.
        QVERIFY(code.isDark(corner.x(), corner.y()));
        QVERIFY(code.isDark(corner.x() + 6, corner.y() + 6));
        QVERIFY(!code.isDark(corner.x() + 1, corner.y() + 1));
        QVERIFY(code.isDark(corner.x() + 3, corner.y() + 3));
        QVERIFY(code.isFinderPattern(corner.x(), corner.y()));
        QVERIFY(code.isFinderPattern(corner.x() + 6, corner.y() + 6));
    }
    // One step diagonally past the first finder, then the corner that has none, then the column
    // just left of the top right finder: the light border around a finder is not part of it.
    QVERIFY(!code.isFinderPattern(7, 7));
    QVERIFY(!code.isFinderPattern(last, last));
    QVERIFY(!code.isFinderPattern(last - 7, 3));
    // Coordinates outside the code count as light instead of being an error. The pixel test below
    // depends on this for its quiet zone.
    QVERIFY(!code.isDark(-1, 0));
    QVERIFY(!code.isDark(0, code.size()));
}

void TestQrCode::textThatDoesNotFitIsNull()
{
    // Version 40 holds 1273 bytes at H and 2953 at L.
    QVERIFY(QrCode::encode(QString(1273, u'a'), QrCode::ErrorCorrection::High).version() == 40);
    QVERIFY(QrCode::encode(QString(1274, u'a'), QrCode::ErrorCorrection::High).isNull());
    // The length refused at H still fits at L, so the limit belongs to the level and not to the
    // text.
    QVERIFY(!QrCode::encode(QString(1274, u'a'), QrCode::ErrorCorrection::Low).isNull());
    QVERIFY(QrCode::encode(QString(2954, u'a'), QrCode::ErrorCorrection::Low).isNull());
    // Empty text gives a null code too, not a symbol without content.
    QVERIFY(QrCode::encode(QString(), QrCode::ErrorCorrection::Low).isNull());
}

void TestQrCode::modulesFillWholeDevicePixelsWithoutSeams_data()
{
    QTest::addColumn<QRectF>("bounds");
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<QPointF>("translation");
    QTest::addColumn<int>("quietZone");

    // The 37-byte link needs version 5 at level H, 37 modules a side. Here 170 / 37 is 4.59, so
    // modules are 4 pixels and the code covers 148 of the 170.
    QTest::newRow("share card, 170 square") << QRectF(13, 13, 170, 170) << 1.0 << QPointF() << 0;
    QTest::newRow("fractional origin") << QRectF(10.4, 7.6, 171.3, 170.2) << 1.0 << QPointF() << 0;
    QTest::newRow("ratio 2, quiet zone") << QRectF(5, 5, 192, 192) << 2.0 << QPointF() << 4;
    QTest::newRow("ratio 1.25, translated")
        << QRectF(3.3, 2.1, 150, 160) << 1.25 << QPointF(0.4, 0.7) << 2;
    // The shorter side decides: 120 * 1.5 is 180 device pixels, and over 37 + 2 modules that gives
    // 4 pixels each.
    QTest::newRow("ratio 1.5, wide bounds")
        << QRectF(0, 0, 300, 120) << 1.5 << QPointF(1.1, 0) << 1;
}

void TestQrCode::modulesFillWholeDevicePixelsWithoutSeams()
{
    QFETCH(QRectF, bounds);
    QFETCH(qreal, devicePixelRatio);
    QFETCH(QPointF, translation);
    QFETCH(int, quietZone);

    const QrCode code =
        QrCode::encode(u"https://kestrin.invalid/invite/Ab12Cd"_s, QrCode::ErrorCorrection::High);
    const QSize logicalSize(320, 240);
    // The image is sized in device pixels, 400 by 300 at ratio 1.25, while the painter works in
    // logical units once the ratio is set.
    QImage image(logicalSize * devicePixelRatio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(kBackground);
    QRectF painted;
    {
        QPainter painter(&image);
        // With antialiasing on, an edge off the pixel grid would blend two colours and fail the
        // exact comparison below.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(translation);
        painted = QrCodePainter::paint(painter, code, bounds, {kDark, kFinder, kLight, quietZone});
        // The returned rectangle is in the painter's translated coordinates; this moves it into
        // those of the image.
        painted.translate(translation);
    }

    const int modules = code.size() + 2 * quietZone;
    // Bounds and translation are both logical, so both are scaled. For the 1.25 row the left edge
    // is (3.3 + 0.4) * 1.25 = 4.625, which the painter has to round to a whole pixel.
    const QRectF deviceBounds(bounds.topLeft() * devicePixelRatio + translation * devicePixelRatio,
                              bounds.size() * devicePixelRatio);
    const int moduleSize =
        int(std::floor(std::min(deviceBounds.width(), deviceBounds.height()) / modules));
    QVERIFY(moduleSize >= 1);
    const QRectF devicePainted(painted.topLeft() * devicePixelRatio,
                               painted.size() * devicePixelRatio);
    const QRect area = devicePainted.toRect();
    // The tolerance absorbs floating-point error from scaling there and back; a truly fractional
    // edge still fails.
    QVERIFY(qAbs(devicePainted.left() - area.left()) < 1e-6);
    QVERIFY(qAbs(devicePainted.top() - area.top()) < 1e-6);
    QCOMPARE(area.width(), moduleSize * modules);
    QCOMPARE(area.height(), moduleSize * modules);
    // Centred, up to the rounding to a whole pixel.
    QVERIFY(qAbs(area.center().x() + 0.5 - deviceBounds.center().x()) <= 1);
    // QRect's centre is a pixel index, and 0.5 turns it into a coordinate: seven pixels from 0
    // have centre pixel 3, whose middle is 3.5.
    QVERIFY(qAbs(area.center().y() + 0.5 - deviceBounds.center().y()) <= 1);

    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            QColor expected = kBackground;
            if (area.contains(x, y)) {
                // Inside the area the difference is not negative, so the division rounds down.
                // With 8-pixel modules and a quiet zone of 4, pixels 0 to 31 give columns -4 to -1
                // and pixel 32 gives column 0.
                const int column = (x - area.left()) / moduleSize - quietZone;
                const int row = (y - area.top()) / moduleSize - quietZone;
                // Darkness is asked first, so quiet zone modules and the light ring of a finder
                // both expect the light colour.
                expected = !code.isDark(column, row)           ? kLight
                           : code.isFinderPattern(column, row) ? kFinder
                                                               : kDark;
            }
            // Compared by hand so that the failure can name the pixel; the first wrong one ends
            // the test.
            if (pixel != expected) {
                QFAIL(qPrintable(u"pixel %1, %2 is %3, expected %4"_s.arg(x).arg(y).arg(
                    pixel.name(QColor::HexArgb), expected.name(QColor::HexArgb))));
            }
        }
    }
}

void TestQrCode::transparentLightModulesLeaveTheBackground()
{
    const QrCode code = QrCode::encode(u"Kestrin"_s, QrCode::ErrorCorrection::Medium);
    const int side = code.size() * 3;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(kBackground);
    {
        QPainter painter(&image);
        // Only the dark colour is given. Mapping pixels with x / 3 relies on the defaults adding
        // no quiet zone.
        QrCodePainter::paint(painter, code, QRectF(0, 0, side, side), {kDark});
    }
    int dark = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            QCOMPARE(pixel, code.isDark(x / 3, y / 3) ? kDark : kBackground);
            dark += pixel == kDark ? 1 : 0;
        }
    }
    // Without this, a code with no dark modules would pass the loop. The side is 63 pixels, so
    // more than 992 must be dark.
    QVERIFY(dark > side * side / 4);
}

void TestQrCode::readsBackWhenPaintedTurned()
{
    if (m_zbarimg.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    // A turned painter cannot put module edges on pixel edges; the modules still join.
    const QString text = u"https://kestrin.invalid/invite/Ab12Cd"_s;
    const QrCode code = QrCode::encode(text, QrCode::ErrorCorrection::High);
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Moving the origin to the image's centre before turning makes the square rotate about its
        // own middle. Turned by 30 degrees it reaches about 137 pixels from the centre, so it fits
        // within 150 and the white fill around it serves as the quiet zone.
        painter.translate(150, 150);
        painter.rotate(30);
        QrCodePainter::paint(painter, code, QRectF(-100, -100, 200, 200), {Qt::black});
    }
    QCOMPARE(scan(image), text);
}

// Callers check `m_zbarimg` first, as this does not skip by itself.
QString TestQrCode::scan(const QImage &image) const
{
    return QrScanner::read(image);
}

QTEST_MAIN(TestQrCode)
#include "tst_qr_code.moc"
