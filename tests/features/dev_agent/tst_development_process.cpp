/*
 * Checks, against real child processes, that stopping, cancelling, destroying the owner or
 * quitting the application leaves no process of a tree alive. The fixture scripts write their pids
 * to a file and then a ready line; the tests poll that file, end the tree in one of these ways and
 * ask the system whether the recorded pids are gone. Coroutines are driven to their end by
 * awaitTask. The process lister and the signal sender are global hooks that a test may replace, so
 * cleanup puts them back after each test.
 */
#include "core/app_clock.h"
#include "features/dev_agent/engine/development_child.h"
#include "features/dev_agent/engine/development_environment.h"
#include "features/dev_agent/engine/development_process.h"
#include "features/dev_agent/engine/development_process_owner.h"
#include "features/dev_agent/engine/development_process_wait.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"
#include "test_processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>
#include <stdexcept>

#include <signal.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kFixtures = TestPaths::source(KESTRIN_AI_DEVELOPMENT_FIXTURES);

// Reads the pid file afresh on each call. A file that does not exist yet gives an empty list and
// leaves ready false, so callers can poll while the script is still starting.
QList<qint64> recordedPids(const QString &path, bool *ready)
{
    QFile file(path);
    QList<qint64> pids;
    *ready = false;
    if (!file.open(QIODevice::ReadOnly))
        return pids;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.trimmed() == "ready")
            *ready = true;
        // A bare pid, or a role and a pid.
        bool ok = false;
        // For "worker 412" the last field gives 412, and a bare "412" gives the same. The ready
        // line and the empty piece after the last newline do not convert and are skipped. split
        // returns at least one element even for an empty line, so last() is valid.
        const qint64 pid = line.trimmed().split(' ').last().toLongLong(&ok);
        if (ok)
            pids.append(pid);
    }
    return pids;
}

// Resumes when the process has finished and gives its exit code. A process that is not running
// returns at once, so it has to be started before this is called, and it must outlive the task.
QCoro::Task<int> exitOf(QProcess &process)
{
    AsyncWakeup wakeup;
    // Connected before the state is first read, so a finish cannot slip in between. With wakeup as
    // the context object, the connection ends together with the coroutine frame.
    QObject::connect(&process, &QProcess::finished, &wakeup, [&wakeup] { wakeup.wake(); });
    while (process.state() != QProcess::NotRunning)
        co_await wakeup.wait();
    co_return process.exitCode();
}

} // namespace

class TestDevelopmentProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void stopKillsEveryRecordedProcess();
    void cancelStopsTreeAndDropsSubscriptions();
    void cancelKillsBuildToolAndWorkersBeforeAgent();
    void cancellationAsWorkEndsStillWins();
    void finishedWorkReturnsItsResult();
    void failedWorkPassesOnAndLeavesProcess();
    void stoppingExitedProcessCompletes();
    void listerThatCannotStartStillKillsProcess();
    void slowListerIsAbandonedAfterTwoSeconds();
    void killTreeNowLeavesNothing();
    void destroyingOwnerMidRunKillsTrees();
    // Last: it quits the event loop.
    void quittingStopsTreesWithoutEventLoop();

private:
    // Starts the fixture tree and returns its recorded pids once it is complete.
    void startTree(QProcess &process, QList<qint64> &pids);
    void verifyAllGone(const QList<qint64> &pids);

    // A new directory for each test, so pids recorded by an earlier test are never read by the
    // next one.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pidFile;
    QList<qint64> m_started;
};

void TestDevelopmentProcess::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_pidFile = m_dir->filePath(u"pids"_s);
    m_started.clear();
}

void TestDevelopmentProcess::cleanup()
{
    // No fixture process outlives a test, whatever it asserted.
    DevelopmentProcess::setSignalSenderForTests({});
    // The pid file lies in m_dir, so it has to be read before the directory is reset below.
    bool ready = false;
    for (const qint64 pid : recordedPids(m_pidFile, &ready))
        DevelopmentProcess::killTreeNow(pid);
    DevelopmentProcess::setProcessListerForTests(u"/bin/ps"_s);
    m_dir.reset();
}

