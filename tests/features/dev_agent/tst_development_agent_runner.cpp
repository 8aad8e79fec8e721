/*
 * Runs whole turns of DevelopmentAgentRunner against a fake agent on Node.js and checks what
 * reaches the caller and what the agent received. A test writes a scenario for the fake, starts a
 * run from baseRun() and then compares the activities, the reply or failure, and the recorded call
 * with its arguments, environment and input. Activities and replies are gathered in fields of the
 * test object, which init() clears before each test and data row. The last tests look at the
 * processes themselves: nothing the agent started may outlive a cancelled or completed turn.
 */
#include "core/app_clock.h"
#include "core/json.h"
#include "fake_agent.h"
#include "features/dev_agent/engine/development_agent_runner.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_process_exception.h"
#include "features/dev_agent/engine/development_prompt.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/engine/development_run_interrupted.h"
#include "features/dev_agent/engine/development_search_path.h"
#include "support/await_task.h"
#include "test_activities.h"
#include "test_processes.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Wraps a value as one output step of the fake agent's scenario. Besides objects it takes plain
// strings, which completionRule_data uses for lines that are no JSON objects.
Json out(const Json &event)
{
    return Json{{"out", event}};
}

Json err(const char *line)
{
    return Json{{"err", line}};
}

} // namespace

class TestDevelopmentAgentRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void execTurnRunsEndToEnd();
    void completionRule_data();
    void completionRule();
    void claudeTurnRunsEndToEnd();
    void skillCommandOpensClaudePrompt_data();
    void skillCommandOpensClaudePrompt();
    void environmentHoldsOnlyListedNames();
    void agentIgnoringItsInputStillCompletes();
    void agentStartsThroughItsScriptLine();
    void missingAgentIsProcessError();
    void cancellingHangingAgentLeavesNoProcess();
    void completedTurnLeavesNoProcess();

private:
    // Runs the fake with the scenario; returns the failure's English text, or "" on success.
    QString runTurn(DevelopmentAgentRun run);
    DevelopmentAgentRun baseRun() const;

    // Declared before the fake, whose folder lies inside this directory, so that the fake is also
    // destroyed first; cleanup() keeps the same order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeAgent> m_fake;
    QStringList m_activities;
    QStringList m_replies;
};

void TestDevelopmentAgentRunner::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so a machine without
    // Node.js reports this one reason instead of a failure per test.
    if (FakeAgent::node().isEmpty())
        QFAIL("Node.js is needed for the fake agent");
}

// Runs before each data row as well, so a row gets a new directory and a new fake, and its first
// recorded call is its own. The lists are cleared here because the same test object serves all
// rows.
void TestDevelopmentAgentRunner::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir().mkpath(m_dir->filePath(u"work"_s));
    QDir().mkpath(m_dir->filePath(u"run/tmp"_s));
    m_fake = std::make_unique<FakeAgent>(m_dir->filePath(u"agent"_s));
    m_activities.clear();
    m_replies.clear();
}

void TestDevelopmentAgentRunner::cleanup()
{
    m_fake.reset();
    m_dir.reset();
}

// Gives the smallest run that works: the fake agent, a working and a scratch directory that init()
// has created, and a short task. Tests change what they need on the returned copy before starting
// it.
DevelopmentAgentRun TestDevelopmentAgentRunner::baseRun() const
{
    DevelopmentAgentRun run;
    run.agent = m_fake->agent();
    run.workingDirectory = m_dir->filePath(u"work"_s);
    run.scratchDirectory = m_dir->filePath(u"run/tmp"_s);
    run.task = u"Add a README"_s;
    // An empty environment keeps the variables of the developer's own shell from entering through
    // this field.
    run.application = QProcessEnvironment();
    return run;
}

