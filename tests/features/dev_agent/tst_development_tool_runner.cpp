/*
 * Runs small real programs through DevelopmentToolRunner and checks what comes back: output lines,
 * exit code, environment, decoding, input, cancellation and time-outs. Most tests build their
 * command with shell(), and awaitTask turns the coroutine into a plain value or a thrown
 * exception. The time-out tests replace the system clock with a ManualClock that is moved by hand,
 * so a limit of minutes passes in a fraction of a second. The last test stands apart and checks
 * how developmentRuntimeScope joins and encodes its parts. The programs come from /bin and
 * /usr/bin, so a Unix system is needed.
 */
#include "core/app_clock.h"
#include "core/format_exception.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"
#include "features/dev_agent/runtime/development_runtime_scope.h"
#include "features/dev_agent/runtime/development_tool_runner.h"
#include "support/await_task.h"
#include "support/manual_clock.h"

#include <QTest>
#include <QTimer>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Starts from an empty QProcessEnvironment, not the system one, so the result holds the given
// entries and nothing inherited. If a name is given twice, the later value replaces the earlier
// one.
QProcessEnvironment environmentOf(std::initializer_list<std::pair<QString, QString>> entries)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : entries)
        environment.insert(name, value);
    return environment;
}

// Leaves to each test just what it varies. The fixed PATH lets scripts find sleep and cat whatever
// the machine's own PATH is. The clock is passed by reference and the token by pointer, so both
// must outlive the task; the callers ensure this by awaiting it in the same expression.
QCoro::Task<DevelopmentToolRunner::Result> shell(const QString &script,
                                                 DevelopmentRunCancellation *cancellation,
                                                 DevelopmentToolRunner::Options options,
                                                 AppClock &clock,
                                                 std::chrono::milliseconds timeout = 10s)
{
    return DevelopmentToolRunner::run(u"/bin/sh"_s,
                                      {u"-c"_s, script},
                                      cancellation,
                                      environmentOf({{u"PATH"_s, u"/usr/bin:/bin"_s}}),
                                      timeout,
                                      std::move(options),
                                      clock);
}

} // namespace

class TestDevelopmentToolRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputLinesAndExitCode();
    void environmentIsExactlyTheGivenOne();
    void characterSplitAcrossWritesJoins();
    void malformedOutputFailsTheRun();
    void errorOutputIsLenient();
    void inputIsWrittenThenClosed();
    void cancellationStopsTheTool();
    void timeoutWithTokenCancelsIt_data();
    void timeoutWithTokenCancelsIt();
    void timeoutWithoutTokenTerminates();
    void scopeEncodesEveryComponent_data();
    void scopeEncodesEveryComponent();
};

void TestDevelopmentToolRunner::outputLinesAndExitCode()
{
    QStringList seen;
    DevelopmentToolRunner::Options options{.onOutput = [&seen](const QString &line) {
        seen.append(line);
    }};
    // The doubled backslash leaves \n for the shell's printf to turn into a line break. A non-zero
    // exit code is an ordinary result here and does not throw, so callers have to look at exitCode
    // themselves.
    const DevelopmentToolRunner::Result result =
        awaitTask(shell(u"printf 'one\\ntwo\\n'; exit 3"_s, nullptr, options, AppClock::system()));
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.output, (QStringList{u"one"_s, u"two"_s}));
    QCOMPARE(seen, result.output);
}

void TestDevelopmentToolRunner::environmentIsExactlyTheGivenOne()
{
    // Planted in the test's own environment: a runner that merged the parent's variables into the
    // given ones would make env print this one too.
    qputenv("KESTRIN_TOOL_RUNNER_SECRET", "hunter2");
    const DevelopmentToolRunner::Result result =
        awaitTask(DevelopmentToolRunner::run(u"/usr/bin/env"_s,
                                             {},
                                             nullptr,
                                             environmentOf({{u"ONLY"_s, u"this"_s}}),
                                             10s,
                                             {},
                                             AppClock::system()));
    // Removed before the comparison, because a failing QCOMPARE returns at once and would leave
    // the variable set for later tests.
    qunsetenv("KESTRIN_TOOL_RUNNER_SECRET");
    QCOMPARE(result.output, QStringList{u"ONLY=this"_s});
}

