/*
 * Drives an AiDevelopmentPageState through proposing, applying and discarding changes, picking
 * folders, selecting chats and removing projects, then checks both the page's state and the files
 * on disk. Before each test init() builds a project folder, a fake agent and a signed-in session;
 * makeState() joins them into a page and propose() runs one turn to get a review. Turns started by
 * the page go through runOrHold(), which runs them for real or parks them while m_holds is above
 * zero. Tests install their confirm and picker callbacks before the action that needs them, and
 * poll for results because the actions are asynchronous.
 */
#include "core/cancel_token.h"
#include "core/json.h"
#include "core/preferences.h"
#include "development_page_fixture.h"
#include "fake_agent.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_history_store.h"
#include "features/dev_agent/page/development_plugins_dialog_state.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/runtime/development_preparation.h"
#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using namespace DevelopmentPageFixture;

// A file that can't be opened yields a marker text instead of an empty array, so a failed
// comparison tells a missing file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first, so a caller can name a path in a folder that doesn't exist
// yet, and truncates, so a second write replaces the content. It returns void because QVERIFY
// leaves with a bare return on failure.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Builds one entry of the "files" list in the fake agent's scenario. The content is the whole text
// of the file, which is what the tests compare after an apply.
Json addFile(const char *path, const char *content)
{
    return Json{{"op", "add"}, {"path", path}, {"content", content}};
}

// A turn that holds until the test releases it; notes whether a file existed when it began.
struct HeldRun
{
    // Cancelling this token is how a test lets the parked turn finish. Both the test, through
    // m_held, and the suspended coroutine share the record that owns it.
    std::shared_ptr<CancelToken> release = CancelToken::create();
    bool started = false;
    bool ended = false;
    // Sampled once before the wait, so it tells whether hello.txt had been written by the time
    // this turn got to run.
    bool fileAtStart = false;
};

} // namespace

// The review panel's apply and discard and the project sidebar's operations, against real git
// snapshots and the fake agent.
class TestAiDevelopmentReview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void projectName_data();
    void projectName();
    void applyAsksThenChangesTheProject();
    void declinedApplyLeavesTheReview();
    void discardAsksNothing();
    void applyAfterAnEditFailsAndKeepsTheReview();
    void accountChangeBeforeTheApplyAppliesNothing();
    void applyWaitsForAnotherChatsTurn();
    void pickerLabels_data();
    void pickerLabels();
    void cancelledPickOpensNothing();
    void newChatWithNothingOpenPicksAFolder();
    void sevenChatsWithTheOldestActive();
    void fiveChatsListAll();
    void projectWithoutChatsOnlyBecomesCurrent();
    void tappingTheCurrentProjectCollapsesIt();
    void removingTheCurrentProject();
    void sidebarPathsAndNoRecentProjects();
    void codexPickLastsForThePage();
    void pluginsOpenWithTheSelectedTool_data();
    void pluginsOpenWithTheSelectedTool();

private:
    // With open set to false the page is returned with its models loaded but no project, for tests
    // that go through the folder picker.
    std::unique_ptr<AiDevelopmentPageState> makeState(bool open = true);
    std::shared_ptr<DevelopmentReview> propose(AiDevelopmentPageState &state, const Json &files);
    // Static, with the test passed in explicitly. The other arguments are taken by value, so they
    // live in the coroutine's frame and outlast the call while the turn is suspended.
    static QCoro::Task<std::shared_ptr<DevelopmentReview>>
    runOrHold(TestAiDevelopmentReview *test,
              LocalDevelopmentProject project,
              LocalDevelopmentProject::Turn turn,
              std::shared_ptr<DevelopmentRunCancellation> cancellation);

    // Shared by all tests, because its path is put in the environment once. For that reason
    // cleanup() empties and recreates the folder instead of replacing the object.
    QTemporaryDir m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeAgent> m_fake;
    std::unique_ptr<SessionFixture> m_session;
    QString m_project;
    QList<std::shared_ptr<HeldRun>> m_held;
    // How many of the next turns to park. Each parked turn takes one off, and at zero turns run
    // for real: with 2, the first two are held and the third runs.
    int m_holds = 0;
    // Read each time an agent is prepared, so a test must fill it before makeState() for the
    // page's first model load to see it.
    QSet<QString> m_claudeModels;
    // Grows with every preparation, including those made while the page is starting, so a test
    // clears it just before the part it wants to observe.
    QStringList m_preparedDirectories;
};

