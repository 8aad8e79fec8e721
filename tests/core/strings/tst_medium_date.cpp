/*
 * Checks that one fixed date, 10 March 2026, is written in the order and with the month form of
 * each locale, and that an invalid date gives an empty string.
 */
#include "core/strings/medium_date.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestMediumDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheLocale_data();
    void followsTheLocale();
};

void TestMediumDate::followsTheLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("American English")
        << QLocale(QLocale::English, QLocale::UnitedStates) << u"Mar 10, 2026"_s;
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China)
                             << u"2026\u5e743\u670810\u65e5"_s;
    QTest::newRow("British English")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << u"10 Mar 2026"_s;
    // German writes the month in two digits, so 3 becomes 03.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << u"10.03.2026"_s;
}

void TestMediumDate::followsTheLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(mediumDateText(QDate(2026, 3, 10), locale), text);
    // A default-constructed QDate is invalid.
    QCOMPARE(mediumDateText(QDate(), locale), QString());
}

QTEST_GUILESS_MAIN(TestMediumDate)
#include "tst_medium_date.moc"
