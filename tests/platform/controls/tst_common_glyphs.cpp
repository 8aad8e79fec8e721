#include "platform/controls/common_glyphs.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using Glyph = CommonGlyphs::Glyph;

Q_DECLARE_METATYPE(Glyph)

class TestCommonGlyphs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paintsInsideItsBoxInItsColour_data();
    void paintsInsideItsBoxInItsColour();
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

QTEST_MAIN(TestCommonGlyphs)
#include "tst_common_glyphs.moc"
