#include "platform/controls/common_glyphs.h"
#include "platform/controls/glyph_icon.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

using Glyph = CommonGlyphs::Glyph;

Q_DECLARE_METATYPE(Glyph)

class TestCommonGlyphs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintsInsideItsBoxInItsColour_data();
    void paintsInsideItsBoxInItsColour();
    void cachedIconsStopAtTheLimit_data();
    void cachedIconsStopAtTheLimit();
};

void TestCommonGlyphs::paintsInsideItsBoxInItsColour_data()
{
    QTest::addColumn<Glyph>("glyph");
    // A grid point the glyph's strokes cover.
    QTest::addColumn<QPointF>("inked");

    QTest::newRow("plus") << Glyph::plus << QPointF(12, 12);
    QTest::newRow("info: its dot") << Glyph::info << QPointF(12, 8);
}

void TestCommonGlyphs::paintsInsideItsBoxInItsColour()
{
    QFETCH(Glyph, glyph);
    QFETCH(QPointF, inked);

    // A 48 pixel box, 2 pixels a grid unit, 8 pixels in from the image's edges.
    const QRectF box(8, 8, 48, 48);
    const QColor colour(10, 120, 200);
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setPen(Qt::red);
        painter.setBrush(Qt::red);
        CommonGlyphs::paint(painter, glyph, box, colour);
        // The painter is left as it was given.
        QCOMPARE(painter.pen().color(), QColor(Qt::red));
        QCOMPARE(painter.brush().color(), QColor(Qt::red));
    }

    const QPoint centre = (box.topLeft() + inked * 2).toPoint();
    QCOMPARE(image.pixelColor(centre), colour);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0)
                continue;
            const QString where = QStringLiteral("%1,%2").arg(x).arg(y);
            QVERIFY2(box.contains(x + 0.5, y + 0.5), qPrintable(where));
            // Faint edge pixels lose precision when unpremultiplied.
            if (pixel.alpha() >= 64)
                QVERIFY2(qAbs(pixel.blue() - colour.blue()) <= 4, qPrintable(where));
        }
    }
}

void TestCommonGlyphs::cachedIconsStopAtTheLimit_data()
{
    QTest::addColumn<int>("distinct");
    QTest::addColumn<int>("kept");
    QTest::newRow("one asked again and again") << 1 << 1;
    QTest::newRow("up to the limit") << GlyphIcon::kCachedIconLimit << GlyphIcon::kCachedIconLimit;
    QTest::newRow("past the limit")
        << GlyphIcon::kCachedIconLimit + 40 << GlyphIcon::kCachedIconLimit;
}

// The same glyph in the same size and colour is one icon, and no more than the limit are kept.
void TestCommonGlyphs::cachedIconsStopAtTheLimit()
{
    QFETCH(int, distinct);
    QFETCH(int, kept);
    const auto draw = [](QPainter &painter, const QColor &color) {
        painter.fillRect(QRectF(0, 0, 4, 4), color);
    };
    const QString key = u"test-"_s + QString::number(distinct) + u'-';
    const auto ask = [&](int i) {
        return GlyphIcon::cachedIcon(key + QString::number(i), 16, 1, {{Qt::red}}, draw);
    };
    const qint64 first = ask(0).cacheKey();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < distinct; ++i)
            ask(i);
    }
    QCOMPARE(GlyphIcon::cachedIconCount(), kept);
    // Within the limit, an icon asked for again is the one made first; past it, the least
    // recently used went.
    QCOMPARE(ask(0).cacheKey() == first, distinct <= GlyphIcon::kCachedIconLimit);
}

QTEST_MAIN(TestCommonGlyphs)
#include "tst_common_glyphs.moc"