void TestAiDevelopmentReview::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so they don't each run into a timeout
    // without an agent.
    if (FakeAgent::node().isEmpty())
        QFAIL("Node.js is needed for the fake agent");
    // Qt on Linux takes the user's data location from this variable. It is set before any page
    // exists, so lookups made later already see the temporary folder.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
}

void TestAiDevelopmentReview::init()
{
    // Comes first because the project path and the fake agent's folder below are both derived from
    // it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_project = QFileInfo(m_dir->filePath(u"project"_s)).absoluteFilePath();
    // Also creates the project folder itself, since writeFile() makes the missing parents. The
    // file later serves as proof that removing a project's record leaves its contents alone.
    writeFile(m_project + u"/README.md"_s, "# Demo\n");
    m_fake = std::make_unique<FakeAgent>(m_dir->filePath(u"agent"_s));
    m_session = signedInSession();
    m_held.clear();
    // A test that stops early may leave holds unused; without the reset the next test's proposal
    // would be parked and never give a review.
    m_holds = 0;
    m_claudeModels.clear();
    m_preparedDirectories.clear();
}

void TestAiDevelopmentReview::cleanup()
{
    // Each test's page is a local variable and is gone by now. The session and agent go next, and
    // the folder last, because the agent was set up inside it.
    m_session.reset();
    m_fake.reset();
    m_dir.reset();
    QDir(m_data.path()).removeRecursively();
    QDir().mkpath(m_data.path());
}

// Stands in for the page's way of running a turn. With no holds left it passes the turn to the
// project and returns its review. Otherwise it uses up one hold, publishes a HeldRun in m_held and
// waits for its release; a released turn returns a null review, meaning it proposed nothing.
QCoro::Task<std::shared_ptr<DevelopmentReview>>
TestAiDevelopmentReview::runOrHold(TestAiDevelopmentReview *test,
                                   LocalDevelopmentProject project,
                                   LocalDevelopmentProject::Turn turn,
                                   std::shared_ptr<DevelopmentRunCancellation> cancellation)
{
    if (test->m_holds == 0) {
        QCoro::Task<std::shared_ptr<DevelopmentReview>> running =
            project.run(std::move(turn), *cancellation, AppClock::system());
        std::shared_ptr<DevelopmentReview> review = co_await std::move(running);
        co_return review;
    }
    --test->m_holds;
    auto held = std::make_shared<HeldRun>();
    held->started = true;
    // Has to be read before the wait: afterwards the file could have appeared while the turn was
    // parked, and the order of events would be lost.
    held->fileAtStart = QFileInfo::exists(test->m_project + u"/hello.txt"_s);
    test->m_held.append(held);
    // Cancelling the run ends the wait as well, so a parked turn doesn't sit until the test
    // releases it. The lambda keeps its own reference to the record, which must still exist when
    // the signal arrives.
    QObject::connect(cancellation->token().get(),
                     &CancelToken::cancelled,
                     held->release.get(),
                     [held] { held->release->cancel(); });
    // The hour is only an upper bound, far beyond the timeouts used here; in practice the release
    // token ends the wait.
    QCoro::Task<> waiting = AppClock::system().wait(1h, held->release);
    co_await std::move(waiting);
    held->ended = true;
    // Asked after the wait because either the test's release or a cancellation of the run may have
    // ended it. Only the plain release is meant to reach the return below.
    cancellation->check();
    co_return std::shared_ptr<DevelopmentReview>();
}

