/*
 * Runs whole app-server turns of DevelopmentAgentRunner against a fake agent process and checks
 * both ends of the conversation: the lines the runner wrote to the server, and what it reported
 * through its callbacks. A test sets the fake's scenario, then calls runTurn, which blocks until
 * the turn ends and gives back the failure text or an empty string. Meanwhile the callbacks fill
 * the member lists and counters, so these are read after runTurn returns. The runner gets a manual
 * clock, so its time limits pass when a test advances that clock, while QTimer delays run in real
 * time.
 */
#include "core/async_wakeup.h"
#include "core/cancel_token.h"
#include "core/json.h"
#include "fake_agent.h"
#include "features/dev_agent/engine/development_agent_runner.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_prompt.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"
#include "test_processes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kSnapshots = TestPaths::source(KESTRIN_AI_DEVELOPMENT_SNAPSHOTS);

// Gives one comparable line per activity, such as "2 fileAdded a.txt", with " F" at the end if it
// failed. The last three values go in through a single arg call, so a percent sign and digit
// inside a title is not taken for a placeholder.
QString describe(const DevelopmentActivity &activity)
{
    return u"%1 %2 %3%4"_s.arg(activity.order)
        .arg(developmentActivityKindName(activity.kind),
             activity.title,
             activity.failed ? u" F"_s : QString());
}

// Builds one step of the fake's "turn" script: an object whose "notify" key holds the message to
// send.
Json notify(const char *method, Json params)
{
    return Json{{"notify", {{"method", method}, {"params", std::move(params)}}}};
}

// Fills in thread-1 and turn-1, the ids the runner accepts as its own in these tests. Tests about
// foreign ids call notify directly instead.
Json item(const char *method, Json body)
{
    return notify(method,
                  {{"threadId", "thread-1"}, {"turnId", "turn-1"}, {"item", std::move(body)}});
}

// Builds a script step holding a command approval request. Used as it is, it has no "await" key;
// tests that want one take the "request" value out and put "await" beside it.
Json approval(int id, Json extra = Json::object())
{
    Json params{{"threadId", "thread-1"},
                {"turnId", "turn-1"},
                {"command", "npm install"},
                {"cwd", "/w"},
                {"reason", "network"}};
    // Keys in extra replace the defaults or are added to them: {"command", ""} overwrites "npm
    // install", while {"kind", "network"} becomes a sixth key.
    params.update(extra);
    return Json{
        {"request",
         {{"id", id}, {"method", "item/commandExecution/requestApproval"}, {"params", params}}}};
}

} // namespace

class TestCodexAppServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firstLinesAreInitializeAndInitialized();
    void threadAndTurnStartPerAccess_data();
    void threadAndTurnStartPerAccess();
    void turnWithApprovalAndSteering();
    void approvalsDeclinedWithoutAsking_data();
    void approvalsDeclinedWithoutAsking();
    void approvalAfterTurnCompletedIsUnanswered();
    void approvalQuestionWithdrawsAtTurnEnd();
    void foreignThreadAndTurnAreDropped();
    void failedTurnGivesDiagnosticAndError();
    void steeringStagesAttachmentsPerUpdate();
    void elevenSteeringAttachmentsAreRefused();
    void steeringAfterTheEndSendsNothing();
    void unansweredInitializeFailsAfterThirtySeconds();
    void refusedRequestCarriesTheError();
    void serverExitingMidTurnFailsPendingRequests();
    void serverIgnoringClosedInputIsKilledWithChildren();
    void unknownServerRequestIsRefused();

private:
    // Runs one app-server turn on the fake; the failure's English text and details, or "".
    QString runTurn(DevelopmentAccess access = DevelopmentAccess::workspaceWrite,
                    QList<DevelopmentAttachment> attachments = {});
    // Replaces the scenario with one that has just the "appServer" key. A test that needs another
    // top-level key, such as "tree", must call setScenario itself.
    void setServer(const Json &server) const { m_fake->setScenario({{"appServer", server}}); }
    QStringList received() const;
    QList<Json> receivedJson() const;
    std::optional<Json> answerTo(int id) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeAgent> m_fake;
    std::unique_ptr<ManualClock> m_clock;
    // Lines made by describe, in the order the runner reported them.
    QStringList m_activities;
    QStringList m_replies;
    // One "command|directory|reason" entry per question, with "-" for a missing directory or
    // reason.
    QStringList m_approvalsAsked;
    // What approveCommand answers; null waits for the turn's end and then accepts.
    std::optional<bool> m_approve = true;
    // Called from run.onSteer after the counters have changed. It may capture a test's locals by
    // reference, because runTurn returns before they go out of scope. An empty argument means that
    // steering is over.
    std::function<void(std::optional<DevelopmentAgentRun::Steer>)> m_onSteer;
    // Counts the times a steer function was offered; m_steerNones counts the times it was
    // withdrawn with an empty optional.
    int m_steerCalls = 0;
    int m_steerNones = 0;
    // Left empty, the run names no model.
    std::optional<QString> m_model;
};

