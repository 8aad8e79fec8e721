/*
 * Tests timers and awaitable waits, both on a hand-driven clock and on the system clock. With
 * ManualClock, time moves only through advance(), so exact due times can be compared; settle()
 * lets queued resumptions run without moving time. The system clock tests need a running event
 * loop and therefore use qWait and QTRY macros with some slack. Coroutines report into a shared
 * outcome object, which stays readable after the waiting object is gone. Timer handles are kept in
 * locals, since dropping a handle cancels its timer.
 */
#include "core/app_clock.h"
#include "core/cancel_token.h"
#include "core/task_owner.h"

#include "support/manual_clock.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// How one wait ended, kept outside whoever waited so it can be read after they are gone.
struct WaitOutcome
{
    bool finished = false;
    // Minus one means "never recorded", which keeps it apart from 0ms, the time a wait cancelled
    // before any advance reports.
    std::chrono::milliseconds finishedAt{-1};
};

// The token and outcome are taken by value, so the coroutine frame holds its own references across
// the suspension. The clocks are only referred to and must outlive the task. A null manual clock
// means that no end time is recorded.
QCoro::Task<> waitAndRecord(AppClock &clock,
                            std::chrono::milliseconds delay,
                            std::shared_ptr<CancelToken> token,
                            std::shared_ptr<WaitOutcome> outcome,
                            const ManualClock *manual)
{
    // QCoro tasks start running when called, so by the time the caller gets its task back the wait
    // has already been started. The tests rely on this when they look at pendingTimers() straight
    // away.
    QCoro::Task<> pause = clock.wait(delay, std::move(token));
    co_await std::move(pause);
    // Reached after a cancelled wait as well as after a completed one. The flag says that the wait
    // ended, not why; finishedAt tells the two apart.
    outcome->finished = true;
    if (manual)
        outcome->finishedAt = manual->elapsed();
}

// Polls the way a controller does: waits on the clock with its owner's token, and writes
// into itself only while its guard says it lives.
class Poller
{
public:
    Poller(AppClock &clock, int *polls) : m_clock(clock), m_polls(polls) {}

    QCoro::Task<> pollOnce(std::shared_ptr<WaitOutcome> outcome)
    {
        // Taken before the suspension, while the owner surely exists, and kept in the coroutine
        // frame, so it can still be asked after the poller has been destroyed.
        const TaskOwner::Guard alive = m_tasks.guard();
        QCoro::Task<> pause = m_clock.wait(5s, m_tasks.token());
        co_await std::move(pause);
        // Allowed ahead of the guard check because the outcome belongs to the coroutine frame.
        // What follows the check goes through this object and may run only while it lives.
        outcome->finished = true;
        if (!alive)
            co_return;
        ++*m_polls;
        m_lastPollFinished = true;
    }

private:
    AppClock &m_clock;
    // Points to a counter outside the poller, so a test can read it after destroying the poller.
    int *m_polls;
    bool m_lastPollFinished = false;
    // Hands out the token and the guard. Its destruction along with the poller is what ends a
    // pending wait.
    TaskOwner m_tasks;
};

} // namespace

class TestAppClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waitEndsWhenItsTimeComes();
    void cancelledWaitEndsAtOnce_data();
    void cancelledWaitEndsAtOnce();
    void cancelledSystemWaitEndsAtOnce();
    void ownerDestroyedEndsTheWaitAndItsContinuationTouchesNothing();
    void destroyedTimerNeverFires_data();
    void destroyedTimerNeverFires();
    void destroyedSystemTimerNeverFires();
    void timerMayDestroyItsHandleWhileFiring_data();
    void timerMayDestroyItsHandleWhileFiring();
    void timersFireInDueOrder_data();
    void timersFireInDueOrder();
    void waitsResumeInOrderAmongTimers();
    void wallTimeMovesWithTheClock();
    void systemClockTellsTheTime();
};