// Installs the agent and run hooks before the event loop gets to turn, then waits for the models
// and only then opens the project, so callers get a page that is ready to use.
std::unique_ptr<AiDevelopmentPageState> TestAiDevelopmentReview::makeState(bool open)
{
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, AppClock::system());
    // The lambdas keep plain pointers, which is fine as long as the page dies before the fixture:
    // it is a local of the test, while the agent is reset in cleanup().
    FakeAgent *fake = m_fake.get();
    TestAiDevelopmentReview *test = this;
    state->setPrepare(
        [fake, test](DevelopmentPreparation preparation) -> QCoro::Task<DevelopmentAgent> {
            test->m_preparedDirectories.append(preparation.workDirectory);
            DevelopmentAgent agent = fake->agent();
            // Both models are offered in every test. Whether "claude-x" counts as a Claude model
            // is decided separately by the set on the next line.
            agent.models = {{u"fake-model"_s, u"Fake model"_s}, {u"claude-x"_s, u"Claude X"_s}};
            agent.claudeModels = test->m_claudeModels;
            co_return agent;
        });
    state->setRunProject([test](LocalDevelopmentProject project,
                                LocalDevelopmentProject::Turn turn,
                                std::shared_ptr<DevelopmentRunCancellation> cancellation) {
        return runOrHold(test, std::move(project), std::move(turn), std::move(cancellation));
    });
    // Tests select models or start turns right after this call, so the model list has to be there
    // first.
    QTest::qWaitFor([&state] { return state->modelsOrg().has_value(); }, 10000);
    if (open)
        awaitTask(state->perform([&state, this]() { return state->openProject(m_project); }));
    return state;
}

// Runs one real turn in the current chat and returns the review it leaves. The scenario is set
// before run() because the agent acts on it during the turn. If the wait times out the result may
// be null, and the failure is already recorded.
std::shared_ptr<DevelopmentReview> TestAiDevelopmentReview::propose(AiDevelopmentPageState &state,
                                                                    const Json &files)
{
    m_fake->setScenario(
        {{"files", files}, {"output", Json::array({Json{{"out", {{"type", "turn.completed"}}}}})}});
    const std::shared_ptr<ProjectWorkspace> chat = state.workspace();
    chat->input = u"Change things"_s;
    state.run();
    // The QTRY macros leave with a bare return on failure, which doesn't compile in a function
    // returning a value, so the wait sits in a void lambda that is called at once.
    [&chat] {
        // Waits for both conditions: the review has arrived and the turn's cancellation is gone,
        // so the chat is no longer running when the caller acts on it.
        QTRY_VERIFY_WITH_TIMEOUT(chat->review && !chat->cancellation, 30000);
    }();
    return chat->review;
}

// The name is the last non-empty segment of the path, so "/home//ada//shop//" gives "shop" however
// many slashes surround it.
void TestAiDevelopmentReview::projectName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"/home/ada/shop"_s << u"shop"_s;
    QTest::newRow("trailing slash") << u"/home/ada/shop/"_s << u"shop"_s;
    QTest::newRow("doubled slashes") << u"/home//ada//shop//"_s << u"shop"_s;
    // The root has no segment to take a name from, so the slash itself is shown.
    QTest::newRow("root") << u"/"_s << u"/"_s;
    QTest::newRow("relative") << u"shop"_s << u"shop"_s;
}

void TestAiDevelopmentReview::projectName()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(AiDevelopmentPageState::projectName(path), name);
}

void TestAiDevelopmentReview::applyAsksThenChangesTheProject()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<DevelopmentReview> review =
        propose(*state, Json::array({addFile("hello.txt", "hello\n")}));
    // Stops here if the turn gave no review, before the checks further down dereference it.
    QVERIFY(review);
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    // Opened by hand so that the later check shows the apply closing it, not merely its initial
    // value.
    chat->diffExpanded = true;
    QStringList asked;
    state->setConfirmApply([&asked](QString name) -> QCoro::Task<bool> {
        asked.append(name);
        co_return true;
    });
    QVERIFY(state->canActOnReview(chat));
    state->confirmApply();
    QTRY_VERIFY(!chat->review && !chat->busy);
    // Compares the whole list, which checks two things: the question came exactly once, and it
    // carried the folder's name, not its full path.
    QCOMPARE(asked, QStringList{u"project"_s});
    QCOMPARE(readAll(m_project + u"/hello.txt"_s), QByteArray("hello\n"));
    QCOMPARE(chat->notice, std::optional<QString>(u"Changes applied to the project."_s));
    QVERIFY(!chat->error);
    QVERIFY(!chat->diffExpanded);
    // The review leaves the chat before its snapshot folder is necessarily gone, so the clean-up
    // is polled for separately.
    QTRY_VERIFY(review->isDiscarded());
    QTRY_VERIFY(!QFileInfo::exists(review->directory()));
}