// A failure here makes Qt Test skip the test functions, so a machine without Node.js gives one
// clear message instead of a failure per test.
void TestCodexAppServer::initTestCase()
{
    if (FakeAgent::node().isEmpty())
        QFAIL("Node.js is needed for the fake agent");
}

// Qt Test calls this before each test function and again before each data row, so everything a
// turn records or a test changes has to be reset here. A new field needs its line here too, or its
// value leaks into the next test.
void TestCodexAppServer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(m_dir->filePath(u"work"_s));
    QDir().mkpath(m_dir->filePath(u"run/tmp"_s));
    m_fake = std::make_unique<FakeAgent>(m_dir->filePath(u"agent"_s));
    m_clock = std::make_unique<ManualClock>();
    m_activities.clear();
    m_replies.clear();
    m_approvalsAsked.clear();
    m_approve = true;
    m_onSteer = nullptr;
    m_steerCalls = 0;
    m_steerNones = 0;
    m_model.reset();
}

// The fake lives in a folder inside m_dir, so it goes before the directory is deleted.
void TestCodexAppServer::cleanup()
{
    m_fake.reset();
    m_clock.reset();
    m_dir.reset();
}

// Turns a DevelopmentException into its text, so tests can compare success and failure in the same
// way: QCOMPARE with QString() means the turn succeeded. Other exception types are not caught. The
// callbacks capture this, and awaitTask keeps the call here until the run is over.
QString TestCodexAppServer::runTurn(DevelopmentAccess access,
                                    QList<DevelopmentAttachment> attachments)
{
    DevelopmentAgentRun run;
    run.agent = m_fake->agent();
    run.agent.appServer = true;
    run.workingDirectory = m_dir->filePath(u"work"_s);
    run.scratchDirectory = m_dir->filePath(u"run/tmp"_s);
    run.task = u"Fix the build"_s;
    run.access = access;
    run.model = m_model;
    run.attachments = std::move(attachments);
    run.application = QProcessEnvironment();
    run.onActivity = [this](const DevelopmentActivity &activity) {
        m_activities.append(describe(activity));
    };
    run.onReply = [this](const QString &reply) {
        m_replies.append(reply);
    };
    // A coroutine that can be suspended while the turn goes on, so it takes its parameters by
    // value; references could dangle after the first co_await. The members are read before that
    // point, and afterwards just turnEnd and wakeup are used.
    run.approveCommand = [this](QString command,
                                std::optional<QString> directory,
                                std::optional<QString> reason,
                                std::shared_ptr<CancelToken> turnEnd) -> QCoro::Task<bool> {
        m_approvalsAsked.append(command + u'|' + directory.value_or(u"-"_s) + u'|' +
                                reason.value_or(u"-"_s));
        if (m_approve)
            co_return *m_approve;
        AsyncWakeup wakeup;
        // The wakeup is also the context object of the connection, so the connection ends with it
        // when the coroutine finishes.
        connect(turnEnd.get(), &CancelToken::cancelled, &wakeup, [&wakeup] { wakeup.wake(); });
        // Testing the token before the first wait covers a turn that has already ended, whose
        // signal would not come again. Testing it after each wake keeps an early wake from ending
        // the wait.
        while (!turnEnd->isCancelled())
            co_await wakeup.wait();
        co_return true;
    };
    run.onSteer = [this](std::optional<DevelopmentAgentRun::Steer> steer) {
        if (steer)
            ++m_steerCalls;
        else
            ++m_steerNones;
        if (m_onSteer)
            m_onSteer(std::move(steer));
    };
    const DevelopmentRunCancellation cancellation;
    try {
        awaitTask(DevelopmentAgentRunner::run(std::move(run), cancellation, *m_clock), 15000);
    } catch (const DevelopmentException &error) {
        return error.toString();
    }
    return {};
}

