/*
 * Drives whole agent turns through the page state, from a typed task to the proposed change and
 * the stored chat history. For each test, init builds a project folder, a fake agent and a
 * signed-in session. The test then gives the agent its scenario, and makeState waits for the model
 * catalogue and opens the project. After that the test fills the chat's input, calls run and polls
 * the turn. One test lets the turn finish; the other ends it midway and checks what is left of its
 * processes and history.
 */
#include "core/json.h"
#include "core/preferences.h"
#include "fake_agent.h"
#include "features/dev_agent/engine/development_file_change.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_history_store.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/runtime/development_preparation.h"
#include "support/await_task.h"
#include "support/session_fixture.h"
#include "test_processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Wraps one agent event in the shape the scenario's "output" list uses.
Json out(const Json &event)
{
    return Json{{"out", event}};
}

// A file that can't be opened reads as empty bytes, so a poll can simply try again until the
// history has been written.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The page's turns against the real engine: git snapshots and the fake agent.
class TestAiDevelopmentPageRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void turnRunsToItsReview();
    void endingWhileTheAgentHangs_data();
    void endingWhileTheAgentHangs();

private:
    std::unique_ptr<AiDevelopmentPageState> makeState();
    QString historyFile(const AiDevelopmentPageState &state) const;

    // Lives for the whole run because XDG_DATA_HOME points into it, while m_dir is remade for each
    // test.
    QTemporaryDir m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeAgent> m_fake;
    std::unique_ptr<SessionFixture> m_session;
    QString m_project;
};

// A failure here makes Qt Test skip the test functions. The variable is set before the first page
// state exists.
void TestAiDevelopmentPageRuns::initTestCase()
{
    if (FakeAgent::node().isEmpty())
        QFAIL("Node.js is needed for the fake agent");
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
}

void TestAiDevelopmentPageRuns::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_project = QFileInfo(m_dir->filePath(u"project"_s)).absoluteFilePath();
    QDir().mkpath(m_project);
    // A file that is there before the turn shows that the proposal lists changes, not the
    // project's whole content.
    QFile readme(m_project + u"/README.md"_s);
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.write("# Demo\n");
    readme.close();
    m_fake = std::make_unique<FakeAgent>(m_dir->filePath(u"agent"_s));
    m_session = std::make_unique<SessionFixture>();
    m_session->signIn();
}

// Page states are locals of the tests, so they are gone before the session they refer to. The
// folder goes last because the agent lives in it.
void TestAiDevelopmentPageRuns::cleanup()
{
    m_session.reset();
    m_fake.reset();
    m_dir.reset();
}

std::unique_ptr<AiDevelopmentPageState> TestAiDevelopmentPageRuns::makeState()
{
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, AppClock::system());
    // The lambda outlives this function, so it holds the agent itself and no reference to a local.
    FakeAgent *fake = m_fake.get();
    state->setPrepare([fake](DevelopmentPreparation) -> QCoro::Task<DevelopmentAgent> {
        DevelopmentAgent agent = fake->agent();
        agent.models = {{u"fake-model"_s, u"Fake model"_s}};
        co_return agent;
    });
    // The first catalogue load has to be over before a test starts a run.
    QTest::qWaitFor([&state] { return state->modelsOrg().has_value(); }, 10000);
    awaitTask(state->perform([&state, this]() { return state->openProject(m_project); }));
    return state;
}

// Needs an open project, since project() is dereferenced.
QString TestAiDevelopmentPageRuns::historyFile(const AiDevelopmentPageState &state) const
{
    return DevelopmentHistoryStore::directoryFor(developmentDataRoot(), state.recentKey()) + u'/' +
           DevelopmentHistoryStore::fileNameFor(state.project()->path());
}