// Returns with pids filled only if the script wrote its ready line within ten seconds. A failing
// QTRY macro returns from this helper alone, not from the test, so each caller checks
// currentTestFailed() before it goes on.
void TestDevelopmentProcess::startTree(QProcess &process, QList<qint64> &pids)
{
    DevelopmentProcess::start(
        process,
        u"/bin/sh"_s,
        {kFixtures + u"/process_tree.sh"_s, m_pidFile},
        DevelopmentEnvironment::base(QProcessEnvironment::systemEnvironment()));
    bool ready = false;
    // The comma expression reads the file for its effect on ready and then yields ready. The extra
    // parentheses keep the macro from taking the comma as an argument separator.
    QTRY_VERIFY_WITH_TIMEOUT((recordedPids(m_pidFile, &ready), ready), 10000);
    pids = recordedPids(m_pidFile, &ready);
}

void TestDevelopmentProcess::verifyAllGone(const QList<qint64> &pids)
{
    // Every kill is sent before the stop completes; the kernel finishes them shortly after.
    for (const qint64 pid : pids)
        QTRY_VERIFY2_WITH_TIMEOUT(
            !isProcessAlive(pid), qPrintable(u"pid %1 alive"_s.arg(pid)), 3000);
}

void TestDevelopmentProcess::stopKillsEveryRecordedProcess()
{
    QProcess process;
    QList<qint64> pids;
    startTree(process, pids);
    if (QTest::currentTestFailed())
        return;
    // Guards the checks that follow: with too small a tree, or one that had already died, finding
    // nothing alive at the end would prove nothing.
    QVERIFY2(pids.size() >= 7, qPrintable(QString::number(pids.size())));
    QVERIFY(isProcessAlive(pids.first()));
    awaitTask(DevelopmentProcess::stop(process, AppClock::system()));
    QCOMPARE(process.state(), QProcess::NotRunning);
    bool ready = false;
    // The forking child may have recorded more before it was stopped.
    verifyAllGone(recordedPids(m_pidFile, &ready));
}

void TestDevelopmentProcess::cancelStopsTreeAndDropsSubscriptions()
{
    QProcess process;
    QList<qint64> pids;
    startTree(process, pids);
    if (QTest::currentTestFailed())
        return;
    DevelopmentRunCancellation cancellation;
    int outputs = 0;
    const QMetaObject::Connection subscription =
        connect(&process, &QProcess::readyReadStandardOutput, this, [&outputs] { ++outputs; });
    // Fires from the event loop once the wait below is under way, so the cancellation reaches a
    // wait that is already suspended.
    QTimer::singleShot(50, this, [&cancellation] { cancellation.cancel(); });
    QCoro::Task<int> work = exitOf(process);
    QCoro::Task<int> waiting = waitForDevelopmentProcess(
        cancellation, process, std::move(work), {subscription}, AppClock::system());
    QVERIFY_THROWS_EXCEPTION(DevelopmentRunInterrupted, awaitTask(std::move(waiting)));
    QCOMPARE(process.state(), QProcess::NotRunning);
    // disconnect returns false for a connection that no longer exists, which shows that the wait
    // itself dropped the subscription it was handed.
    QVERIFY(!QObject::disconnect(subscription));
    bool ready = false;
    verifyAllGone(recordedPids(m_pidFile, &ready));
}