void TestAiDevelopmentReview::declinedApplyLeavesTheReview()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<DevelopmentReview> review =
        propose(*state, Json::array({addFile("hello.txt", "hello\n")}));
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    int asked = 0;
    state->setConfirmApply([&asked](QString) -> QCoro::Task<bool> {
        ++asked;
        co_return false;
    });
    state->confirmApply();
    QTRY_COMPARE(asked, 1);
    // Nothing is expected to change, so there is no condition to poll for; the pause gives an
    // unwanted apply time to show itself.
    QTest::qWait(50);
    QCOMPARE(chat->review, review);
    QVERIFY(!chat->busy && !chat->notice && !chat->error);
    QVERIFY(!QFileInfo::exists(m_project + u"/hello.txt"_s));
    QVERIFY(QFileInfo::exists(review->directory()));
    // A declined review still owns its folder on disk, so the test discards it and waits for that
    // to finish.
    awaitTask(review->discard());
}

void TestAiDevelopmentReview::discardAsksNothing()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<DevelopmentReview> review =
        propose(*state, Json::array({addFile("hello.txt", "hello\n")}));
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    int asked = 0;
    // Would accept if it were asked, so the zero count further down can only mean that discarding
    // doesn't go through the confirmation.
    state->setConfirmApply([&asked](QString) -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    });
    state->discardReview(review);
    QTRY_VERIFY(!chat->review && !chat->busy);
    QTRY_VERIFY(!QFileInfo::exists(review->directory()));
    QCOMPARE(asked, 0);
    QVERIFY(!chat->notice && !chat->error);
    QVERIFY(!QFileInfo::exists(m_project + u"/hello.txt"_s));
}

void TestAiDevelopmentReview::applyAfterAnEditFailsAndKeepsTheReview()
{
    // Written before the turn so that the agent's snapshot holds "one\n" as the base of the
    // proposed change.
    writeFile(m_project + u"/notes.txt"_s, "one\n");
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<DevelopmentReview> review = propose(
        *state,
        Json::array({Json{{"op", "add"}, {"path", "notes.txt"}, {"content", "one\ntwo\n"}}}));
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    // The edit must fall between the proposal and the apply. The review was made against "one\n",
    // the disk now holds other text, and the apply has to refuse instead of overwriting it.
    writeFile(m_project + u"/notes.txt"_s, "edited by hand\n");
    state->setConfirmApply([](QString) -> QCoro::Task<bool> { co_return true; });
    state->confirmApply();
    QTRY_VERIFY_WITH_TIMEOUT(chat->error.has_value(), 20000);
    QTRY_VERIFY(!chat->busy);
    QVERIFY2(chat->error->contains(u"no longer matches"_s), qPrintable(*chat->error));
    // A failed apply costs the user nothing: the same review stays in the chat and can still be
    // acted on, and the hand-made edit survives.
    QCOMPARE(chat->review, review);
    QVERIFY(!chat->notice);
    QVERIFY(state->canActOnReview(chat));
    QCOMPARE(readAll(m_project + u"/notes.txt"_s), QByteArray("edited by hand\n"));
    awaitTask(review->discard());
}

void TestAiDevelopmentReview::accountChangeBeforeTheApplyAppliesNothing()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<DevelopmentReview> review =
        propose(*state, Json::array({addFile("hello.txt", "hello\n")}));
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    AuthSessionController *controller = m_session->controller.get();
    // Signs out while the question is open and then answers yes. The account therefore changes
    // after the apply was requested but before the answer is used, the moment at which the page
    // has to check it again.
    state->setConfirmApply([controller](QString) -> QCoro::Task<bool> {
        QCoro::Task<> leaving = controller->signOut();
        co_await std::move(leaving);
        co_return true;
    });
    state->confirmApply();
    QTRY_VERIFY(!state->sameAccount());
    QTest::qWait(100);
    QVERIFY(!chat->busy);
    QCOMPARE(chat->review, review);
    // The apply is dropped silently: the review stays, and neither an error nor a notice is set
    // for an account that has left.
    QVERIFY(!chat->error && !chat->notice);
    QVERIFY(!QFileInfo::exists(m_project + u"/hello.txt"_s));
    awaitTask(review->discard());
}

