/*
 * Pins the conversion between USD and credits, 100 credits to the dollar, and the text made from
 * an amount for display and for editing. The formatting tests take USD, so their rounding cases
 * include the multiplication to credits in floating point. Each data function supplies the rows
 * for the test whose name it extends.
 */
#include "core/credit_units.h"

#include <QTest>

#include <limits>

class TestCreditUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conversions_data();
    void conversions();
    void formatCredits_data();
    void formatCredits();
    void unitLabel_data();
    void unitLabel();
    void editableCredits_data();
    void editableCredits();
};

// Every row is checked in both directions, for example 250 credits to 2.5 USD and back.
void TestCreditUnits::conversions_data()
{
    QTest::addColumn<double>("credits");
    QTest::addColumn<double>("usd");

    QTest::newRow("250 credits") << 250.0 << 2.5;
    QTest::newRow("one credit") << 1.0 << 0.01;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("debt") << -1234550.0 << -12345.5;
}

void TestCreditUnits::conversions()
{
    QFETCH(double, credits);
    QFETCH(double, usd);

    // QCOMPARE on doubles allows a tiny relative error, so the last bits need not agree; against
    // zero there is no such slack.
    QCOMPARE(creditsToUsd(credits), usd);
    QCOMPARE(usdToCredits(usd), credits);
}

// Amounts in USD; the comment on each tie names the credits as the double holds them.
void TestCreditUnits::formatCredits_data()
{
    QTest::addColumn<double>("usd");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    // The digits are an upper bound: 12.5 USD is 1250 credits, shown without decimals.
    QTest::newRow("whole, grouped") << 12.5 << 2 << "1,250 credits";
    QTest::newRow("trailing zero dropped") << 0.123 << 2 << "12.3 credits";
    QTest::newRow("two digits") << 0.12346 << 2 << "12.35 credits";
    QTest::newRow("no digits") << 0.12346 << 0 << "12 credits";
    // 10.001 credits round to 10.00, and then both zeros and the point are dropped.
    QTest::newRow("whole at the digits") << 0.10001 << 2 << "10 credits";
    QTest::newRow("debt, sign before groups") << -12345.5 << 2 << "-1,234,550 credits";
    QTest::newRow("negative fraction") << -0.12346 << 2 << "-12.35 credits";
    QTest::newRow("fraction after groups") << 12345.67891 << 2 << "1,234,567.89 credits";
    // 999.999 rounds up to 1000, so the grouping has to work on the rounded digits.
    QTest::newRow("carry into a new group") << 9.99999 << 2 << "1,000 credits";
    // 1e21 credits do not fit a 64-bit integer, so the formatting cannot go through one.
    QTest::newRow("huge") << 1e19 << 2 << "1,000,000,000,000,000,000,000 credits";
    QTest::newRow("zero") << 0.0 << 2 << "0 credits";
    QTest::newRow("negative zero") << -0.0 << 2 << "0 credits";
    // -0.001 credits round to zero, and the minus must not survive the rounding.
    QTest::newRow("rounds to zero from below") << -0.00001 << 2 << "0 credits";
    QTest::newRow("rounds to zero, no digits") << -0.004 << 0 << "0 credits";
    // NaN and both infinities are shown as zero.
    QTest::newRow("not a number") << nan << 2 << "0 credits";
    QTest::newRow("infinity") << infinity << 2 << "0 credits";
    QTest::newRow("negative infinity") << -infinity << 0 << "0 credits";

    // Exact ties go away from zero, where printf would round to even.
    QTest::newRow("tie 0.125") << 0.00125 << 2 << "0.13 credits";
    // 100.125 is exact in binary; rounding half to even would give 100.12.
    QTest::newRow("tie 100.125") << 1.00125 << 2 << "100.13 credits";
    QTest::newRow("tie 0.3125, three digits") << 0.003125 << 3 << "0.313 credits";
    QTest::newRow("tie 1.25, one digit") << 0.0125 << 1 << "1.3 credits";
    QTest::newRow("tie 0.5") << 0.005 << 0 << "1 credits";
    // Half to even would give 2 here.
    QTest::newRow("tie 2.5") << 0.025 << 0 << "3 credits";
    // Away from zero means -3; rounding halves upwards would give -2.
    QTest::newRow("tie -2.5") << -0.025 << 0 << "-3 credits";
    // 1.00499999999999989... and 1.25500000000000011...: not ties, rounded by what is stored.
    QTest::newRow("just below 1.005") << 0.01005 << 2 << "1 credits";
    // Nudging values up before rounding, to catch near ties, would break the row above by turning
    // 1.005 into 1.01.
    QTest::newRow("just above 1.255") << 0.01255 << 2 << "1.26 credits";
}

void TestCreditUnits::formatCredits()
{
    QFETCH(double, usd);
    QFETCH(int, digits);
    QFETCH(QString, expected);

    // The :: is needed because the slot has the same name as the function under test and would be
    // found first.
    QCOMPARE(::formatCredits(usd, QStringLiteral("credits"), digits), expected);
}

void TestCreditUnits::unitLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("showUnit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("English") << "credits" << true << "1,250.5 credits";
    QTest::newRow("Chinese") << "积分" << true << "1,250.5 积分";
    // The space before the label goes away with it.
    QTest::newRow("unit hidden") << "credits" << false << "1,250.5";
}

void TestCreditUnits::unitLabel()
{
    QFETCH(QString, label);
    QFETCH(bool, showUnit);
    QFETCH(QString, expected);

    QCOMPARE(::formatCredits(12.505, label, 2, showUnit), expected);
    // The defaults for digits and unit must give the same text. They show the unit, so the hidden
    // row is left out.
    if (showUnit)
        QCOMPARE(::formatCredits(12.505, label), expected);
}

// Text for editing has no grouping and no unit, but follows the same rounding, zero and NaN
// results as the display text.
void TestCreditUnits::editableCredits_data()
{
    QTest::addColumn<double>("usd");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole, not grouped") << 12.5 << "1250";
    QTest::newRow("debt, not grouped") << -12345.5 << "-1234550";
    QTest::newRow("two digits at most") << 0.12346 << "12.35";
    QTest::newRow("trailing zero dropped") << 0.123 << "12.3";
    QTest::newRow("tie 0.125") << 0.00125 << "0.13";
    QTest::newRow("just below 1.005") << 0.01005 << "1";
    QTest::newRow("rounds to zero") << -0.00001 << "0";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0";
}

void TestCreditUnits::editableCredits()
{
    QFETCH(double, usd);
    QFETCH(QString, expected);

    QCOMPARE(::editableCredits(usd), expected);
}

QTEST_GUILESS_MAIN(TestCreditUnits)
#include "tst_credit_units.moc"