void TestAppClock::waitEndsWhenItsTimeComes()
{
    ManualClock clock;
    auto outcome = std::make_shared<WaitOutcome>();
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    QCoro::Task<> task = waitAndRecord(clock, 1000ms, token, outcome, &clock);
    // One millisecond short of the due time, so the next step tests the exact edge: a wait is over
    // when its time is reached, not only once it is passed.
    clock.advance(999ms);
    QVERIFY(!outcome->finished);
    clock.advance(1ms);
    QVERIFY(outcome->finished);
    QCOMPARE(outcome->finishedAt, 1000ms);
    QCOMPARE(clock.pendingTimers(), 0);
}

// Covers a token cancelled during the wait, one cancelled before the wait begins, and an owner
// cancelling everything it handed out.
void TestAppClock::cancelledWaitEndsAtOnce_data()
{
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<bool>("withOwner");
    QTest::newRow("cancelled while waiting") << false << false;
    QTest::newRow("cancelled before the wait") << true << false;
    QTest::newRow("owner cancels all while waiting") << false << true;
}

void TestAppClock::cancelledWaitEndsAtOnce()
{
    QFETCH(bool, cancelFirst);
    QFETCH(bool, withOwner);
    ManualClock clock;
    TaskOwner owner;
    const std::shared_ptr<CancelToken> token = withOwner ? owner.token() : CancelToken::create();
    if (cancelFirst)
        token->cancel();
    auto outcome = std::make_shared<WaitOutcome>();
    // An hour is never reached here, so only the cancellation can end the wait.
    QCoro::Task<> task = waitAndRecord(clock, 1h, token, outcome, &clock);
    // The in-between state is checked only when the wait is really pending. With a token cancelled
    // beforehand, only the state after settling matters.
    if (!cancelFirst) {
        QVERIFY(!outcome->finished);
        QCOMPARE(clock.pendingTimers(), 1);
        if (withOwner)
            owner.cancelAll(u"stopped"_s);
        else
            token->cancel();
    }
    // No time passes: only the queued resumption runs.
    ManualClock::settle();
    QVERIFY(outcome->finished);
    QCOMPARE(outcome->finishedAt, 0ms);
    QCOMPARE(clock.pendingTimers(), 0);
}

void TestAppClock::cancelledSystemWaitEndsAtOnce()
{
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    auto outcome = std::make_shared<WaitOutcome>();
    QCoro::Task<> task = waitAndRecord(AppClock::system(), 1h, token, outcome, nullptr);
    // Runs the real event loop for a moment to show that the wait doesn't end by itself before it
    // is cancelled.
    QTest::qWait(20);
    QVERIFY(!outcome->finished);
    token->cancel();
    QTRY_VERIFY_WITH_TIMEOUT(outcome->finished, 1000);
}

void TestAppClock::ownerDestroyedEndsTheWaitAndItsContinuationTouchesNothing()
{
    ManualClock clock;
    int polls = 0;
    auto poller = std::make_unique<Poller>(clock, &polls);
    auto outcome = std::make_shared<WaitOutcome>();
    QCoro::Task<> task = poller->pollOnce(outcome);
    QCOMPARE(clock.pendingTimers(), 1);

    // Destroys the object whose member coroutine is still suspended. The frame survives with its
    // guard and outcome, but its this pointer is now dangling.
    poller.reset();
    ManualClock::settle();
    // Ended without the clock moving, and past its guard it wrote nothing (the sanitizer
    // build would see a write into the destroyed poller).
    QVERIFY(outcome->finished);
    QCOMPARE(clock.pendingTimers(), 0);
    QCOMPARE(polls, 0);
    // Goes well past the original five seconds, to catch a timer left behind by the destroyed
    // poller.
    clock.advance(10s);
    QCOMPARE(polls, 0);

    // The same poll with its owner alive does count.
    Poller living(clock, &polls);
    auto second = std::make_shared<WaitOutcome>();
    QCoro::Task<> secondTask = living.pollOnce(second);
    clock.advance(5s);
    QVERIFY(second->finished);
    QCOMPARE(polls, 1);
}

void TestAppClock::destroyedTimerNeverFires_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("handle destroyed") << u"destroy"_s;
    QTest::newRow("handle cancelled") << u"cancel"_s;
    QTest::newRow("handle replaced") << u"replace"_s;
}