// Checks the order in one project: a running turn, then an apply asked for meanwhile, then a turn
// queued after it. The holds are set after propose(), whose own turn must run for real; of the
// two, one parks the long turn and the other the queued one.
void TestAiDevelopmentReview::applyWaitsForAnotherChatsTurn()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<DevelopmentReview> review =
        propose(*state, Json::array({addFile("hello.txt", "hello\n")}));
    const std::shared_ptr<ProjectChats> chats = state->project();
    const std::shared_ptr<ProjectWorkspace> reviewed = state->workspace();

    // Another chat of the project runs a turn that holds.
    m_holds = 2;
    state->selectChat(chats, chats->draft());
    const std::shared_ptr<ProjectWorkspace> other = state->workspace();
    other->input = u"Run long"_s;
    state->run();
    // Once the record appears the turn is known to be running, so the apply below is sure to meet
    // it.
    QTRY_COMPARE(m_held.size(), 1);
    QVERIFY(other->cancellation);

    state->selectChat(chats, reviewed);
    state->setConfirmApply([](QString) -> QCoro::Task<bool> { co_return true; });
    QVERIFY(state->canActOnReview(reviewed));
    state->confirmApply();
    // The reviewed chat is already busy while its apply is only waiting. The checks after the
    // pause show that nothing has been written yet.
    QTRY_VERIFY(reviewed->busy);
    QVERIFY(chats->hasActiveOperations());
    QTest::qWait(100);
    QCOMPARE(reviewed->review, review);
    QVERIFY(!QFileInfo::exists(m_project + u"/hello.txt"_s));

    // The other chat's next turn is queued behind the running one.
    state->selectChat(chats, other);
    other->input = u"Next"_s;
    state->run();
    // The emptied input shows that the page accepted the second turn, although it hasn't started:
    // m_held gets its second entry only after the first release.
    QTRY_VERIFY(other->input.isEmpty());
    // Ends the running turn, which lets the waiting apply go ahead and then the queued turn.
    m_held.at(0)->release->cancel();
    QTRY_VERIFY(!reviewed->busy);
    QCOMPARE(readAll(m_project + u"/hello.txt"_s), QByteArray("hello\n"));
    QTRY_COMPARE(m_held.size(), 2);
    // Only the apply creates hello.txt, so finding it at the start of this turn proves that the
    // apply came first.
    QVERIFY(m_held.at(1)->fileAtStart);
    // Lets the last parked turn finish before the page is destroyed at the end of the test.
    m_held.at(1)->release->cancel();
    QTRY_VERIFY(!other->cancellation);
}

void TestAiDevelopmentReview::pickerLabels_data()
{
    QTest::addColumn<bool>("createFolder");
    QTest::addColumn<QString>("label");
    QTest::newRow("open project") << false << u"Open project"_s;
    QTest::newRow("new project") << true << u"Use this folder"_s;
}

void TestAiDevelopmentReview::pickerLabels()
{
    QFETCH(bool, createFolder);
    QFETCH(QString, label);
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(false);
    QList<AiDevelopmentPageState::FolderPick> picks;
    const QString folder = m_project;
    // Answers every request with the same folder and records what was asked, so the test can check
    // the dialog's label, options and starting directory.
    state->setPickFolder(
        [&picks,
         folder](AiDevelopmentPageState::FolderPick pick) -> QCoro::Task<std::optional<QString>> {
            picks.append(pick);
            co_return folder;
        });
    state->pickProject(createFolder);
    QTRY_COMPARE(state->projectPath(), std::optional<QString>(m_project));
    QTRY_VERIFY(!state->busy());
    QCOMPARE(picks.size(), 1);
    QCOMPARE(picks.first().acceptLabel, label);
    QCOMPARE(picks.first().createFolders, createFolder);
    QCOMPARE(state->recentProjects(), QStringList{m_project});
    // The first pick opens at home, the next beside the project last used.
    QCOMPARE(picks.first().directory, QDir::homePath());
    // For a project at <folder>/project, the second picker starts in <folder>, the parent, where
    // sibling projects are likely to be.
    state->pickProject(createFolder);
    QTRY_COMPARE(picks.size(), 2);
    QTRY_VERIFY(!state->busy());
    QCOMPARE(picks.last().directory, QFileInfo(m_project).path());
}

