/*
 * Feeds retryAfterDelay a text value and a fixed current time, and checks the optional wait it
 * returns. The table encodes the outcome in expectedMs: zero or more is an exact wait in
 * milliseconds, while negative numbers mark the cases that have no exact figure to compare.
 */
#include "core/http/retry_after.h"

#include <QTest>
#include <QTimeZone>

using namespace std::chrono_literals;

class TestRetryAfter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsSecondsAndDates_data();
    void readsSecondsAndDates();
};

void TestRetryAfter::readsSecondsAndDates_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expectedMs");

    // -1: no wait can be read.
    QTest::newRow("seconds") << QStringLiteral("30") << qint64(30'000);
    QTest::newRow("spaces around") << QStringLiteral(" 0 ") << qint64(0);
    QTest::newRow("negative") << QStringLiteral("-5") << qint64(-1);
    QTest::newRow("fraction") << QStringLiteral("1.5") << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
    QTest::newRow("words") << QStringLiteral("soon") << qint64(-1);
    // The wait is the date minus the fixed noon in the test below: 12:01:30 less 12:00:00 gives 90
    // s.
    QTest::newRow("http date") << QStringLiteral("Mon, 28 Dec 2026 12:01:30 GMT") << qint64(90'000);
    // 13:02 at +0100 is 12:02 UTC, so 120 s remain; ignoring the offset would give over an hour.
    QTest::newRow("rfc 2822 offset")
        << QStringLiteral("Mon, 28 Dec 2026 13:02:00 +0100") << qint64(120'000);
    QTest::newRow("date in the past")
        << QStringLiteral("Mon, 28 Dec 2026 11:00:00 GMT") << qint64(0);
    // -2 asks only for a very long positive wait.
    QTest::newRow("huge") << QStringLiteral("99999999999999999") << qint64(-2);
}

void TestRetryAfter::readsSecondsAndDates()
{
    QFETCH(QString, value);
    QFETCH(qint64, expectedMs);
    const QDateTime now(QDate(2026, 12, 28), QTime(12, 0), QTimeZone::utc());

    const std::optional<std::chrono::milliseconds> delay = retryAfterDelay(value, now);

    if (expectedMs == -1) {
        QVERIFY(!delay);
    } else if (expectedMs == -2) {
        // Far beyond any timer, but no overflow into a negative wait.
        QVERIFY(delay && *delay > 24h * 365);
    } else {
        QVERIFY(delay);
        QCOMPARE(delay->count(), expectedMs);
    }
}

QTEST_GUILESS_MAIN(TestRetryAfter)
#include "tst_retry_after.moc"
