/*
 * Checks that several awaiters of one SharedTask all get the outcome of a single run of a
 * coroutine, be it a value or an exception. An AsyncWakeup holds the coroutine back until the test
 * wakes it, so awaiters can queue up first. Coroutines add lines to a shared log, whose order
 * shows who ran when.
 */
#include "core/async_wakeup.h"
#include "core/format_exception.h"
#include "core/shared_task.h"

#include "support/await_task.h"

#include <QTest>

namespace {

// Finishes when the gate is woken: with value, or with a FormatException when value < 0.
QCoro::Task<int> valueAfter(AsyncWakeup &gate, int value, QStringList *log)
{
    // The gate and the log are borrowed, so both must outlive the coroutine, which stays suspended
    // here.
    co_await gate.wait();
    log->append(QStringLiteral("task"));
    if (value < 0)
        throw FormatException(QStringLiteral("broken"));
    co_return value;
}

QCoro::Task<int> immediately(int value)
{
    co_return value;
}

// Awaits the shared task and writes down what it got, in the order the awaiters resume.
QCoro::Task<> record(SharedTask<int> task, QString name, QStringList *log)
{
    // The shared task and the name are parameters by value, so they live in the coroutine's own
    // frame; the caller drops the returned task, and references to temporaries would dangle after
    // the first suspension.
    try {
        const int value = co_await task;
        log->append(name + QStringLiteral("=") + QString::number(value));
    } catch (const FormatException &error) {
        log->append(name + QStringLiteral(":") + error.message());
    }
}

QCoro::Task<> markAfter(AsyncWakeup &gate, bool *done)
{
    co_await gate.wait();
    *done = true;
}

} // namespace

class TestSharedTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void awaitersShareOneOutcome_data();
    void awaitersShareOneOutcome();
    void taskThatNeverSuspendedIsFinishedAtOnce();
    void voidTaskAndResultTask();
};

void TestSharedTask::awaitersShareOneOutcome_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("expected");

    // "task" is listed once for three awaiters: the body runs a single time.
    QTest::newRow("value") << 7
                           << QStringList{QStringLiteral("task"),
                                          QStringLiteral("first=7"),
                                          QStringLiteral("second=7"),
                                          QStringLiteral("late=7")};
    QTest::newRow("exception") << -1
                               << QStringList{QStringLiteral("task"),
                                              QStringLiteral("first:broken"),
                                              QStringLiteral("second:broken"),
                                              QStringLiteral("late:broken")};
}

void TestSharedTask::awaitersShareOneOutcome()
{
    QFETCH(int, value);
    QFETCH(QStringList, expected);

    AsyncWakeup gate;
    QStringList log;
    const SharedTask<int> shared(valueAfter(gate, value, &log));
    QVERIFY(shared.isValid());
    QVERIFY(!shared.isFinished());
    record(shared, QStringLiteral("first"), &log);
    record(shared, QStringLiteral("second"), &log);
    QVERIFY(log.isEmpty());

    gate.wake();
    // The macro runs the event loop while it waits, so it does not matter whether waking resumes
    // the coroutine at once or later.
    QTRY_VERIFY(shared.isFinished());
    // An awaiter that comes after the end gets the same outcome without waiting.
    record(shared, QStringLiteral("late"), &log);
    QCOMPARE(log, expected);
}

void TestSharedTask::taskThatNeverSuspendedIsFinishedAtOnce()
{
    const SharedTask<int> shared(immediately(3));
    QVERIFY(shared.isFinished());
    QCOMPARE(awaitTask(shared.result()), 3);
    QCOMPARE(awaitTask(shared.result()), 3);
    // Equality is about identity: a copy refers to the same run, while a second run that also
    // gives 3 is a different task.
    QVERIFY(shared == SharedTask<int>(shared));
    QVERIFY(!(shared == SharedTask<int>(immediately(3))));
}

void TestSharedTask::voidTaskAndResultTask()
{
    AsyncWakeup gate;
    bool done = false;
    SharedTask<void> shared(markAfter(gate, &done));
    // Both are taken before the wake, so finishing one must not use up the outcome for the other.
    QCoro::Task<> first = shared.result();
    QCoro::Task<> second = shared.result();
    gate.wake();
    awaitTask(std::move(first));
    QVERIFY(done);
    awaitTask(std::move(second));
    QVERIFY(!SharedTask<void>().isValid());
}

QTEST_GUILESS_MAIN(TestSharedTask)
#include "tst_shared_task.moc"