void TestAiDevelopmentReview::cancelledPickOpensNothing()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(false);
    int picks = 0;
    state->setPickFolder(
        [&picks](AiDevelopmentPageState::FolderPick) -> QCoro::Task<std::optional<QString>> {
            ++picks;
            co_return std::nullopt;
        });
    state->pickProject(false, true);
    // Wait for the picker first: an idle page alone could also mean that the pick hadn't begun.
    QTRY_COMPARE(picks, 1);
    QTRY_VERIFY(!state->busy());
    QVERIFY(state->projects().isEmpty());
    QVERIFY(!state->projectPath());
    QVERIFY(!state->error());
}

// With no project there is no target for a new chat, so the shortcut turns into a folder pick.
// Once the folder is open, its draft is the current chat and later new chats go to that project.
void TestAiDevelopmentReview::newChatWithNothingOpenPicksAFolder()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(false);
    QVERIFY(!state->newChatTarget());
    QList<AiDevelopmentPageState::FolderPick> picks;
    const QString folder = m_project;
    state->setPickFolder(
        [&picks,
         folder](AiDevelopmentPageState::FolderPick pick) -> QCoro::Task<std::optional<QString>> {
            picks.append(pick);
            co_return folder;
        });
    state->newChatShortcut();
    QTRY_VERIFY(state->project() && !state->busy());
    QCOMPARE(picks.size(), 1);
    QVERIFY(!picks.first().createFolders);
    const std::shared_ptr<ProjectChats> chats = state->project();
    QVERIFY(chats->hasDraft());
    QCOMPARE(state->workspace(), chats->draft());
    QCOMPARE(state->newChatTarget(), std::optional<QString>(m_project));
}

// Chats are stored oldest first and listed newest first. With seven chats and the oldest selected,
// the short list has the four newest and gives its fifth place to the active one: 6, 5, 4, 3, 0,
// leaving out 2 and 1. Showing all gives seven in plain order, with task 0 still last.
void TestAiDevelopmentReview::sevenChatsWithTheOldestActive()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectChats> chats = state->project();
    for (int index = 0; index < 7; ++index)
        chats->chats.append(recordedChat(u"task %1"_s.arg(index)));
    state->selectChat(chats, chats->chats.first());
    QVERIFY(state->isExpanded(m_project));

    // Asks the page for the list on each call, so the same lambda shows the effect of every
    // toggle.
    const auto tasks = [&state, this] {
        QStringList listed;
        for (const std::shared_ptr<ProjectWorkspace> &chat : state->listedChats(m_project))
            listed.append(chat->turns.first()->task);
        return listed;
    };
    QCOMPARE(tasks(),
             (QStringList{u"task 6"_s, u"task 5"_s, u"task 4"_s, u"task 3"_s, u"task 0"_s}));
    // A recorded chat is selected, so the highlight belongs to that chat and not to its project's
    // row.
    QVERIFY(!state->highlightsProject(m_project));
    state->toggleShowAllChats(m_project);
    QCOMPARE(tasks().size(), 7);
    QCOMPARE(tasks().constLast(), u"task 0"_s);
    state->toggleShowAllChats(m_project);
    QCOMPARE(tasks().size(), 5);
}

// Five chats still fit in the short list, so none is dropped and selecting the oldest doesn't
// change the order: the last one stored comes first, the first one last.
void TestAiDevelopmentReview::fiveChatsListAll()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectChats> chats = state->project();
    for (int index = 0; index < 5; ++index)
        chats->chats.append(recordedChat(u"task %1"_s.arg(index)));
    state->selectChat(chats, chats->chats.first());
    const QList<std::shared_ptr<ProjectWorkspace>> listed = state->listedChats(m_project);
    QCOMPARE(listed.size(), 5);
    QCOMPARE(listed.first(), chats->chats.constLast());
    QCOMPARE(listed.constLast(), chats->chats.constFirst());
    QVERIFY(chats->chats.size() <= AiDevelopmentPageState::kListedChats);
}

