/*
 * Checks reading ISO 8601 text into a moment and writing a moment back as UTC text. Each reading
 * row pairs a text with the moment it stands for, and an invalid QDateTime marks text that must be
 * refused.
 */
#include "core/iso_date_time.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

class TestIsoDateTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void writesUtc();
};

void TestIsoDateTime::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime noon(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);
    QTest::newRow("utc") << u"2026-03-04T12:00:00Z"_s << noon;
    QTest::newRow("offset") << u"2026-03-04T14:00:00+02:00"_s << noon;
    // The zone is behind UTC, so the offset is added: 07:30 + 4:30 = 12:00.
    QTest::newRow("negative offset") << u"2026-03-04T07:30:00-04:30"_s << noon;
    QTest::newRow("milliseconds") << u"2026-03-04T12:00:00.250Z"_s << noon.addMSecs(250);
    // Digits past the milliseconds are dropped: .123456 reads as 123 ms.
    QTest::newRow("microseconds") << u"2026-03-04T12:00:00.123456Z"_s << noon.addMSecs(123);
    QTest::newRow("no zone is local")
        << u"2026-03-04T12:00:00"_s << QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::LocalTime);
    QTest::newRow("date only") << u"2026-03-04"_s
                               << QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("empty") << QString() << QDateTime();
    QTest::newRow("words") << u"yesterday"_s << QDateTime();
    QTest::newRow("bad month") << u"2026-13-04T12:00:00Z"_s << QDateTime();
    QTest::newRow("padded") << u" 2026-03-04T12:00:00Z"_s << QDateTime();
}

void TestIsoDateTime::reads()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);

    const std::optional<QDateTime> read = readIsoDateTime(text);
    if (!expected.isValid()) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    // The result is in local time whichever zone the text named, so the moments are compared as
    // milliseconds since the epoch.
    QCOMPARE(read->timeSpec(), Qt::LocalTime);
    QCOMPARE(read->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
}

void TestIsoDateTime::writesUtc()
{
    // 14:00:00.005 two hours ahead of UTC has to be written as 12:00:00.005Z, keeping the
    // milliseconds.
    const QDateTime moment(QDate(2026, 3, 4), QTime(14, 0, 0, 5), QTimeZone(2 * 3600));
    QCOMPARE(writeIsoDateTime(moment), u"2026-03-04T12:00:00.005Z"_s);
    QCOMPARE(readIsoDateTime(writeIsoDateTime(moment))->toMSecsSinceEpoch(),
             moment.toMSecsSinceEpoch());
}

QTEST_GUILESS_MAIN(TestIsoDateTime)
#include "tst_iso_date_time.moc"
