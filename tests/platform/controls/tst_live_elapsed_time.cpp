/*
 * Checks how LiveElapsedTime turns seconds into text, follows the language in scope and refreshes
 * on a timer. The widget is given one function that supplies the seconds and another that builds a
 * view from the text. The ticking test passes in a ManualClock, so time moves just when the test
 * advances it.
 */
#include "core/strings/app_strings_scope.h"
#include "platform/controls/live_elapsed_time.h"

#include "support/manual_clock.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestLiveElapsedTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
    void showsTextInTheLanguageInScope();
    void ticksUntilRemoved();
};

void TestLiveElapsedTime::formats_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    // 3725 is 3600 + 120 + 5. Zero minutes are left out after an hour, while the seconds stay even
    // at zero, as 3600 gives "1h0s". Negative input reads as zero. Hours do not roll over into
    // days: 90061 is 25 × 3600 + 60 + 1.
    QTest::newRow("hours, minutes, seconds") << qint64(3725) << u"1h2m5s"_s << u"1小时2分5s"_s;
    QTest::newRow("one minute") << qint64(60) << u"1m0s"_s << u"1分0s"_s;
    QTest::newRow("one hour, no minutes") << qint64(3600) << u"1h0s"_s << u"1小时0s"_s;
    QTest::newRow("seconds only") << qint64(59) << u"59s"_s << u"59s"_s;
    QTest::newRow("zero") << qint64(0) << u"0s"_s << u"0s"_s;
    QTest::newRow("negative") << qint64(-12) << u"0s"_s << u"0s"_s;
    QTest::newRow("over a day") << qint64(90061) << u"25h1m1s"_s << u"25小时1分1s"_s;
}

void TestLiveElapsedTime::formats()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, english);
    QFETCH(QString, chinese);

    QCOMPARE(LiveElapsedTime::format(seconds, false), english);
    QCOMPARE(LiveElapsedTime::format(seconds, true), chinese);
}

void TestLiveElapsedTime::showsTextInTheLanguageInScope()
{
    AppStringsScope scope(AppStrings::chinese());
    auto *label = new QLabel;
    auto *elapsed = new LiveElapsedTime([] { return qint64(3725); },
                                        [label](const QString &text) {
                                            label->setText(text);
                                            return label;
                                        });
    scope.setChild(elapsed);
    scope.show();

    QCOMPARE(label->text(), u"1小时2分5s"_s);
    QCOMPARE(elapsed->view(), label);
    scope.setStrings(AppStrings::english());
    QCOMPARE(label->text(), u"1h2m5s"_s);
}

void TestLiveElapsedTime::ticksUntilRemoved()
{
    ManualClock clock;
    // The count is shared with the lambda, so it can still be read after the widget and its copy
    // of the lambda are gone.
    auto calls = std::make_shared<int>(0);
    auto elapsed =
        std::make_unique<LiveElapsedTime>([calls] { return qint64(++*calls); },
                                          [](const QString &text) { return new QLabel(text); },
                                          nullptr,
                                          clock);
    QVERIFY(elapsed->isTicking());

    // Later counts are relative to this, so the test does not depend on how often construction
    // reads the seconds.
    const int built = *calls;
    clock.advance(LiveElapsedTime::kTickInterval - 1ms);
    QCOMPARE(*calls, built);
    // The first advance stopped 1 ms short of a tick. This one supplies that millisecond and a
    // whole interval, ending exactly on the second tick.
    clock.advance(1ms + LiveElapsedTime::kTickInterval);
    QCOMPARE(*calls, built + 2);
    // Each tick builds a new view and the previous one goes.
    QPointer<QWidget> view = elapsed->view();
    // The QPointer becomes null once the old view is destroyed, which shows that views do not pile
    // up.
    clock.advance(LiveElapsedTime::kTickInterval);
    QVERIFY(view.isNull());
    QCOMPARE(qobject_cast<QLabel *>(elapsed->view())->text(), u"%1s"_s.arg(*calls));

    elapsed.reset();
    const int atRemoval = *calls;
    // Destroying the widget must also cancel its timer, or a later tick would call into a deleted
    // object.
    QCOMPARE(clock.pendingTimers(), 0);
    clock.advance(5 * LiveElapsedTime::kTickInterval);
    QCOMPARE(*calls, atRemoval);
}

QTEST_MAIN(TestLiveElapsedTime)
#include "tst_live_elapsed_time.moc"