// Replaces the callbacks of the given run with its own, so a test that needs different ones has to
// call the runner directly. So do the tests that check an exception's type, because a
// DevelopmentException ends up here as mere text.
QString TestDevelopmentAgentRunner::runTurn(DevelopmentAgentRun run)
{
    run.onActivity = [this](const DevelopmentActivity &activity) {
        m_activities.append(describeActivity(activity));
    };
    run.onReply = [this](const QString &reply) {
        m_replies.append(reply);
    };
    // Nothing cancels this one; the runner just requires a cancellation to watch.
    const DevelopmentRunCancellation cancellation;
    try {
        awaitTask(DevelopmentAgentRunner::run(std::move(run), cancellation, AppClock::system()));
    } catch (const DevelopmentException &error) {
        return error.english();
    }
    return {};
}

void TestDevelopmentAgentRunner::execTurnRunsEndToEnd()
{
    m_fake->setScenario(
        {{"files",
          Json::array({Json{{"op", "add"}, {"path", "README.md"}, {"content", "# Hi\n"}}})},
         {"output",
          Json::array(
              {err("warming up"),
               // The two streams are separate pipes: give the first line time to arrive first.
               Json{{"sleepMs", 150}},
               out({{"type", "item.started"},
                    {"item", {{"id", "c1"}, {"type", "command_execution"}, {"command", "ls"}}}}),
               out({{"type", "item.completed"},
                    {"item",
                     {{"id", "c1"},
                      {"type", "command_execution"},
                      {"command", "ls"},
                      {"aggregated_output", "README.md\n"},
                      {"exit_code", 0}}}}),
               out({{"type", "item.completed"},
                    {"item",
                     {{"type", "file_change"},
                      {"changes", Json::array({Json{{"path", "README.md"}, {"kind", "add"}}})}}}}),
               out({{"type", "item.completed"},
                    {"item", {{"type", "agent_message"}, {"text", "Working on it"}}}}),
               out({{"type", "item.completed"},
                    {"item", {{"type", "agent_message"}, {"text", "Added README.md"}}}}),
               out({{"type", "turn.completed"}})})}});
    QCOMPARE(runTurn(baseRun()), QString());
    QCOMPARE(m_replies, QStringList{u"Added README.md"_s});
    // Orders 2, 4, 6 and 7 don't show up. The warning takes 0 and the command 1 for both of its
    // events. The file change draws 2 for its event and 3 for the file, "Working on it" draws 4
    // and 5, and the last message, which draws 6 and 7, becomes the reply instead of an activity.
    QCOMPARE(m_activities,
             (QStringList{u"0 diagnostic warming up |  | "_s,
                          u"1 command ls |  | R"_s,
                          u"1 command ls | README.md\n[exit: 0] | "_s,
                          u"3 fileAdded README.md |  | "_s,
                          u"5 message Working on it |  | "_s}));
    QVERIFY(QFile::exists(m_dir->filePath(u"work/README.md"_s)));

    const QList<Json> calls = m_fake->calls();
    QCOMPARE(calls.size(), 1);
    const Json &call = calls.first();
    QCOMPARE(JsonRead::string(call, "cwd"), m_dir->filePath(u"work"_s));
    const QStringList argv = JsonRead::stringList(call, "argv");
    QCOMPARE(argv.first(), u"exec"_s);
    // The closing "-" tells Codex to read the prompt from standard input, and the "--" before it
    // keeps it from being parsed as an option.
    QCOMPARE(argv.mid(argv.size() - 2), (QStringList{u"--"_s, u"-"_s}));
    // Holds for an agent without a Codex home; environmentHoldsOnlyListedNames checks that the
    // flag is gone once a home is set.
    QVERIFY(argv.contains(u"--ignore-user-config"_s));
    // Built from the task alone, while the run leaves its other settings at their defaults, so the
    // defaults of both structs have to lead to the same prompt.
    const QString prompt = DevelopmentPrompt::build({.task = u"Add a README"_s});
    QCOMPARE(JsonRead::string(call, "stdin"), prompt + u'\n');
}