void TestAppClock::destroyedTimerNeverFires()
{
    QFETCH(QString, how);
    ManualClock clock;
    int fired = 0;
    int replacementFired = 0;
    // Held through a pointer so that the handle itself can be destroyed in the middle of the test.
    auto timer = std::make_unique<AppClock::Timer>(clock.startTimer(100ms, [&fired] { ++fired; }));
    QVERIFY(timer->isActive());
    clock.advance(50ms);
    // The replacement is started before the assignment drops the old timer. Started at 50ms with a
    // delay of 200ms, it is due at 250ms, well within the following one-second step, while the old
    // one, due at 100ms, must not fire.
    if (how == u"destroy")
        timer.reset();
    else if (how == u"cancel")
        timer->cancel();
    else
        *timer = clock.startTimer(200ms, [&replacementFired] { ++replacementFired; });
    QCOMPARE(clock.pendingTimers(), how == u"replace" ? 1 : 0);
    clock.advance(1s);
    QCOMPARE(fired, 0);
    QCOMPARE(replacementFired, how == u"replace" ? 1 : 0);
    if (timer)
        QVERIFY(!timer->isActive());
}

void TestAppClock::destroyedSystemTimerNeverFires()
{
    int fired = 0;
    int kept = 0;
    auto timer = std::make_unique<AppClock::Timer>(
        AppClock::system().startTimer(10ms, [&fired] { ++fired; }));
    // A witness with the same delay: once it has fired, the destroyed timer would have had its
    // chance too. The extra 30ms afterwards covers a late one.
    const AppClock::Timer keptTimer = AppClock::system().startTimer(10ms, [&kept] { ++kept; });
    timer.reset();
    QTRY_COMPARE(kept, 1);
    QTest::qWait(30);
    QCOMPARE(fired, 0);
    QVERIFY(!keptTimer.isActive());
}

void TestAppClock::timerMayDestroyItsHandleWhileFiring_data()
{
    QTest::addColumn<bool>("system");
    QTest::newRow("manual clock") << false;
    QTest::newRow("system clock") << true;
}

void TestAppClock::timerMayDestroyItsHandleWhileFiring()
{
    QFETCH(bool, system);
    ManualClock manual;
    AppClock &clock = system ? AppClock::system() : manual;
    int fired = 0;
    std::optional<AppClock::Timer> timer;
    // The callback destroys its own handle and then still uses its captured reference to the
    // counter. This works only if the clock keeps the running callback alive independently of the
    // handle.
    timer = clock.startTimer(5ms, [&timer, &fired] {
        timer.reset();
        ++fired;
    });
    // Fires the timer in the manual row and has no effect on it in the system row, where the QTRY
    // macro below runs the event loop until the real timer is due.
    manual.advance(5ms);
    QTRY_COMPARE(fired, 1);
    QVERIFY(!timer);
    manual.advance(1s);
    QTest::qWait(20);
    QCOMPARE(fired, 1);
}

void TestAppClock::timersFireInDueOrder_data()
{
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<QList<int>>("order"); // indexes into delays
    QTest::newRow("started out of order") << QList<int>{300, 100, 200} << QList<int>{1, 2, 0};
    // Delays of 50, 20, 50, 20 give 1, 3, 0, 2: both 20ms timers first, and within each pair the
    // one started earlier.
    QTest::newRow("ties keep the start order")
        << QList<int>{50, 20, 50, 20} << QList<int>{1, 3, 0, 2};
    QTest::newRow("zero fires first") << QList<int>{10, 0} << QList<int>{1, 0};
}

void TestAppClock::timersFireInDueOrder()
{
    QFETCH(QList<int>, delays);
    QFETCH(QList<int>, order);
    ManualClock clock;
    // Starts away from zero, so a delay measured from the clock's origin rather than from the
    // timer's start would show up as a 7ms error.
    clock.advance(7ms);
    QList<int> fired;
    QList<std::chrono::milliseconds> firedAt;
    std::vector<AppClock::Timer> timers;
    for (int i = 0; i < delays.size(); ++i) {
        // The index is captured by value because each callback needs its own. The vector may move
        // the handles as it grows, and the timers must survive that.
        timers.push_back(clock.startTimer(std::chrono::milliseconds(delays[i]), [&, i] {
            fired.append(i);
            firedAt.append(clock.elapsed());
        }));
    }
    // One step past all of them: each still fires at its own time.
    clock.advance(1s);
    QCOMPARE(fired, order);
    // In the first row order[0] is 1 and delays[1] is 100, so the first firing is expected at
    // 107ms.
    for (int k = 0; k < order.size(); ++k)
        QCOMPARE(firedAt[k], 7ms + std::chrono::milliseconds(delays[order[k]]));
    QCOMPARE(clock.elapsed(), 1007ms);
    QCOMPARE(clock.pendingTimers(), 0);
}

