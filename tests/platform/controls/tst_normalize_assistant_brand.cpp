/*
 * Checks, one table row per case, that a code name is replaced by the product name however its
 * letters are cased, and that the rest of the text stays as it was.
 */
#include "platform/controls/normalize_assistant_brand.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestNormalizeAssistantBrand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normalizes_data();
    void normalizes();
};

void TestNormalizeAssistantBrand::normalizes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no code name") << u"Hello, how can I help?"_s << u"Hello, how can I help?"_s;
    // A null string goes in; QCOMPARE treats null and empty strings as equal, so either result
    // passes.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("lower case") << u"I am vantle."_s << u"I am Kestrin."_s;
    QTest::newRow("upper case") << u"VANTLE here"_s << u"Kestrin here"_s;
    QTest::newRow("title case") << u"Vantle here"_s << u"Kestrin here"_s;
    QTest::newRow("mixed case") << u"vAnTlE"_s << u"Kestrin"_s;
    QTest::newRow("every occurrence")
        << u"Vantle and vantle, VANTLE"_s << u"Kestrin and Kestrin, Kestrin"_s;
    // The match needs no word boundary: the first six letters are replaced and "verse" is kept.
    QTest::newRow("inside a word") << u"vantleverse"_s << u"Kestrinverse"_s;
    QTest::newRow("across lines") << u"hi\nVantle\n"_s << u"hi\nKestrin\n"_s;
    // The space breaks the run of letters, so there is no match.
    QTest::newRow("partial name untouched") << u"vantl e"_s << u"vantl e"_s;
    QTest::newRow("beside Chinese") << u"我是Vantle助手"_s << u"我是Kestrin助手"_s;
}

void TestNormalizeAssistantBrand::normalizes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(normalizeAssistantBrand(text), expected);
}

QTEST_MAIN(TestNormalizeAssistantBrand)
#include "tst_normalize_assistant_brand.moc"