void TestDevelopmentToolRunner::characterSplitAcrossWritesJoins()
{
    // The euro sign is the three bytes E2 82 AC in UTF-8, written in octal as 342 202 254. The
    // pause makes the first two arrive apart from the third, so the runner has to keep the
    // unfinished bytes until the next read. Decoding each read on its own would break the
    // character.
    const DevelopmentToolRunner::Result result =
        awaitTask(shell(u"printf '\\342\\202'; sleep 0.2; printf '\\254 ok\\n'"_s,
                        nullptr,
                        {},
                        AppClock::system()));
    QCOMPARE(result.output, QStringList{u"\u20ac ok"_s});
}

void TestDevelopmentToolRunner::malformedOutputFailsTheRun()
{
    // Octal 377 is the byte FF, which never occurs in UTF-8. Standard output is decoded strictly,
    // so one such byte makes the whole run throw instead of giving a damaged line.
    QVERIFY_THROWS_EXCEPTION(
        FormatException,
        awaitTask(shell(u"printf 'a\\377b\\n'"_s, nullptr, {}, AppClock::system())));
    // A character cut by the end is malformed too.
    QVERIFY_THROWS_EXCEPTION(
        FormatException,
        awaitTask(shell(u"printf 'ok\\n\\342\\202'"_s, nullptr, {}, AppClock::system())));
}

void TestDevelopmentToolRunner::errorOutputIsLenient()
{
    QStringList errors;
    DevelopmentToolRunner::Options options{.onErrorOutput = [&errors](const QString &line) {
        errors.append(line);
    }};
    // The same bad byte that fails a run on standard output becomes U+FFFD on the error stream,
    // and the next line still arrives. Error lines reach the callback and stay out of
    // result.output.
    const DevelopmentToolRunner::Result result = awaitTask(shell(
        u"printf 'bad \\377\\nsecond\\n' >&2; echo out"_s, nullptr, options, AppClock::system()));
    QCOMPARE(errors, (QStringList{u"bad \ufffd"_s, u"second"_s}));
    QCOMPARE(result.output, QStringList{u"out"_s});
}

void TestDevelopmentToolRunner::inputIsWrittenThenClosed()
{
    // cat ends only when its input ends, so "done" shows that the runner closes the channel after
    // writing. The text has no line break of its own, yet "device-1" and "done" are expected as
    // separate lines, so the runner has to end the input with one.
    DevelopmentToolRunner::Options options{.input = u"device-1"_s};
    const DevelopmentToolRunner::Result result =
        awaitTask(shell(u"cat; echo done"_s, nullptr, options, AppClock::system()));
    QCOMPARE(result.output, (QStringList{u"device-1"_s, u"done"_s}));
}

void TestDevelopmentToolRunner::cancellationStopsTheTool()
{
    DevelopmentRunCancellation cancellation;
    // The timer fires from the event loop while awaitTask is waiting, and 200 ms gives the shell
    // time to start its children. One sleep runs in the background and one in the foreground, so
    // the tool being stopped is more than a single process.
    QTimer::singleShot(200, this, [&cancellation] { cancellation.cancel(); });
    QVERIFY_THROWS_EXCEPTION(
        DevelopmentRunInterrupted,
        awaitTask(shell(u"sleep 300 & sleep 300; wait"_s, &cancellation, {}, AppClock::system())));
    // A cancelled token is checked before anything starts.
    QVERIFY_THROWS_EXCEPTION(
        DevelopmentRunInterrupted,
        awaitTask(shell(u"echo never"_s, &cancellation, {}, AppClock::system())));
}