void TestAiDevelopmentReview::projectWithoutChatsOnlyBecomesCurrent()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const QString second = QFileInfo(m_dir->filePath(u"second"_s)).absoluteFilePath();
    QDir().mkpath(second);
    awaitTask(state->perform([&state, second]() { return state->openProject(second); }));
    QCOMPARE(state->projectPath(), std::optional<QString>(second));
    QVERIFY(!state->hasChats(m_project));
    QVERIFY(!state->isExpanded(m_project));
    state->tapProject(m_project);
    QCOMPARE(state->projectPath(), std::optional<QString>(m_project));
    QVERIFY(state->highlightsProject(m_project));
    QVERIFY(!state->highlightsProject(second));
    // This tap hits the project that is already current. With no chats there is nothing to fold,
    // so it must not be recorded as collapsed.
    state->tapProject(m_project);
    QCOMPARE(state->projectPath(), std::optional<QString>(m_project));
    QVERIFY(!state->collapsedProjects().contains(m_project));
}

void TestAiDevelopmentReview::tappingTheCurrentProjectCollapsesIt()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectChats> chats = state->project();
    // Added but not selected: the project has something to fold, while the current chat is still
    // another one. That is why the project's row is highlighted until selectChat() below.
    chats->chats.append(recordedChat(u"first"_s));
    QVERIFY(state->isExpanded(m_project));
    state->tapProject(m_project);
    QVERIFY(!state->isExpanded(m_project));
    QVERIFY(state->highlightsProject(m_project));
    state->tapProject(m_project);
    QVERIFY(state->isExpanded(m_project));
    state->tapProject(m_project);
    QVERIFY(!state->isExpanded(m_project));
    // Choosing one of its chats opens it again.
    state->selectChat(chats, chats->chats.first());
    QVERIFY(state->isExpanded(m_project));
    QVERIFY(!state->highlightsProject(m_project));
}

// Removing a project forgets it in the page and the preferences and discards its pending review.
// The saved chat history and the project's own files stay on disk.
void TestAiDevelopmentReview::removingTheCurrentProject()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<DevelopmentReview> review =
        propose(*state, Json::array({addFile("hello.txt", "hello\n")}));
    // The history is written asynchronously; without waiting for the save, the check that the file
    // exists could run too early.
    awaitTask(state->saving().result());
    const QString history =
        DevelopmentHistoryStore::directoryFor(developmentDataRoot(), state->recentKey()) + u'/' +
        DevelopmentHistoryStore::fileNameFor(m_project);
    QVERIFY(QFileInfo::exists(history));
    QVERIFY(state->canRemoveProjectRecord(m_project));
    state->removeProjectRecord(m_project);
    QTRY_VERIFY(!state->busy());
    QVERIFY(!state->projectPath());
    QVERIFY(!state->projectChats(m_project));
    QVERIFY(state->recentProjects().isEmpty());
    QVERIFY(state->sidebarPaths().isEmpty());
    // The fallback {"x"} separates a missing entry from a stored empty list: only a list that was
    // really saved as empty passes.
    QCOMPARE(m_session->preferences->stringList(state->recentKey()).value_or(QStringList{u"x"_s}),
             QStringList());
    QTRY_VERIFY(review->isDiscarded());
    QTRY_VERIFY(!QFileInfo::exists(review->directory()));
    QVERIFY(QFileInfo::exists(history));
    QVERIFY(QFileInfo::exists(m_project + u"/README.md"_s));
}

void TestAiDevelopmentReview::sidebarPathsAndNoRecentProjects()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(false);
    QVERIFY(state->sidebarPaths().isEmpty());
    awaitTask(state->perform([&state, this]() { return state->openProject(m_project); }));
    const QString second = QFileInfo(m_dir->filePath(u"second"_s)).absoluteFilePath();
    QDir().mkpath(second);
    awaitTask(state->perform([&state, second]() { return state->openProject(second); }));
    // The project opened last comes first, and it is also the one that a new chat goes to.
    QCOMPARE(state->sidebarPaths(), (QStringList{second, m_project}));
    QCOMPARE(state->newChatTarget(), std::optional<QString>(second));
}