// Reads the lines the fake logged from its input. A file that can't be opened gives an empty list,
// so tests check the size before they index.
QStringList TestCodexAppServer::received() const
{
    QFile file(m_dir->filePath(u"agent/received.jsonl"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The newline after the last message leaves an empty string at the end of the split.
    lines.removeAll(QString());
    return lines;
}

// A line that is not valid JSON becomes a null value instead of being dropped, so positions still
// match those in received().
QList<Json> TestCodexAppServer::receivedJson() const
{
    QList<Json> messages;
    const QStringList lines = received();
    for (const QString &line : lines)
        messages.append(parseJson(line.toUtf8()).value_or(Json()));
    return messages;
}

// Finds the runner's reply to a server request. Both sides number their own requests, so an id
// alone is ambiguous: a message with a "method" is the runner's own request and is passed over. No
// match gives nullopt, which tests use to prove that nothing was answered.
std::optional<Json> TestCodexAppServer::answerTo(int id) const
{
    const QList<Json> messages = receivedJson();
    for (const Json &message : messages) {
        if (!message.contains("method") && JsonRead::integer(message, "id") == id)
            return message;
    }
    return std::nullopt;
}

// Compares the raw text, so the key order and the absence of spaces count as well. The second line
// has no id because it is a notification and expects no reply.
void TestCodexAppServer::firstLinesAreInitializeAndInitialized()
{
    setServer(Json::object());
    QCOMPARE(runTurn(), QString());
    const QStringList lines = received();
    QVERIFY(lines.size() >= 2);
    QCOMPARE(
        lines[0],
        uR"({"id":0,"method":"initialize","params":{"clientInfo":{"name":"kestrin_desktop","title":"Kestrin Desktop","version":"1.0.0"}}})"_s);
    QCOMPARE(lines[1], uR"({"method":"initialized"})"_s);
    // Even a turn nobody steers offers the steer function once and withdraws it once.
    QCOMPARE(m_steerCalls, 1);
    QCOMPARE(m_steerNones, 1);
}

// The row names are also part of the snapshot file names: "readOnly" reads
// app_server_start_readOnly.jsonl. Renaming a row means renaming its file.
void TestCodexAppServer::threadAndTurnStartPerAccess_data()
{
    QTest::addColumn<DevelopmentAccess>("access");
    QTest::addColumn<bool>("withImage");
    QTest::newRow("workspaceWrite") << DevelopmentAccess::workspaceWrite << false;
    QTest::newRow("readOnly") << DevelopmentAccess::readOnly << false;
    QTest::newRow("fullAccess") << DevelopmentAccess::fullAccess << true;
}

void TestCodexAppServer::threadAndTurnStartPerAccess()
{
    QFETCH(DevelopmentAccess, access);
    QFETCH(bool, withImage);
    setServer(Json::object());
    QList<DevelopmentAttachment> attachments;
    // No file is created at this path; the test looks at how the image is named in the messages.
    if (withImage) {
        attachments << DevelopmentAttachment{.path =
                                                 m_dir->filePath(u"run/attachments/0/shot.png"_s),
                                             .name = u"shot.png"_s,
                                             .kind = DevelopmentAttachmentKind::image};
    }
    // The read-only row also names a model.
    if (access == DevelopmentAccess::readOnly)
        m_model = u"gpt-5"_s;
    QCOMPARE(runTurn(access, attachments), QString());
    const QStringList lines = received();
    QVERIFY(lines.size() >= 4);
    QFile file(kSnapshots + u"/app_server_start_"_s + QString::fromLatin1(QTest::currentDataTag()) +
               u".jsonl"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Built from the same task, access and attachments as the run, so a change in the prompt's
    // wording does not touch the snapshots.
    const QString prompt = DevelopmentPrompt::build(
        {.task = u"Fix the build"_s, .access = access, .attachments = attachments});
    QString expected = QString::fromUtf8(file.readAll());
    const QString promptJson = QString::fromUtf8(toJsonBytes(Json(prompt)));
    // The placeholder is replaced together with its quotes, because promptJson is already a quoted
    // and escaped JSON string.
    expected.replace(u"\"$PROMPT\""_s, promptJson)
        .replace(u"$WORK"_s, m_dir->filePath(u"work"_s))
        .replace(u"$SCRATCH"_s, m_dir->filePath(u"run/tmp"_s))
        .replace(u"$RUN"_s, m_dir->filePath(u"run"_s));
    QCOMPARE(lines[2] + u'\n' + lines[3] + u'\n', expected);
}

// Follows one turn through its stages: a command starts, its approval is asked and accepted, a
// steering message arrives, then the command, a file change and a reply complete.
void TestCodexAppServer::turnWithApprovalAndSteering()
{
    setServer({{"turn",
                Json::array(
                    {item("item/started",
                          {{"id", "c1"}, {"type", "commandExecution"}, {"command", "npm install"}}),
                     Json{{"request", approval(100)["request"]}, {"await", true}},
                     Json{{"waitSteer", 1}},
                     item("item/completed",
                          {{"id", "c1"},
                           {"type", "commandExecution"},
                           {"command", "npm install"},
                           {"aggregatedOutput", "added 3 packages\n"},
                           {"exitCode", 0}}),
                     item("item/completed",
                          {{"id", "f1"},
                           {"type", "fileChange"},
                           {"changes",
                            Json::array({Json{{"path", "a.txt"}, {"kind", {{"type", "add"}}}}})}}),
                     item("item/completed",
                          {{"id", "m1"},
                           {"type", "agentMessage"},
                           {"text", "Installed and steered"}})})}});
    bool steered = false;
    m_onSteer = [this, &steered](std::optional<DevelopmentAgentRun::Steer> steer) {
        if (!steer)
            return;
        // Sends the steering text from the event loop instead of from inside the runner's
        // callback. The function is copied out of the optional, since that parameter is gone by
        // the time the timer fires.
        QTimer::singleShot(0, this, [steer = *steer, &steered] {
            QCoro::Task<bool> sending = steer(u"Also update the lock file"_s, {});
            QCoro::connect(std::move(sending),
                           QCoreApplication::instance(),
                           [&steered](bool taken) { steered = taken; });
        });
    };
    QCOMPARE(runTurn(), QString());
    QVERIFY(steered);
    QCOMPARE(m_replies, QStringList{u"Installed and steered"_s});
    QCOMPARE(m_approvalsAsked, QStringList{u"npm install|/w|network"_s});
    // The start and the completion of c1 both report order 0, so they belong to one entry, and the
    // added file follows at order 2. The agent's message goes to m_replies and not into this list.
    QCOMPARE(m_activities,
             (QStringList{
                 u"0 command npm install"_s, u"0 command npm install"_s, u"2 fileAdded a.txt"_s}));
    const std::optional<Json> answer = answerTo(100);
    QVERIFY(answer);
    QCOMPARE(QString::fromUtf8(toJsonBytes(*answer)),
             uR"({"id":100,"result":{"decision":"accept"}})"_s);
    // Ids rise across steering: initialize 0, thread 1, turn 2, steer 3.
    bool sawSteer = false;
    for (const Json &message : receivedJson()) {
        if (JsonRead::string(message, "method") != u"turn/steer"_s)
            continue;
        sawSteer = true;
        QCOMPARE(JsonRead::integer(message, "id"), 3);
        QCOMPARE(JsonRead::string(message["params"], "expectedTurnId"), u"turn-1"_s);
        QCOMPARE(JsonRead::string(message["params"]["input"][0], "text"),
                 u"Also update the lock file"_s);
    }
    // Without this check the loop above would also pass if no steering message had been sent.
    QVERIFY(sawSteer);
    QCOMPARE(m_steerCalls, 1);
    QCOMPARE(m_steerNones, 1);
}

// Each row has one reason to decline: the access level in the first two, a changed field of an
// otherwise acceptable request in the other three.
void TestCodexAppServer::approvalsDeclinedWithoutAsking_data()
{
    QTest::addColumn<DevelopmentAccess>("access");
    QTest::addColumn<Json>("extra");
    QTest::newRow("read-only") << DevelopmentAccess::readOnly << Json::object();
    QTest::newRow("full access") << DevelopmentAccess::fullAccess << Json::object();
    QTest::newRow("network kind") << DevelopmentAccess::workspaceWrite << Json{{"kind", "network"}};
    QTest::newRow("empty command") << DevelopmentAccess::workspaceWrite << Json{{"command", ""}};
    QTest::newRow("other thread") << DevelopmentAccess::workspaceWrite
                                  << Json{{"threadId", "thread-2"}};
}

// m_approve is still true here, so a question that did reach the callback would be accepted. The
// "decline" must therefore come from the runner itself.
void TestCodexAppServer::approvalsDeclinedWithoutAsking()
{
    QFETCH(DevelopmentAccess, access);
    QFETCH(Json, extra);
    setServer({{"turn",
                Json::array({Json{{"request", approval(7, extra)["request"]}, {"await", true}}})}});
    QCOMPARE(runTurn(access), QString());
    QVERIFY(m_approvalsAsked.isEmpty());
    const std::optional<Json> answer = answerTo(7);
    QVERIFY(answer);
    QCOMPARE(JsonRead::string((*answer)["result"], "decision"), u"decline"_s);
}

// With "complete" set to false, the script sends turn/completed itself and can put an approval
// request after it. That request must be neither put to the user nor answered.
void TestCodexAppServer::approvalAfterTurnCompletedIsUnanswered()
{
    setServer({{"complete", false},
               {"turn",
                Json::array({notify("turn/completed",
                                    {{"threadId", "thread-1"},
                                     {"turn", {{"id", "turn-1"}, {"status", "completed"}}}}),
                             approval(9),
                             Json{{"sleepMs", 300}}})}});
    QCOMPARE(runTurn(), QString());
    QVERIFY(!answerTo(9));
    QVERIFY(m_approvalsAsked.isEmpty());
}

void TestCodexAppServer::approvalQuestionWithdrawsAtTurnEnd()
{
    // Makes the callback hold its answer until the turn ends and then say yes. That late yes must
    // not reach the server.
    m_approve.reset();
    // The request has no "await", and the 300 ms pause leaves time for the question to be asked
    // while the turn is still open.
    setServer({{"turn", Json::array({approval(11), Json{{"sleepMs", 300}}})}});
    QCOMPARE(runTurn(), QString());
    QCOMPARE(m_approvalsAsked.size(), 1);
    QVERIFY(!answerTo(11));
}

// The first three messages must have no effect: a reply from thread-2, a reply from turn-0, and a
// failed end of turn-0, which would otherwise make the run fail. The last one names thread-1 but
// no turn, and still counts as the run's own.
void TestCodexAppServer::foreignThreadAndTurnAreDropped()
{
    setServer(
        {{"turn",
          Json::array({notify("item/completed",
                              {{"threadId", "thread-2"},
                               {"item", {{"type", "agentMessage"}, {"text", "other thread"}}}}),
                       notify("item/completed",
                              {{"threadId", "thread-1"},
                               {"turnId", "turn-0"},
                               {"item", {{"type", "agentMessage"}, {"text", "other turn"}}}}),
                       notify("turn/completed",
                              {{"threadId", "thread-1"},
                               {"turn", {{"id", "turn-0"}, {"status", "failed"}}}}),
                       notify("item/completed",
                              {{"threadId", "thread-1"},
                               {"item", {{"type", "agentMessage"}, {"text", "mine"}}}})})}});
    QCOMPARE(runTurn(), QString());
    QCOMPARE(m_replies, QStringList{u"mine"_s});
    QVERIFY(m_activities.isEmpty());
}

// The returned error is a general sentence; the server's own reason, "quota exceeded", shows up as
// a failed diagnostic activity.
void TestCodexAppServer::failedTurnGivesDiagnosticAndError()
{
    setServer({{"complete", false},
               {"turn",
                Json::array({notify("turn/completed",
                                    {{"threadId", "thread-1"},
                                     {"turn",
                                      {{"id", "turn-1"},
                                       {"status", "failed"},
                                       {"error", {{"message", "quota exceeded"}}}}}})})}});
    QCOMPARE(runTurn(), u"Codex did not complete the task. See the run log for details."_s);
    QCOMPARE(m_activities, QStringList{u"0 diagnostic {message: quota exceeded} F"_s});
}

// Sends the same image with two updates and expects a separate copy for each, so the second can't
// overwrite a file that the first message still points to.
void TestCodexAppServer::steeringStagesAttachmentsPerUpdate()
{
    setServer({{"turn", Json::array({Json{{"waitSteer", 2}}})}});
    QFile image(m_dir->filePath(u"shot.png"_s));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write("png");
    image.close();
    const QList<DevelopmentAttachment> attached{DevelopmentAttachment{
        .path = image.fileName(), .name = u"shot.png"_s, .kind = DevelopmentAttachmentKind::image}};
    QList<bool> taken;
    m_onSteer = [&taken, &attached](std::optional<DevelopmentAgentRun::Steer> steer) {
        if (!steer)
            return;
        // The second update is sent without waiting for the answer to the first, so two can be
        // under way at once.
        for (const QString &text : {u"first"_s, u"second"_s}) {
            QCoro::Task<bool> sending = (*steer)(text, attached);
            QCoro::connect(std::move(sending), QCoreApplication::instance(), [&taken](bool result) {
                taken.append(result);
            });
        }
    };
    QCOMPARE(runTurn(), QString());
    QCOMPARE(taken, (QList<bool>{true, true}));
    QStringList images;
    QStringList texts;
    for (const Json &message : receivedJson()) {
        if (JsonRead::string(message, "method") != u"turn/steer"_s)
            continue;
        const Json &input = message["params"]["input"];
        texts.append(JsonRead::string(input[0], "text"));
        QCOMPARE(JsonRead::string(input[1], "type"), u"localImage"_s);
        images.append(JsonRead::string(input[1], "path"));
    }
    const QString scratch = m_dir->filePath(u"run/tmp"_s);
    // The number after "update-" counts the steering messages, and the one after "attachments" is
    // the position in that message's list. Both messages have one image, hence update-0 and
    // update-1 with position 0 in each.
    QCOMPARE(images,
             (QStringList{scratch + u"/update-0/attachments/0/shot.png"_s,
                          scratch + u"/update-1/attachments/0/shot.png"_s}));
    // The staged copy is still there after the run has ended.
    QVERIFY(QFile::exists(images.first()));
    QCOMPARE(texts.size(), 2);
    // The text opens with a list of the attachments, and the user's own words come last, after a
    // blank line.
    QVERIFY(texts[0].startsWith(
        u"User-selected reference attachments (names and paths are JSON strings):\n"_s));
    QVERIFY(texts[0].endsWith(u"keep them out of project changes.\n\nfirst"_s));
}

void TestCodexAppServer::elevenSteeringAttachmentsAreRefused()
{
    // Keeps the turn open for a while, so the refusal is not simply the result of a turn that has
    // ended.
    setServer({{"turn", Json::array({Json{{"sleepMs", 400}}})}});
    // Stays empty if the send never finishes, which a plain bool could not tell from a refusal.
    std::optional<bool> taken;
    m_onSteer = [this, &taken](std::optional<DevelopmentAgentRun::Steer> steer) {
        if (!steer)
            return;
        QList<DevelopmentAttachment> eleven;
        // The entries name the existing work folder, so a missing path can't be the reason for the
        // refusal.
        for (int i = 0; i < 11; ++i) {
            eleven << DevelopmentAttachment{.path = m_dir->filePath(u"work"_s),
                                            .name = u"work"_s,
                                            .kind = DevelopmentAttachmentKind::folder};
        }
        QCoro::Task<bool> sending = (*steer)(u"more"_s, eleven);
        QCoro::connect(std::move(sending), QCoreApplication::instance(), [&taken](bool result) {
            taken = result;
        });
    };
    QCOMPARE(runTurn(), QString());
    QCOMPARE(taken, std::optional<bool>(false));
    for (const Json &message : receivedJson())
        QVERIFY(JsonRead::string(message, "method") != u"turn/steer"_s);
}

// Keeps the steer function beyond the run and calls it then. It must still be callable, answer
// false and write nothing.
void TestCodexAppServer::steeringAfterTheEndSendsNothing()
{
    setServer(Json::object());
    std::optional<DevelopmentAgentRun::Steer> kept;
    m_onSteer = [&kept](std::optional<DevelopmentAgentRun::Steer> steer) {
        if (steer)
            kept = std::move(steer);
    };
    QCOMPARE(runTurn(), QString());
    QVERIFY(kept);
    QCOMPARE(awaitTask((*kept)(u"late"_s, {})), false);
    for (const Json &message : receivedJson())
        QVERIFY(JsonRead::string(message, "method") != u"turn/steer"_s);
}

void TestCodexAppServer::unansweredInitializeFailsAfterThirtySeconds()
{
    setServer({{"initialize", "silent"}});
    bool limitStarted = false;
    // The hook waits for the runner to start its 30 s timer, because advancing the clock earlier
    // would not count towards it. The flag keeps a second timer of the same length from scheduling
    // the steps again.
    m_clock->setTimerStartedHook([this, &limitStarted](std::chrono::milliseconds delay) {
        if (delay != 30s || limitStarted)
            return;
        limitStarted = true;
        QTimer::singleShot(200, this, [this] {
            // Goes to 1 ms short of the limit, lets the event loop run for 200 ms, then adds the
            // last one: 29999 + 1 = 30000 ms.
            m_clock->advance(29999ms);
            QTimer::singleShot(200, this, [this] { m_clock->advance(1ms); });
        });
    });
    QCOMPARE(runTurn(), u"The Codex app-server stopped responding."_s);
    QVERIFY(limitStarted);
    // The handshake never finished, so no steer function was offered, yet the withdrawal is still
    // reported once.
    QCOMPARE(m_steerCalls, 0);
    QCOMPARE(m_steerNones, 1);
}

// Here the server's error object follows the general sentence on a second line of the returned
// text.
void TestCodexAppServer::refusedRequestCarriesTheError()
{
    setServer({{"initialize", "error"}});
    QCOMPARE(runTurn(),
             u"Codex could not accept the request.\n{code: -32000, message: not today}"_s);
}

// The server exits after one steering message has arrived. The waiting send must finish with false
// instead of hanging, and the run must fail.
void TestCodexAppServer::serverExitingMidTurnFailsPendingRequests()
{
    setServer(
        {{"steer", nullptr}, {"turn", Json::array({Json{{"waitSteer", 1}}, Json{{"exit", 3}}})}});
    std::optional<bool> taken;
    std::optional<DevelopmentAgentRun::Steer> kept;
    m_onSteer = [this, &taken, &kept](std::optional<DevelopmentAgentRun::Steer> steer) {
        if (!steer)
            return;
        // Copied and not moved, because the function is called right below and again after the
        // run.
        kept = steer;
        QCoro::Task<bool> sending = (*steer)(u"more"_s, {});
        QCoro::connect(std::move(sending), QCoreApplication::instance(), [&taken](bool result) {
            taken = result;
        });
    };
    QCOMPARE(runTurn(), u"Codex did not complete the task. See the run log for details."_s);
    QCOMPARE(taken, std::optional<bool>(false));
    // Writing to a server that has gone ends nothing.
    QCOMPARE(awaitTask((*kept)(u"after"_s, {})), false);
}

// The turn itself succeeds, so the run must report no error even though the server does not stop
// when its input closes. Its whole process tree has to be gone afterwards.
void TestCodexAppServer::serverIgnoringClosedInputIsKilledWithChildren()
{
    m_fake->setScenario({{"tree", true}, {"appServer", {{"ignoreStdinClose", true}}}});
    // Moves the clock past the 2 s wait 300 ms after the runner starts it, so the test needs no
    // real two seconds.
    m_clock->setTimerStartedHook([this](std::chrono::milliseconds delay) {
        if (delay == 2s)
            QTimer::singleShot(300, this, [this] { m_clock->advance(2s); });
    });
    QCOMPARE(runTurn(), QString());
    const QList<qint64> pids = m_fake->pids();
    QCOMPARE(pids.size(), 4);
    // Processes vanish some time after they are killed, so each pid is polled for up to 3 s of
    // real time.
    for (const qint64 pid : pids)
        QTRY_VERIFY2_WITH_TIMEOUT(
            !isProcessAlive(pid), qPrintable(u"pid %1 alive"_s.arg(pid)), 3000);
}

// A request with an unsupported method gets JSON-RPC's "method not found" code, -32601, so the
// server isn't left waiting. The script then sends a result for id 99, which the runner never
// asked for, and the turn must still succeed.
void TestCodexAppServer::unknownServerRequestIsRefused()
{
    setServer(
        {{"turn",
          Json::array({Json{{"request",
                             {{"id", 5}, {"method", "item/tool/call"}, {"params", Json::object()}}},
                            {"await", true}},
                       Json{{"notify", {{"id", 99}, {"result", Json::object()}}}}})}});
    QCOMPARE(runTurn(), QString());
    const std::optional<Json> answer = answerTo(5);
    QVERIFY(answer);
    QCOMPARE(QString::fromUtf8(toJsonBytes(*answer)),
             uR"({"id":5,"error":{"code":-32601,"message":"Unsupported client request"}})"_s);
}

// Creates a QCoreApplication without a GUI, which gives the timers and coroutine callbacks an
// event loop.
QTEST_GUILESS_MAIN(TestCodexAppServer)
#include "tst_codex_app_server.moc"