// A turn succeeds if turn.completed was seen and the agent also exited with 0. In the failing rows
// the held message becomes an activity and no reply is given, so a caller can't mistake a partial
// answer for the result.
void TestDevelopmentAgentRunner::completionRule_data()
{
    QTest::addColumn<Json>("scenario");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("activities");
    QTest::addColumn<QStringList>("replies");
    // The message's item event draws an order before the message takes its own.
    const QString didNotComplete =
        u"Codex did not complete the task. See the run log for details."_s;
    const Json message = out(
        {{"type", "item.completed"}, {"item", {{"type", "agent_message"}, {"text", "so far"}}}});
    QTest::newRow("only turn.completed")
        << Json{{"output", Json::array({out({{"type", "turn.completed"}})})}} << QString()
        << QStringList{} << QStringList{};
    // The event reports success but the exit code doesn't. The reply therefore has to wait for the
    // process to end: handing it out at turn.completed would deliver "so far" for a failed run.
    QTest::newRow("exit 1 after turn.completed")
        << Json{{"output", Json::array({message, out({{"type", "turn.completed"}})})},
                {"exitCode", 1}}
        << didNotComplete << QStringList{u"1 message so far |  | "_s} << QStringList{};
    // Sets no exit code, so the missing turn.completed is the reason for the failure here.
    QTest::newRow("no turn.completed") << Json{{"output", Json::array({message})}} << didNotComplete
                                       << QStringList{u"1 message so far |  | "_s} << QStringList{};
    // The message draws 0 for its event and 1 for itself, and the failure draws 2. The message is
    // released when the run ends, so it arrives after the diagnostic despite its lower number.
    QTest::newRow("failed turn shows the held message after")
        << Json{{"output",
                 Json::array(
                     {message, out({{"type", "turn.failed"}, {"error", {{"message", "quota"}}}})})}}
        << didNotComplete
        << QStringList{u"2 diagnostic {message: quota} |  | F"_s, u"1 message so far |  | "_s}
        << QStringList{};
    // None of these lines may end the turn or show up as an activity. "[1,2]" is valid JSON but no
    // object, and the cut "{\"type\":" can't be parsed at all; the valid event after them must
    // still be read.
    QTest::newRow("blank stderr and lines that are no JSON objects")
        << Json{{"output",
                 Json::array({err("   "),
                              out("not json"),
                              out("[1,2]"),
                              out("{\"type\":"),
                              out({{"type", "turn.completed"}})})}}
        << QString() << QStringList{} << QStringList{};
}

void TestDevelopmentAgentRunner::completionRule()
{
    QFETCH(Json, scenario);
    QFETCH(QString, failure);
    QFETCH(QStringList, activities);
    QFETCH(QStringList, replies);
    m_fake->setScenario(scenario);
    QCOMPARE(runTurn(baseRun()), failure);
    QCOMPARE(m_activities, activities);
    QCOMPARE(m_replies, replies);
}

