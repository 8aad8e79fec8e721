/*
 * Checks that a coroutine started with runDetached, which nobody awaits, still runs to its end,
 * and that an exception leaving it becomes one printed line carrying the given label. Both helper
 * coroutines suspend on a short timer, so the cases must spin the event loop to see them finish.
 */
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "support/debug_print_capture.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

QCoro::Task<int> failLater(bool *reached)
{
    QTimer timer;
    timer.start(5ms);
    co_await timer;
    *reached = true;
    throw FormatException(QStringLiteral("Invalid thing"));
}

QCoro::Task<> finishLater(bool *finished)
{
    QTimer timer;
    timer.start(5ms);
    co_await timer;
    *finished = true;
}

} // namespace

class TestDetachedTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exceptionIsReportedNotFatal();
    void runsToCompletionWithoutAnAwaiter();
};

void TestDetachedTask::exceptionIsReportedNotFatal()
{
    DebugPrintCapture capture;
    bool reached = false;
    runDetached(failLater(&reached), QStringLiteral("load models"));
    QTRY_VERIFY(reached);
    QTRY_COMPARE(capture.lines(),
                 QStringList{QStringLiteral("[task] load models failed: Invalid thing")});
}

void TestDetachedTask::runsToCompletionWithoutAnAwaiter()
{
    DebugPrintCapture capture;
    bool finished = false;
    runDetached(finishLater(&finished));
    // Still false here because the coroutine is suspended on its timer: runDetached returns
    // without waiting for it.
    QVERIFY(!finished);
    QTRY_VERIFY(finished);
    QVERIFY(capture.lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestDetachedTask)
#include "tst_detached_task.moc"