// Checks the order of the kills and not only their result: workers first, then the build tool,
// then the agent. The order is taken from the signals as they are sent, because the times at which
// processes vanish would not show it reliably.
void TestDevelopmentProcess::cancelKillsBuildToolAndWorkersBeforeAgent()
{
    struct Sent
    {
        qint64 pid;
        int signal;
    };
    QList<Sent> sent;
    // Records each signal and still passes it to the real kill, so the tree does die. The lambda
    // refers to the local list, which is why cleanup must remove this sender before it kills
    // anything itself.
    DevelopmentProcess::setSignalSenderForTests([&sent](qint64 pid, int signal) {
        sent.append({pid, signal});
        return ::kill(static_cast<pid_t>(pid), signal);
    });
    QProcess process;
    DevelopmentProcess::start(
        process,
        u"/bin/sh"_s,
        {kFixtures + u"/build_tree.sh"_s, m_pidFile},
        DevelopmentEnvironment::base(QProcessEnvironment::systemEnvironment()));
    QHash<QString, QList<qint64>> roles;
    const auto readRoles = [this, &roles] {
        // The whole file is read again on each poll. Without the clear, a second poll would add
        // the same pids twice and break the size checks below.
        roles.clear();
        QFile file(m_pidFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bool ready = false;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> fields = line.trimmed().split(' ');
            // A line such as "tool 51" adds 51 under "tool". The ready line has a single field and
            // only sets the flag.
            if (fields.size() == 2)
                roles[QString::fromLatin1(fields[0])].append(fields[1].toLongLong());
            ready = ready || line.trimmed() == "ready";
        }
        return ready;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readRoles(), 10000);
    // The agent is the shell that QProcess started, so the pid the script wrote must be the one
    // QProcess knows.
    QCOMPARE(roles.value(u"agent"_s), QList<qint64>{process.processId()});
    QCOMPARE(roles.value(u"tool"_s).size(), 1);
    QCOMPARE(roles.value(u"worker"_s).size(), 3);
    const qint64 agentPid = process.processId();

    DevelopmentRunCancellation cancellation;
    QTimer::singleShot(50, this, [&cancellation] { cancellation.cancel(); });
    QCoro::Task<int> work = exitOf(process);
    QCoro::Task<int> waiting =
        waitForDevelopmentProcess(cancellation, process, std::move(work), {}, AppClock::system());
    QVERIFY_THROWS_EXCEPTION(DevelopmentRunInterrupted, awaitTask(std::move(waiting)));

    // Where each got its SIGKILL; the agent's counts from the first kill of it or its group.
    const auto killedAt = [&sent](qint64 pid, bool orGroup) {
        for (qsizetype i = 0; i < sent.size(); ++i) {
            // kill() takes a negative pid as a process group. For an agent with pid 40, a SIGKILL
            // sent to 40 or to -40 counts, whichever came first. Other signals are passed over.
            if (sent[i].signal == SIGKILL &&
                (sent[i].pid == pid || (orGroup && sent[i].pid == -pid)))
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype agent = killedAt(agentPid, true);
    const qsizetype tool = killedAt(roles.value(u"tool"_s).first(), false);
    QVERIFY(agent >= 0);
    QVERIFY(tool >= 0);
    // Positions in sent are in sending order. If the workers were killed at 0, 1 and 2, the tool
    // at 3 and the agent at 4, the checks hold.
    QVERIFY2(tool < agent, "the build tool outlived the agent");
    for (const qint64 worker : roles.value(u"worker"_s)) {
        const qsizetype at = killedAt(worker, false);
        // The lower bound is needed because killedAt returns -1 for a worker that got no SIGKILL,
        // and -1 would pass as earlier than the tool.
        QVERIFY2(at >= 0 && at < tool,
                 qPrintable(u"worker %1 outlived the build tool"_s.arg(worker)));
    }
    QList<qint64> everyone = roles.value(u"worker"_s) + roles.value(u"tool"_s);
    everyone.append(agentPid);
    verifyAllGone(everyone);
}

void TestDevelopmentProcess::cancellationAsWorkEndsStillWins()
{
    QProcess process;
    DevelopmentProcess::start(process, u"/bin/sleep"_s, {u"300"_s}, QProcessEnvironment());
    QVERIFY(process.waitForStarted());
    DevelopmentRunCancellation cancellation;
    // A QCoro task runs at once up to its first suspension. The run is therefore already
    // cancelled, and the result 7 already there, before the wait begins, and the wait must still
    // report an interruption and stop the process.
    QCoro::Task<int> work = [](DevelopmentRunCancellation &run) -> QCoro::Task<int> {
        run.cancel();
        co_return 7;
    }(cancellation);
    QCoro::Task<int> waiting =
        waitForDevelopmentProcess(cancellation, process, std::move(work), {}, AppClock::system());
    QVERIFY_THROWS_EXCEPTION(DevelopmentRunInterrupted, awaitTask(std::move(waiting)));
    QCOMPARE(process.state(), QProcess::NotRunning);
}

// The shell's exit code 3 passes through exitOf and the wait unchanged when nobody cancels.
void TestDevelopmentProcess::finishedWorkReturnsItsResult()
{
    QProcess process;
    DevelopmentProcess::start(process, u"/bin/sh"_s, {u"-c"_s, u"exit 3"_s}, QProcessEnvironment());
    const DevelopmentRunCancellation cancellation;
    QCoro::Task<int> work = exitOf(process);
    QCoro::Task<int> waiting =
        waitForDevelopmentProcess(cancellation, process, std::move(work), {}, AppClock::system());
    QCOMPARE(awaitTask(std::move(waiting)), 3);
}

// An exception from the work reaches the caller as it was thrown, and the process is left running.
// Stopping it is then up to the caller, as the last line of this test does.
void TestDevelopmentProcess::failedWorkPassesOnAndLeavesProcess()
{
    QProcess process;
    DevelopmentProcess::start(process, u"/bin/sleep"_s, {u"300"_s}, QProcessEnvironment());
    QVERIFY(process.waitForStarted());
    const DevelopmentRunCancellation cancellation;
    QCoro::Task<int> work = []() -> QCoro::Task<int> {
        throw std::runtime_error("parse failed");
        // Never reached, but it makes the lambda a coroutine. The exception is then stored in the
        // task and rethrown when awaited, instead of escaping from the call here.
        co_return 0;
    }();
    QCoro::Task<int> waiting =
        waitForDevelopmentProcess(cancellation, process, std::move(work), {}, AppClock::system());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(std::move(waiting)));
    QCOMPARE(process.state(), QProcess::Running);
    awaitTask(DevelopmentProcess::stop(process, AppClock::system()));
}

void TestDevelopmentProcess::stoppingExitedProcessCompletes()
{
    QProcess process;
    DevelopmentProcess::start(process, u"/bin/true"_s, {}, QProcessEnvironment());
    QCoro::Task<int> exited = exitOf(process);
    awaitTask(std::move(exited));
    // The finished signal has already been sent by now, so a stop that simply waited for it would
    // never complete.
    awaitTask(DevelopmentProcess::stop(process, AppClock::system()), 1000);
    QCOMPARE(process.state(), QProcess::NotRunning);
}

void TestDevelopmentProcess::listerThatCannotStartStillKillsProcess()
{
    DevelopmentProcess::setProcessListerForTests(m_dir->filePath(u"no-such-ps"_s));
    QProcess process;
    QList<qint64> pids;
    startTree(process, pids);
    if (QTest::currentTestFailed())
        return;
    awaitTask(DevelopmentProcess::stop(process, AppClock::system()));
    QCOMPARE(process.state(), QProcess::NotRunning);
    // Qt reports CrashExit on Unix when a signal ended the process, so the script was killed and
    // did not exit by itself.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
}

// Time for the lister runs on the manual clock, while real timers set the steps. After 300 ms the
// clock moves to 1999 ms, at 600 ms the process must still be running, and at 900 ms the last
// millisecond completes the two seconds and the stop goes on without the lister.
void TestDevelopmentProcess::slowListerIsAbandonedAfterTwoSeconds()
{
    DevelopmentProcess::setProcessListerForTests(kFixtures + u"/slow_lister.sh"_s);
    ManualClock clock;
    QProcess process;
    DevelopmentProcess::start(process, u"/bin/sleep"_s, {u"300"_s}, QProcessEnvironment());
    QVERIFY(process.waitForStarted());
    bool timerAsked = false;
    // Each timer started on the clock overwrites the flag, so it tells whether the latest one
    // asked for exactly two seconds.
    clock.setTimerStartedHook(
        [&timerAsked](std::chrono::milliseconds delay) { timerAsked = delay == 2s; });
    QTimer::singleShot(300, this, [&clock] { clock.advance(1999ms); });
    QTimer::singleShot(600, this, [&process] { QCOMPARE(process.state(), QProcess::Running); });
    QTimer::singleShot(900, this, [&clock] { clock.advance(1ms); });
    awaitTask(DevelopmentProcess::stop(process, clock), 5000);
    QVERIFY(timerAsked);
    QCOMPARE(process.state(), QProcess::NotRunning);
}

void TestDevelopmentProcess::killTreeNowLeavesNothing()
{
    QProcess process;
    QList<qint64> pids;
    startTree(process, pids);
    if (QTest::currentTestFailed())
        return;
    DevelopmentProcess::killTreeNow(process.processId());
    // The kill does not go through QProcess, which learns of the exit only from the event loop.
    // Waiting here lets it notice the end before process is destroyed.
    QCoro::Task<int> exited = exitOf(process);
    awaitTask(std::move(exited));
    bool ready = false;
    verifyAllGone(recordedPids(m_pidFile, &ready));
}

void TestDevelopmentProcess::destroyingOwnerMidRunKillsTrees()
{
    auto owner = std::make_unique<DevelopmentProcessOwner>();
    auto *process = new QProcess;
    owner->adopt(process);
    QList<qint64> pids;
    startTree(*process, pids);
    if (QTest::currentTestFailed())
        return;
    // Destroying the owner has to end the whole tree by itself. The test neither deletes process
    // nor touches the pointer after this line.
    owner.reset();
    bool ready = false;
    verifyAllGone(recordedPids(m_pidFile, &ready));
}

void TestDevelopmentProcess::quittingStopsTreesWithoutEventLoop()
{
    // A run that waits for its child when the application quits; nothing resumes it after.
    const auto running = [](QString script, QString pidFile) -> QCoro::Task<> {
        // The child lives in the coroutine frame, so it stays alive for as long as the run is
        // suspended.
        DevelopmentChild child;
        child.start(u"/bin/sh"_s,
                    {script, pidFile},
                    DevelopmentEnvironment::base(QProcessEnvironment::systemEnvironment()));
        QCoro::Task<bool> ending = DevelopmentProcess::waitForEnd(
            &child.process(), [] { return false; }, u"/bin/sh"_s, {});
        co_await std::move(ending);
    };
    // The coroutine takes its strings by value because both the joined path and the call are over
    // long before the run ends.
    QCoro::Task<> run = running(kFixtures + u"/process_tree.sh"_s, m_pidFile);
    bool ready = false;
    QTRY_VERIFY_WITH_TIMEOUT((recordedPids(m_pidFile, &ready), ready), 10000);

    // quit() has no effect before exec() has started, so it is queued and runs as the loop's first
    // work.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    const QList<qint64> pids = recordedPids(m_pidFile, &ready);
    QList<qint64> alive = pids;
    // Polls with a plain sleep and not with a QTRY macro, which would process events and so help
    // the run along. The processes have to disappear without that.
    const QDeadlineTimer deadline(5000);
    while (!alive.isEmpty() && !deadline.hasExpired()) {
        alive.removeIf([](qint64 pid) { return !isProcessAlive(pid); });
        QThread::msleep(20);
    }
    QVERIFY2(alive.isEmpty(), qPrintable(u"%1 of %2 alive"_s.arg(alive.size()).arg(pids.size())));
    // Events are handled again only from here, so the suspended run can see its child's end and
    // complete before it is destroyed.
    awaitTask(std::move(run));
}

// Creates a QCoreApplication, which the event loop and QProcess need, without any GUI.
QTEST_GUILESS_MAIN(TestDevelopmentProcess)
#include "tst_development_process.moc"