void TestAiDevelopmentReview::codexPickLastsForThePage()
{
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(false);
    std::optional<QString> answer = u"/opt/tools/codex"_s;
    // Captures the answer by reference, so resetting it later turns the next pick into a cancelled
    // one.
    state->setPickFile([&answer]() -> QCoro::Task<std::optional<QString>> { co_return answer; });
    state->pickCodex();
    QTRY_COMPARE(state->codexPath(), std::optional<QString>(u"/opt/tools/codex"_s));
    QTRY_VERIFY(!state->busy());
    answer.reset();
    state->pickCodex();
    // The path is expected to stay the same, so there is no change to poll for; the pause gives
    // the second pick time to run.
    QTest::qWait(50);
    QTRY_VERIFY(!state->busy());
    QCOMPARE(state->codexPath(), std::optional<QString>(u"/opt/tools/codex"_s));
}

// Both rows select the same model. Only its presence in the organisation's Claude set differs, and
// that alone decides which runtime the plugins open with.
void TestAiDevelopmentReview::pluginsOpenWithTheSelectedTool_data()
{
    QTest::addColumn<bool>("claudeHere");
    QTest::addColumn<bool>("claudeTool");
    QTest::newRow("claude model of this organisation") << true << true;
    QTest::newRow("claude model of another catalogue") << false << false;
}

void TestAiDevelopmentReview::pluginsOpenWithTheSelectedTool()
{
    QFETCH(bool, claudeHere);
    QFETCH(bool, claudeTool);
    // Must come before makeState(), which waits for the models to load and so reads the set.
    if (claudeHere)
        m_claudeModels = {u"claude-x"_s};
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(false);
    state->selectModel(u"claude-x"_s);
    QCOMPARE(state->usesClaude(), claudeHere);
    // Drops the directories recorded while the models loaded, so the loop at the end sees only
    // those prepared for the plugins.
    m_preparedDirectories.clear();

    std::optional<DevelopmentPluginRuntime> shown;
    std::optional<QString> checkFailure;
    AiDevelopmentPageState *page = state.get();
    SessionFixture *session = m_session.get();
    // Plays the part of the dialog: it notes the runtime, loads once, switches the organisation
    // and refreshes, then keeps the error for the checks below.
    state->setShowPlugins([&shown, &checkFailure, page, session](
                              DevelopmentPluginsDialogState *dialog) -> QCoro::Task<> {
        shown = dialog->runtime();
        // Set before open(), so that the first load already gets an empty array from here instead
        // of running a command.
        dialog->setRunCommand(
            [](DevelopmentAgent, QStringList) -> QCoro::Task<Json> { co_return Json::array(); });
        dialog->open();
        // Waits in short awaited steps instead of blocking, because the dialog's own work needs
        // the same event loop to finish.
        while (dialog->busy()) {
            QCoro::Task<> frame = AppClock::system().wait(10ms, CancelToken::create());
            co_await std::move(frame);
        }
        // Happens after a completed load, so the dialog still belongs to the old organisation when
        // refresh() is called and has to report the change.
        QCoro::Task<> switching = session->controller->switchOrg(kOrgB);
        co_await std::move(switching);
        Q_UNUSED(page);
        dialog->refresh();
        while (dialog->busy()) {
            QCoro::Task<> frame = AppClock::system().wait(10ms, CancelToken::create());
            co_await std::move(frame);
        }
        checkFailure = dialog->error();
        dialog->close();
    });
    QVERIFY(state->canManagePlugins());
    state->managePlugins();
    // The runtime is noted at the very start of the callback, so the page must also be idle before
    // checkFailure is read.
    QTRY_VERIFY_WITH_TIMEOUT(shown && !state->busy(), 10000);
    QCOMPARE(*shown == DevelopmentPluginRuntime::Claude, claudeTool);
    QVERIFY(!m_preparedDirectories.isEmpty());
    // Each preparation for the plugins gets a temporary directory of its own kind, and none may be
    // left once the dialog has closed.
    for (const QString &directory : std::as_const(m_preparedDirectories)) {
        QVERIFY2(QFileInfo(directory).fileName().startsWith(u"kestrin-plugins-"_s),
                 qPrintable(directory));
        QVERIFY(!QFileInfo::exists(directory));
    }
    QCOMPARE(
        checkFailure,
        std::optional<QString>(u"Your account or workspace changed. Close and reopen plugins."_s));
}

// The include below is needed because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestAiDevelopmentReview)
#include "tst_ai_development_review.moc"
