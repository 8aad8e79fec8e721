/*
 * Checks that the compiled-in Lucide font loads and has a character for each glyph that
 * LucideGlyphs lists. If an environment variable names a folder, it also draws the glyphs with
 * their code points into one image there.
 */
#include "platform/controls/lucide_glyphs.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLucideGlyphs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fontHoldsEveryGlyph();
};

void TestLucideGlyphs::fontHoldsEveryGlyph()
{
    const QString family = LucideGlyphs::family();
    QVERIFY2(!family.isEmpty(), "the Lucide font is not compiled in");
    const QRawFont raw = QRawFont::fromFont(LucideGlyphs::font(48));
    QVERIFY(raw.isValid());
    // Font matching can silently substitute another family, so the name is compared before the
    // characters are looked up.
    QCOMPARE(raw.familyName(), family);
    for (char32_t glyph : LucideGlyphs::all())
        QVERIFY2(raw.supportsCharacter(glyph), qPrintable(QString::number(quint32(glyph))));

    // A contact sheet of every glyph, for a look.
    const QString folder = qEnvironmentVariable("KESTRIN_GLYPH_SHOTS");
    if (!folder.isEmpty()) {
        const QList<char32_t> glyphs = LucideGlyphs::all();
        // Eight cells of 96 pixels to a row, with the row count rounded up: 17 glyphs give (17 +
        // 7) / 8 = 3 rows, 288 pixels high.
        QImage sheet(8 * 96, ((glyphs.size() + 7) / 8) * 96, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < glyphs.size(); ++i) {
            // Index 10 falls in column 2 of row 1, at x 192 and y 96. The glyph takes the upper 72
            // pixels of the cell and its number the lower 24.
            const QRect cell((i % 8) * 96, (i / 8) * 96, 96, 96);
            p.setFont(LucideGlyphs::font(40));
            p.setPen(Qt::black);
            p.drawText(
                cell.adjusted(0, 0, 0, -24), Qt::AlignCenter, LucideGlyphs::text(glyphs.at(i)));
            p.setFont(QFont());
            p.drawText(cell.adjusted(0, 72, 0, 0),
                       Qt::AlignCenter,
                       QString::number(quint32(glyphs.at(i))));
        }
        // Painting has to end before the image is saved.
        p.end();
        QDir().mkpath(folder);
        QVERIFY(sheet.save(folder + u"/glyphs.png"_s));
    }
}

QTEST_MAIN(TestLucideGlyphs)
#include "tst_lucide_glyphs.moc"
