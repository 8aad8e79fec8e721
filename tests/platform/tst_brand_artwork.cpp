#include "core/images/image_decoder.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The brand logo is a resource of the platform, at the path every area names it by.
class TestBrandArtwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logoDecodesFromItsResource();
};

void TestBrandArtwork::logoDecodesFromItsResource()
{
    const QImage logo = ImageDecoder::decodeFile(u":/assets/brand/logo.svg"_s, u"logo"_s);
    QVERIFY(!logo.isNull());
    const qreal unit = logo.width() / 48.0;
    // The stem of the mark is opaque; the corner is not painted.
    QCOMPARE(qAlpha(logo.pixel(int(14 * unit), int(24 * unit))), 255);
    QCOMPARE(qAlpha(logo.pixel(int(2 * unit), int(2 * unit))), 0);
}

QTEST_GUILESS_MAIN(TestBrandArtwork)
#include "tst_brand_artwork.moc"