void TestAiDevelopmentPageRuns::turnRunsToItsReview()
{
    m_fake->setScenario(
        {{"files",
          Json::array({Json{{"op", "add"}, {"path", "hello.txt"}, {"content", "hello\n"}}})},
         {"output",
          Json::array({out({{"type", "item.completed"},
                            {"item",
                             {{"id", "c1"},
                              {"type", "command_execution"},
                              {"command", "ls"},
                              {"aggregated_output", "README.md\n"},
                              {"exit_code", 0}}}}),
                       out({{"type", "item.completed"},
                            {"item", {{"type", "agent_message"}, {"text", "Added hello.txt"}}}}),
                       out({{"type", "turn.completed"}})})}});
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    chat->input = u"Add a greeting"_s;
    state->run();
    // Real processes run here, hence the long limit. The cancellation is polled separately,
    // because done alone doesn't show that it has been cleared.
    QTRY_VERIFY_WITH_TIMEOUT(chat->turns.size() == 1 && chat->turns.first()->done, 30000);
    QTRY_VERIFY(!chat->cancellation);
    const DevelopmentTurn &turn = *chat->turns.first();
    QVERIFY2(!chat->error, qPrintable(chat->error.value_or(QString())));
    QCOMPARE(turn.reply, u"Added hello.txt"_s);
    QCOMPARE(turn.gatewayModel, std::optional<QString>(u"Fake model"_s));
    QVERIFY(!turn.activities().isEmpty());
    QVERIFY(chat->review);
    QCOMPARE(chat->review->changes().size(), 1);
    QCOMPARE(chat->review->changes().first().path, u"hello.txt"_s);
    // The user's folder is untouched until the proposal is applied.
    QVERIFY(!QFileInfo::exists(m_project + u"/hello.txt"_s));

    // The save runs on its own, so the file is read only after it has ended.
    awaitTask(state->saving().result());
    const std::optional<Json> written = parseJson(readAll(historyFile(*state)));
    QVERIFY(written);
    // The document holds chats as lists of turns: this is the first turn of the first chat.
    const Json &stored = (*written)["chats"][0][0];
    QVERIFY(stored["task"] == Json("Add a greeting"));
    QVERIFY(stored["reply"] == Json("Added hello.txt"));
    QVERIFY(stored["finished"] == Json(true));
    QVERIFY(stored["gatewayModel"] == Json("Fake model"));
    awaitTask(chat->review->discard());
}

void TestAiDevelopmentPageRuns::endingWhileTheAgentHangs_data()
{
    QTest::addColumn<bool>("signOut");
    QTest::newRow("sign-out") << true;
    QTest::newRow("page closes") << false;
}

void TestAiDevelopmentPageRuns::endingWhileTheAgentHangs()
{
    QFETCH(bool, signOut);
    // The command is started but never completed, so the turn is still open when the test ends it.
    m_fake->setScenario(
        {{"tree", true},
         {"hang", true},
         {"output",
          Json::array(
              {out({{"type", "item.started"},
                    {"item",
                     {{"id", "c"}, {"type", "command_execution"}, {"command", "npm test"}}}})})}});
    std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const QString file = historyFile(*state);
    // Shared ownership keeps the chat and its turns readable after the row "page closes" has
    // destroyed the state.
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    chat->input = u"Run the tests"_s;
    state->run();
    // Both waits are needed: the turn must have live processes and a recorded activity before it
    // is cut off.
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->pids().size() >= 4, 30000);
    QTRY_VERIFY(!chat->turns.first()->activities().isEmpty());

    if (signOut)
        awaitTask(m_session->controller->signOut());
    else
        state.reset();
    QTRY_VERIFY_WITH_TIMEOUT(chat->turns.first()->done, 10000);
    QVERIFY(chat->turns.first()->interrupted);
    QTRY_VERIFY(!chat->cancellation);
    for (const qint64 pid : m_fake->pids())
        QTRY_VERIFY2_WITH_TIMEOUT(
            !isProcessAlive(pid), qPrintable(u"pid %1 alive"_s.arg(pid)), 5000);
    // Written to the first user's file, named when the page opened.
    QTRY_VERIFY([&file] {
        // The write may land after the turn is done, so the file is read again on each try.
        const std::optional<Json> written = parseJson(readAll(file));
        return written && (*written)["chats"][0][0]["finished"] == Json(false) &&
               (*written)["chats"][0][0]["task"] == Json("Run the tests");
    }());
}

QTEST_MAIN(TestAiDevelopmentPageRuns)
#include "tst_ai_development_page_runs.moc"