void TestAppClock::waitsResumeInOrderAmongTimers()
{
    ManualClock clock;
    QStringList events;
    const AppClock::Timer early = clock.startTimer(
        100ms, [&events, &clock] { events << u"timer 100 at %1"_s.arg(clock.elapsed().count()); });
    // The clock and the list are passed as parameters instead of captures. The closure is a
    // temporary that is gone after this statement, while parameters live in the coroutine frame
    // across each suspension.
    QCoro::Task<> waiting = [](ManualClock &clock, QStringList &events) -> QCoro::Task<> {
        const std::shared_ptr<CancelToken> noToken;
        QCoro::Task<> first = clock.wait(150ms, noToken);
        co_await std::move(first);
        events << u"wait 150 at %1"_s.arg(clock.elapsed().count());
        // A wait started by a continuation, due before the step ends, ends in the same step.
        QCoro::Task<> second = clock.wait(100ms, noToken);
        co_await std::move(second);
        // The second wait begins at 150ms, not at the end of the step, so it is due at 250ms and
        // comes after the timer at 200ms.
        events << u"wait +100 at %1"_s.arg(clock.elapsed().count());
    }(clock, events);
    const AppClock::Timer late = clock.startTimer(
        200ms, [&events, &clock] { events << u"timer 200 at %1"_s.arg(clock.elapsed().count()); });
    clock.advance(300ms);
    QCOMPARE(events,
             (QStringList{u"timer 100 at 100"_s,
                          u"wait 150 at 150"_s,
                          u"timer 200 at 200"_s,
                          u"wait +100 at 250"_s}));
    QVERIFY(waiting.isReady());
}

void TestAppClock::wallTimeMovesWithTheClock()
{
    // Thirty seconds before midnight, so advancing by 45 seconds also has to carry over into the
    // next date.
    const QDateTime start(QDate(2024, 6, 15), QTime(23, 59, 30));
    ManualClock clock(start);
    QCOMPARE(clock.wallTime(), start);
    const AppClock::TimePoint before = clock.monotonicNow();
    clock.advance(45s);
    QCOMPARE(clock.wallTime(), QDateTime(QDate(2024, 6, 16), QTime(0, 0, 15)));
    QCOMPARE(clock.monotonicNow() - before, 45s);

    // Setting the wall time moves neither monotonic time nor the timers.
    int fired = 0;
    const AppClock::Timer timer = clock.startTimer(10s, [&fired] { ++fired; });
    const QDateTime later(QDate(2025, 1, 1), QTime(8, 0));
    // Jumps more than six months ahead while a ten-second timer is pending. If timers followed
    // wall time, this one would be overdue at once.
    clock.setWallTime(later);
    QCOMPARE(clock.wallTime(), later);
    QCOMPARE(clock.monotonicNow() - before, 45s);
    QCOMPARE(fired, 0);
    clock.advance(10s);
    QCOMPARE(fired, 1);
    QCOMPARE(clock.wallTime(), later.addSecs(10));
}

void TestAppClock::systemClockTellsTheTime()
{
    AppClock &clock = AppClock::system();
    const QDateTime wall = clock.wallTime();
    // Two separate readings can't match exactly, so a difference of under a second in either
    // direction is accepted.
    QVERIFY(qAbs(wall.msecsTo(QDateTime::currentDateTime())) < 1000);
    const AppClock::TimePoint first = clock.monotonicNow();
    QTest::qWait(20);
    // Asks for 15ms after a 20ms wait, leaving room for a wait that ends slightly early.
    QVERIFY(clock.monotonicNow() - first >= 15ms);
}

QTEST_MAIN(TestAppClock)
#include "tst_app_clock.moc"