// Covers the path through ClaudeEvents: Bash use and result become a started and a completed
// command, and the result text becomes the reply because no assistant text came before it.
void TestDevelopmentAgentRunner::claudeTurnRunsEndToEnd()
{
    m_fake->setScenario(
        {{"output",
          Json::array({out({{"type", "system"}, {"subtype", "init"}}),
                       out({{"type", "assistant"},
                            {"message",
                             {{"id", "m1"},
                              {"content",
                               Json::array({Json{{"type", "tool_use"},
                                                 {"id", "t1"},
                                                 {"name", "Bash"},
                                                 {"input", {{"command", "make"}}}}})}}}}),
                       out({{"type", "user"},
                            {"message",
                             {{"content",
                               Json::array({Json{{"type", "tool_result"},
                                                 {"tool_use_id", "t1"},
                                                 {"is_error", true},
                                                 {"content", "make: no rule"}}})}}}}),
                       out({{"type", "result"},
                            {"subtype", "success"},
                            {"result", "Nothing to build"}})})}});
    DevelopmentAgentRun run = baseRun();
    run.agent.configArguments.clear();
    // Setting this field switches the run from the Codex command line and prompt to those for
    // Claude.
    run.agent.claude = ClaudeDevelopmentConfig{.gatewayUrl = u"http://127.0.0.1:9/api/anthropic"_s,
                                               .credential = m_dir->filePath(u"cred.mjs"_s),
                                               .sessionsDirectory = m_dir->filePath(u"sessions"_s)};
    run.model = u"claude-x"_s;
    QCOMPARE(runTurn(std::move(run)), QString());
    QCOMPARE(m_replies, QStringList{u"Nothing to build"_s});
    // Claude's tool result has no exit code, so the detail ends with the status "failed" where a
    // Codex command would show "[exit: ...]". Both activities have order 0, as they share the id
    // t1.
    QCOMPARE(
        m_activities,
        (QStringList{u"0 command make |  | R"_s, u"0 command make | make: no rule\nfailed | F"_s}));
    const Json call = m_fake->calls().value(0);
    const QStringList argv = JsonRead::stringList(call, "argv");
    QCOMPARE(argv.value(0), u"--bare"_s);
    // If --model were missing, indexOf would give -1 and this would read the first argument,
    // "--bare", so the comparison fails instead of reading out of range.
    QCOMPARE(argv.value(argv.indexOf(u"--model"_s) + 1), u"claude-x"_s);
    const Json env = JsonRead::object(call, "env");
    // The configuration directory lies in the run's scratch directory, apart from the user's own
    // Claude settings.
    QCOMPARE(JsonRead::string(env, "CLAUDE_CONFIG_DIR"), m_dir->filePath(u"run/tmp/claude"_s));
    QCOMPARE(JsonRead::string(env, "ANTHROPIC_BASE_URL"), u"http://127.0.0.1:9/api/anthropic"_s);
    QCOMPARE(JsonRead::string(env, "CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), u"1"_s);
    QCOMPARE(JsonRead::string(env, "CLAUDE_CODE_ENABLE_GATEWAY_MODEL_DISCOVERY"), u"1"_s);
    const std::optional<Json> input = parseJson(JsonRead::string(call, "stdin").trimmed().toUtf8());
    QVERIFY(input);
    QCOMPARE(JsonRead::string(*input, "type"), u"user"_s);
}

void TestDevelopmentAgentRunner::skillCommandOpensClaudePrompt_data()
{
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<bool>("opensWithTask");
    QTest::newRow("with a plugin") << QStringList{u"/plugins/review"_s} << true;
    QTest::newRow("without plugins") << QStringList{} << false;
}

void TestDevelopmentAgentRunner::skillCommandOpensClaudePrompt()
{
    QFETCH(QStringList, plugins);
    QFETCH(bool, opensWithTask);
    // This result has no text, so the turn ends without a reply and still counts as completed.
    m_fake->setScenario(
        {{"output", Json::array({out({{"type", "result"}, {"subtype", "success"}})})}});
    DevelopmentAgentRun run = baseRun();
    run.task = u"/review:check src/main.c"_s;
    run.agent.claude = ClaudeDevelopmentConfig{.pluginDirectories = plugins};
    QCOMPARE(runTurn(std::move(run)), QString());
    const std::optional<Json> input =
        parseJson(JsonRead::string(m_fake->calls().value(0), "stdin").trimmed().toUtf8());
    QVERIFY(input);
    const QString text = JsonRead::string((*input)["message"]["content"][0], "text");
    // A slash command works at the start of the message, so with a plugin the task comes first,
    // followed by a blank line. Without plugins there is no skill to call, and the same text is an
    // ordinary task under the "Task:" heading.
    QCOMPARE(text.startsWith(u"/review:check src/main.c\n\n"_s), opensWithTask);
    QCOMPARE(text.contains(u"Task:\n/review:check src/main.c"_s), !opensWithTask);
}

// Checks that the agent's environment is built from a list of allowed names and not by removing
// known bad ones: the made-up token name is dropped although no list could foresee it.
void TestDevelopmentAgentRunner::environmentHoldsOnlyListedNames()
{
    m_fake->setScenario({{"output", Json::array({out({{"type", "turn.completed"}})})}});
    // Set in the test's own process and not in the application environment below, yet expected in
    // the agent under both spellings.
    qputenv("https_proxy", "http://proxy.test:3128");
    // A failing QCOMPARE returns from the function at once, so the variable is removed by a guard
    // and can't leak into later tests.
    const auto restore = qScopeGuard([] { qunsetenv("https_proxy"); });
    DevelopmentAgentRun run = baseRun();
    QProcessEnvironment application;
    application.insert(u"HOME"_s, u"/home/dev"_s);
    application.insert(u"LANG"_s, u"en_GB.UTF-8"_s);
    // Differs from CODEX_HOME in case alone and counts as a variable of its own: it is passed on,
    // and the CODEX_HOME set from the agent's codexHome stands beside it.
    application.insert(u"Codex_Home"_s, u"/elsewhere"_s);
    application.insert(u"GIT_DIR"_s, u"/tmp/evil.git"_s);
    application.insert(u"EDITOR"_s, u"vim"_s);
    application.insert(u"NODE_OPTIONS"_s, u"--require /tmp/evil.js"_s);
    application.insert(u"ANTHROPIC_API_KEY"_s, u"sk-secret"_s);
    application.insert(u"SSH_AUTH_SOCK"_s, u"/tmp/ssh.sock"_s);
    application.insert(u"KESTRIN_MADE_UP_TOKEN"_s, u"hunter2"_s);
    // PATH and TMPDIR do reach the agent, but with the runner's values. The checks below compare
    // the contents, since the names alone would not show whether these two got through.
    application.insert(u"PATH"_s, u"/evil/bin"_s);
    application.insert(u"TMPDIR"_s, u"/evil/tmp"_s);
    run.application = application;
    run.agent.codexHome = m_dir->filePath(u"codex-home"_s);
    QCOMPARE(runTurn(std::move(run)), QString());
    const Json env = JsonRead::object(m_fake->calls().value(0), "env");
    QSet<QString> names;
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        names.insert(QString::fromStdString(it.key()));
    // Comparing the full set of names makes an additional variable fail the test as well as a
    // missing one.
    QCOMPARE(names,
             (QSet<QString>{u"HOME"_s,
                            u"LANG"_s,
                            u"Codex_Home"_s,
                            u"https_proxy"_s,
                            u"HTTPS_PROXY"_s,
                            u"CODEX_HOME"_s,
                            u"PATH"_s,
                            u"TMPDIR"_s}));
    QCOMPARE(JsonRead::string(env, "CODEX_HOME"), m_dir->filePath(u"codex-home"_s));
    QCOMPARE(JsonRead::string(env, "https_proxy"), u"http://proxy.test:3128"_s);
    QCOMPARE(JsonRead::string(env, "PATH"), developmentSearchPath());
    QCOMPARE(JsonRead::string(env, "TMPDIR"), m_dir->filePath(u"run/tmp"_s));
    QVERIFY(!JsonRead::stringList(m_fake->calls().value(0), "argv")
                 .contains(u"--ignore-user-config"_s));
}

// The prompt is over four million bytes and the agent reads none of it, so writing it fails
// midway. That must not fail the turn, as the result depends on turn.completed and the exit code.
void TestDevelopmentAgentRunner::agentIgnoringItsInputStillCompletes()
{
    m_fake->setScenario(
        {{"readStdin", false}, {"output", Json::array({out({{"type", "turn.completed"}})})}});
    DevelopmentAgentRun run = baseRun();
    // Far more than a pipe holds, so the write meets a closed pipe.
    run.task = QString(4 * 1024 * 1024, u'x');
    QCOMPARE(runTurn(std::move(run)), QString());
}

void TestDevelopmentAgentRunner::agentStartsThroughItsScriptLine()
{
    m_fake->setScenario({{"output",
                          Json::array({out({{"type", "item.completed"},
                                            {"item", {{"type", "agent_message"}, {"text", "hi"}}}}),
                                       out({{"type", "turn.completed"}})})}});
    DevelopmentAgentRun run = baseRun();
    // "#!/usr/bin/env node" finds Node.js on the development search path.
    run.agent.executable = m_fake->script();
    run.agent.arguments.clear();
    QCOMPARE(runTurn(std::move(run)), QString());
    // The reply proves that the script itself ran under Node.js, beyond the process merely having
    // been started.
    QCOMPARE(m_replies, QStringList{u"hi"_s});
}

// Calls the runner directly because runTurn would reduce the exception to its text. No scenario is
// set, as no agent gets to run.
void TestDevelopmentAgentRunner::missingAgentIsProcessError()
{
    DevelopmentAgentRun run = baseRun();
    run.agent.executable = m_dir->filePath(u"no-such-agent"_s);
    run.agent.arguments.clear();
    const DevelopmentRunCancellation cancellation;
    QVERIFY_THROWS_EXCEPTION(
        DevelopmentProcessException,
        awaitTask(DevelopmentAgentRunner::run(std::move(run), cancellation, AppClock::system())));
}

void TestDevelopmentAgentRunner::cancellingHangingAgentLeavesNoProcess()
{
    m_fake->setScenario(
        {{"tree", true},
         {"hang", true},
         {"output",
          Json::array(
              {out({{"type", "item.started"},
                    {"item",
                     {{"id", "c"}, {"type", "command_execution"}, {"command", "npm test"}}}})})}});
    DevelopmentAgentRun run = baseRun();
    // runTurn isn't used here, so the activities have to be recorded by the test itself; the timer
    // below depends on them.
    run.onActivity = [this](const DevelopmentActivity &activity) {
        m_activities.append(describeActivity(activity));
    };
    DevelopmentRunCancellation cancellation;
    // Cancel once the tree is up and the agent has reported its command.
    QTimer poll;
    // Both conditions are needed: cancelling before the four processes exist would leave some of
    // them untested, and cancelling before the report would leave the activity list empty. The
    // timer keeps firing until the run has ended, so cancel() may be called more than once.
    connect(&poll, &QTimer::timeout, this, [this, &cancellation] {
        if (m_fake->pids().size() >= 4 && !m_activities.isEmpty())
            cancellation.cancel();
    });
    poll.start(20);
    QVERIFY_THROWS_EXCEPTION(
        DevelopmentRunInterrupted,
        awaitTask(DevelopmentAgentRunner::run(std::move(run), cancellation, AppClock::system())));
    const QList<qint64> pids = m_fake->pids();
    QCOMPARE(pids.size(), 4);
    // A killed process can remain visible for a moment, so each one is polled for up to three
    // seconds instead of being checked once.
    for (const qint64 pid : pids)
        QTRY_VERIFY2_WITH_TIMEOUT(
            !isProcessAlive(pid), qPrintable(u"pid %1 alive"_s.arg(pid)), 3000);
    // Cancelling adds no closing activity: the command stays in its running state, and it is up to
    // the receiver to treat it as ended.
    QCOMPARE(m_activities, QStringList{u"0 command npm test |  | R"_s});
}

// The agent exits normally here but leaves children behind, so the runner has to clean up after
// success too. The child that ignores SIGTERM needs a stronger signal, and the daemon, being in
// its own session, isn't reached by a signal to the agent's process group.
void TestDevelopmentAgentRunner::completedTurnLeavesNoProcess()
{
    m_fake->setScenario(
        {{"leave", true}, {"output", Json::array({out({{"type", "turn.completed"}})})}});
    QCOMPARE(runTurn(baseRun()), QString());
    const QList<qint64> pids = m_fake->pids();
    // The agent, its background child and what that started: a sleep, a child deaf to SIGTERM
    // and a daemon in a session of its own.
    QCOMPARE(pids.size(), 5);
    for (const qint64 pid : pids)
        QTRY_VERIFY2_WITH_TIMEOUT(
            !isProcessAlive(pid), qPrintable(u"pid %1 alive"_s.arg(pid)), 5000);
}

// The QCoreApplication made here provides the event dispatcher that the poll timer needs while a
// run is awaited.
QTEST_GUILESS_MAIN(TestDevelopmentAgentRunner)
#include "tst_development_agent_runner.moc"