void TestDevelopmentToolRunner::timeoutWithTokenCancelsIt_data()
{
    QTest::addColumn<bool>("ownError");
    QTest::addColumn<QString>("expected");
    // This row leaves options.timeoutError unset, so the runner's built-in text is expected; the
    // other row supplies its own error, which must come through unchanged.
    QTest::newRow("default text") << false << u"KESTRIN CLI setup timed out. Please try again."_s;
    QTest::newRow("given error") << true << u"npm took too long"_s;
}

void TestDevelopmentToolRunner::timeoutWithTokenCancelsIt()
{
    QFETCH(bool, ownError);
    QFETCH(QString, expected);
    ManualClock clock;
    // The hook sees the delay of each timer started on this clock, and the 180s test picks out the
    // time-out among them. Advancing waits for a real 200 ms timer, so the clock does not move
    // while a timer is still being started, and the shell has time to launch.
    clock.setTimerStartedHook([this, &clock](std::chrono::milliseconds delay) {
        if (delay == 180s)
            QTimer::singleShot(200, this, [&clock] { clock.advance(180s); });
    });
    DevelopmentRunCancellation cancellation;
    DevelopmentToolRunner::Options options;
    if (ownError)
        options.timeoutError = DevelopmentException(u"npm took too long"_s, u"CN"_s);
    try {
        // The time-out cancels the token as well, yet the caller must receive the time-out error
        // and not the one for an interrupted run. If nothing is thrown, QFAIL ends the test.
        awaitTask(shell(u"sleep 300"_s, &cancellation, options, clock, 180s));
        QFAIL("no time-out");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(), expected);
    }
    QVERIFY(cancellation.isCancelled());
}

void TestDevelopmentToolRunner::timeoutWithoutTokenTerminates()
{
    ManualClock clock;
    clock.setTimerStartedHook([this, &clock](std::chrono::milliseconds delay) {
        if (delay == 8s)
            QTimer::singleShot(200, this, [&clock] { clock.advance(8s); });
    });
    try {
        // With no token to cancel, the runner must end the process itself. exec replaces the shell
        // with sleep, so the direct child is the process that has to go.
        awaitTask(shell(u"exec sleep 300"_s, nullptr, {}, clock, 8s));
        QFAIL("no time-out");
    } catch (const DevelopmentException &error) {
        QCOMPARE(error.english(), u"KESTRIN CLI setup timed out. Please try again."_s);
    }
}

void TestDevelopmentToolRunner::scopeEncodesEveryComponent_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("expected");
    const QString api = u"https%3A%2F%2Fapi.example%3A8443%2Fv1"_s;
    QTest::newRow("plain") << u"user-1"_s << u"org_2"_s << api + u"/user-1/org_2"_s;
    // A slash inside a part is encoded, so user "a/b" cannot be mistaken for two parts. The marks
    // in the second value pass through as they are.
    QTest::newRow("slashes and marks") << u"a/b"_s << u"o!~*'()"_s << api + u"/a%2Fb/o!~*'()"_s;
    // A part that is exactly "." or ".." has a special meaning in paths, so its points are
    // encoded. Points within a longer name, as in "a.b" or "..x", stay.
    QTest::newRow("point") << u"."_s << u"org"_s << api + u"/%2E/org"_s;
    QTest::newRow("two points") << u"user"_s << u".."_s << api + u"/user/%2E%2E"_s;
    QTest::newRow("points inside stay") << u"a.b"_s << u"..x"_s << api + u"/a.b/..x"_s;
    // Encoding works on UTF-8 bytes: this one character is E4 B8 AD and so gives three escapes.
    QTest::newRow("non-ASCII") << u"中"_s << u"o"_s << api + u"/%E4%B8%AD/o"_s;
}

void TestDevelopmentToolRunner::scopeEncodesEveryComponent()
{
    QFETCH(QString, user);
    QFETCH(QString, org);
    QFETCH(QString, expected);
    QCOMPARE(developmentRuntimeScope(u"https://api.example:8443/v1"_s, user, org), expected);
}

QTEST_GUILESS_MAIN(TestDevelopmentToolRunner)
#include "tst_development_tool_runner.moc"
