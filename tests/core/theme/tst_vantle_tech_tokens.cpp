/*
 * Pins the colours of the light, dark and fallback token sets position by position, then checks
 * how the light set blends towards the dark one. Qt Test first runs a slot ending in _data to fill
 * a table, then calls the slot of the same base name once per row, and QFETCH reads the columns by
 * name. Colours are written as 0xAARRGGBB, so alpha is part of what is compared.
 */
#include "core/theme/vantle_tech_tokens.h"

#include <QTest>

namespace {

// An extension of another kind, as a theme might carry beside the tech tokens.
class OtherExtension final : public VantleThemeExtension
{};

QColor rgb(QRgb value)
{
    // fromRgba keeps the alpha byte. The plain QColor(QRgb) constructor ignores it, which would
    // turn 0x00000000 into opaque black.
    return QColor::fromRgba(value);
}

} // namespace

class TestVantleTechTokens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sets_data();
    void sets();
    void lerp_data();
    void lerp();
    void lerpWithoutTokensKeepsThisSet();
};

void TestVantleTechTokens::sets_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QColor>("light");
    QTest::addColumn<QColor>("dark");
    QTest::addColumn<QColor>("fallback");
    // Order matters: row i is compared with colors()[i] in all three sets. The row names count
    // from one, so "position 7" is index 6, the first transparent entry.
    const struct
    {
        QRgb light, dark, fallback;
    } rows[] = {
        {0xFFFFFFFF, 0xFF0B0B0C, 0xFF0B0B0C},
        {0xFFFFFFFF, 0xFF0B0B0C, 0xFF0B0B0C},
        {0xFFFFFFFF, 0xFF0B0B0C, 0xFF0B0B0C},
        {0xFFFFFFFF, 0xFF181818, 0xFF171717},
        {0xFFFFFFFF, 0xFF222222, 0xFF1F1F1F},
        {0xFFE5E5E5, 0xFF2A2A2A, 0xFF2E2E2E},
        {0x00000000, 0x00000000, 0x00000000},
        {0x00000000, 0x00000000, 0x00000000},
        {0xFF737373, 0xFFD4D4D4, 0xFF737373},
        {0xFF737373, 0xFF737373, 0xFF737373},
    };
    for (int i = 0; i < int(std::size(rows)); ++i) {
        QTest::addRow("position %d", i + 1)
            << i << rgb(rows[i].light) << rgb(rows[i].dark) << rgb(rows[i].fallback);
    }
}

void TestVantleTechTokens::sets()
{
    QFETCH(int, position);
    QFETCH(QColor, light);
    QFETCH(QColor, dark);
    QFETCH(QColor, fallback);
    QCOMPARE(VantleTechTokens::light().colors()[position], light);
    QCOMPARE(VantleTechTokens::dark().colors()[position], dark);
    QCOMPARE(VantleTechTokens::fallback().colors()[position], fallback);
}

void TestVantleTechTokens::lerp_data()
{
    QTest::addColumn<qreal>("t");
    QTest::addColumn<QColor>("pageBackground");
    QTest::addColumn<QColor>("panelBorder");
    // Index 8 of the set. It runs from 0x73 (115) to 0xD4 (212); the middle is 163.5, rounded up
    // to 164, which is 0xA4.
    QTest::addColumn<QColor>("ninth");
    QTest::newRow("start") << 0.0 << rgb(0xFFFFFFFF) << rgb(0xFFE5E5E5) << rgb(0xFF737373);
    // Halfway between 0xFF and 0x0B is 0x85; between 0xE5 and 0x2A, 0x88 (0x87.8 rounded).
    QTest::newRow("halfway") << 0.5 << rgb(0xFF858586) << rgb(0xFF888888) << rgb(0xFFA4A4A4);
    QTest::newRow("end") << 1.0 << rgb(0xFF0B0B0C) << rgb(0xFF2A2A2A) << rgb(0xFFD4D4D4);
}

void TestVantleTechTokens::lerp()
{
    QFETCH(qreal, t);
    QFETCH(QColor, pageBackground);
    QFETCH(QColor, panelBorder);
    QFETCH(QColor, ninth);
    const VantleTechTokens dark = VantleTechTokens::dark();
    const VantleTechTokens mixed = VantleTechTokens::light().lerp(&dark, t);
    // Compared as packed 8-bit values, because QColor stores 16 bits per channel and a blend may
    // differ below the precision the table can express.
    QCOMPARE(mixed.pageBackground().rgba(), pageBackground.rgba());
    QCOMPARE(mixed.panelBorder().rgba(), panelBorder.rgba());
    QCOMPARE(mixed.colors()[8].rgba(), ninth.rgba());
    // This entry is transparent in both sets, so the blend must stay transparent whatever t is.
    QCOMPARE(mixed.colors()[6].alpha(), 0);
}

void TestVantleTechTokens::lerpWithoutTokensKeepsThisSet()
{
    const VantleTechTokens light = VantleTechTokens::light();
    const OtherExtension other;
    QCOMPARE(light.lerp(&other, 0.5), light);
    // With t at 1.0 a real target would replace the set entirely, so getting the light set back
    // shows that a null target is ignored.
    QCOMPARE(light.lerp(nullptr, 1.0), light);
}

QTEST_MAIN(TestVantleTechTokens)
#include "tst_vantle_tech_tokens.moc"
