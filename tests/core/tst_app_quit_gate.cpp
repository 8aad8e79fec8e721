#include "core/app_quit_gate.h"

#include "core/async_wakeup.h"
#include "core/shared_task.h"

#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

class TestAppQuitGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quitWaitsForEachBlockerWithinItsLimit();
};

// A quit asked of the application is held while the blockers run, together, each at most its
// limit; a blocker whose owner is gone does not run, and the quit then goes through once.
void TestAppQuitGate::quitWaitsForEachBlockerWithinItsLimit()
{
    ManualClock clock;
    AppQuitGate gate(clock);
    int quits = 0;
    gate.setQuit([&quits] { ++quits; });
    QObject call;
    QObject stuck;
    auto gone = std::make_unique<QObject>();
    auto hungUp = std::make_shared<AsyncWakeup>();
    // Never woken: the blocker runs past its limit.
    auto never = std::make_shared<AsyncWakeup>();
    QStringList started;
    gate.add(
        &call,
        [&started, hungUp]() -> QCoro::Task<> {
            started.append(QStringLiteral("call"));
            co_await hungUp->wait();
        },
        10s);
    gate.add(
        &stuck,
        [&started, never]() -> QCoro::Task<> {
            started.append(QStringLiteral("stuck"));
            co_await never->wait();
        },
        5s);
    gate.add(
        gone.get(),
        [&started]() -> QCoro::Task<> {
            started.append(QStringLiteral("gone"));
            co_return;
        },
        5s);
    gone.reset();
    QCOMPARE(gate.blockerCount(), 2);

    QCoreApplication::instance()->installEventFilter(&gate);
    QEvent quit(QEvent::Quit);
    // Held by the gate, which starts the blockers instead.
    QVERIFY(QCoreApplication::sendEvent(QCoreApplication::instance(), &quit));
    QVERIFY(gate.quitting());
    QCOMPARE(started, (QStringList{QStringLiteral("call"), QStringLiteral("stuck")}));
    gate.requestQuit();
    hungUp->wake();
    QTest::qWait(10);
    QCOMPARE(quits, 0);
    clock.advance(5s);
    QTRY_COMPARE(quits, 1);
    QCOMPARE(started.size(), 2);
    QCoreApplication::instance()->removeEventFilter(&gate);
}

QTEST_GUILESS_MAIN(TestAppQuitGate)
#include "tst_app_quit_gate.moc"
