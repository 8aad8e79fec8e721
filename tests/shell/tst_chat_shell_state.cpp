/*
 * Drives ChatShellState against a fake service and checks when it loads the chat history, what it
 * shows, and how it moves between chat, other areas and settings. The Shell fixture wires a
 * session, a ChatService and the state together, and its history route answers according to two
 * fields a test may change between requests. Tests observe the outcome through the state's getters
 * and through the number of history requests the service has recorded. Most of them run in real
 * time; the one about debounce and reconnect uses a manual clock and checks exact milliseconds.
 */
#include "core/cancel_token.h"
#include "features/chat/chat_service.h"
#include "platform/navigation/app_navigator.h"
#include "shell/chat_shell_state.h"

#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const char *const kSessionsPath = "/api/assistant/sessions";
const char *const kRunEventsPath = "/api/chat/runs/run-1/events";

// Builds ids that carry the organisation, so a test can tell whose list it sees: for "org-a" and a
// count of 2 they are "org-a-s0" and "org-a-s1".
Json sessionsAnswer(const QString &orgId, int count = 2)
{
    Json sessions = Json::array();
    for (int i = 0; i < count; ++i) {
        sessions.push_back({{"id", (orgId + u"-s"_s + QString::number(i)).toStdString()},
                            {"title", (u"Chat "_s + QString::number(i)).toStdString()},
                            {"updated_at", "2026-12-20T10:00:00Z"}});
    }
    return {{"sessions", sessions}};
}

// The shell's state over a signed-in session with two organisations, its time on clock. Each
// history answer lists sessions named after the organisation that asked, after delayMs.
struct Shell
{
    // Members are destroyed in reverse order, state first, then chat, then session, so what was
    // passed by reference to build a later member outlives that member.
    SessionFixture session;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<ChatShellState> state;
    // Read by the history route each time it answers, so a change applies to later answers and not
    // to one already made.
    int delayMs = 0;
    // Zero means the history route succeeds; another value is the HTTP status it fails with.
    int failStatus = 0;

    explicit Shell(bool signIn = true, AppClock &clock = AppClock::system())
    {
        // The memberships and routes are set up before signIn() below, so they are in place for
        // whatever signing in requests.
        session.setMemberships(
            Json::array({SessionFixture::membership(u"org-a"_s, u"organization"_s),
                         SessionFixture::membership(u"org-b"_s, u"personal"_s)}));
        session.service.route(
            "GET", "/api/chat/agentic-access", FakeResponse::json({{"enabled", false}}));
        // The handler captures this and reads the fields at each request, so a Shell must stay at
        // its address for as long as the service may be asked.
        session.service.route("GET", kSessionsPath, [this](const RecordedRequest &request) {
            FakeResponse response =
                failStatus
                    ? FakeResponse::error(failStatus, u"history_failed"_s, u"History is down"_s)
                    : FakeResponse::json(
                          sessionsAnswer(QString::fromUtf8(request.header("x-org-id"))));
            response.delayMs = delayMs;
            return response;
        });
        if (signIn)
            session.signIn();
        // The service and the state get the same clock, which is what lets a test hold both their
        // timers with one ManualClock.
        chat = std::make_unique<ChatService>(*session.client, clock);
        state = std::make_unique<ChatShellState>(*session.controller, *chat, clock);
    }

    // Counts requests the service has received, including those that failed or whose answer is
    // still delayed.
    qsizetype loads() const { return session.service.requests("GET", kSessionsPath).size(); }
    // Gives an empty string when no organisation is selected.
    QString currentOrg() const
    {
        return session.controller->currentOrgIdValue().value_or(QString());
    }
};

// What a run watch has shown so far, kept outside the coroutine that follows it.
struct RunWatch
{
    int messages = 0;
    // Set however the stream finishes, whether it runs out or throws.
    bool ended = false;
};

// Both parameters are taken by value, so the coroutine's frame owns them while it is suspended;
// references could dangle by the time it resumes. The shared RunWatch lets the test read the
// progress from outside.
QCoro::Task<> followRun(QCoro::AsyncGenerator<ChatMessage> messages,
                        std::shared_ptr<RunWatch> watch)
{
    // Swallowing the exception lets control reach the line that sets ended, so a stream that stops
    // by throwing still counts as ended.
    try {
        QCORO_FOREACH(const ChatMessage &message, messages)
        {
            Q_UNUSED(message);
            ++watch->messages;
        }
    } catch (...) {
    }
    watch->ended = true;
}

} // namespace

class TestChatShellState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutLoadsNothing();
    void startLoadsTheHistoryOfTheOrganisation();
    void debouncedReloadsCollapse();
    void debounceAndRunReconnectsShareOneClock();
    void openingThePanelWhileLoadingQueuesOneLoad();
    void failedFirstLoadShowsTheMessageAndLaterFailuresKeepTheList();
    void organisationSwitchDropsTheLateResult();
    void signOutResetsEverything();
    void newChatNeedsTheReturnToChat();
    void onlyOneSettingsRoute();
};

void TestChatShellState::signedOutLoadsNothing()
{
    Shell shell(false);
    shell.state->start();
    // Runs the event loop for a moment, so that a request wrongly sent would have time to arrive
    // before the count is read.
    QTest::qWait(50);
    QCOMPARE(shell.loads(), 0);
    QVERIFY(!shell.state->signedIn());
    // The key is the selected session's id, or "new-chat" when there is none, followed by a number
    // that new conversations raise. None was started here, so it is 0.
    QCOMPARE(shell.state->chatPageKey(), u"new-chat:0"_s);
    QVERIFY(shell.state->chatHighlighted());
}

void TestChatShellState::startLoadsTheHistoryOfTheOrganisation()
{
    Shell shell;
    shell.state->start();
    QTRY_VERIFY(shell.state->historyLoaded());
    QVERIFY(!shell.state->historyLoading());
    QCOMPARE(shell.state->history().size(), 2);
    QVERIFY(shell.state->history().first().id.startsWith(shell.currentOrg()));
    QCOMPARE(shell.loads(), 1);

    shell.state->selectSession(shell.state->history().first());
    // Selecting an existing conversation changes the first part of the key and leaves the number
    // at 0.
    QCOMPARE(shell.state->chatPageKey(), shell.state->history().first().id + u":0"_s);
    QVERIFY(!shell.state->chatHighlighted());
}

void TestChatShellState::debouncedReloadsCollapse()
{
    Shell shell;
    shell.state->start();
    QTRY_VERIFY(shell.state->historyLoaded());
    // Three requests about 200 ms apart must end in one load. With a timer of its own for each,
    // loads would come at about 600, 800 and 1000 ms; restarting a single wait gives one, at about
    // 1000 ms.
    shell.state->scheduleConversationHistory();
    QTest::qWait(200);
    shell.state->scheduleConversationHistory();
    QTest::qWait(200);
    shell.state->scheduleConversationHistory();
    // Only some 400 ms have passed since the first request, less than the debounce, so the count
    // is still the one load made by start().
    QCOMPARE(shell.loads(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(shell.loads(), 2, 2000);
    // Waits longer than another whole debounce, so a leftover timer would fire and show up as a
    // third load.
    QTest::qWait(ChatShellState::kHistoryDebounceMilliseconds + 100);
    QCOMPARE(shell.loads(), 2);
}

void TestChatShellState::debounceAndRunReconnectsShareOneClock()
{
    // Time on this clock moves only through advance(), so the checks below do not depend on how
    // fast the machine is.
    ManualClock clock;
    Shell shell(true, clock);
    // Every connection to the run ends after its snapshot: the watch pauses, then asks again.
    const Json snapshot = {
        {"runId", "run-1"}, {"eventCursor", 2}, {"status", "running"}, {"activity", "thinking"}};
    shell.session.service.route(
        "GET",
        kRunEventsPath,
        FakeResponse::eventStream({FakeResponse::sseEvent("snapshot", toJsonBytes(snapshot))}));
    const auto connections = [&shell] {
        return shell.session.service.requests("GET", kRunEventsPath).size();
    };
    shell.state->start();
    QTRY_VERIFY(shell.state->historyLoaded());
    QCOMPARE(shell.loads(), 1);

    const Json run = {
        {"runId", "run-1"}, {"createdAt", "2026-01-01T10:00:00Z"}, {"status", "running"}};
    // The test keeps its own handle on the token so it can cancel the watch from outside later on.
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    auto watch = std::make_shared<RunWatch>();
    QCoro::Task<> following =
        followRun(shell.chat->watchAgenticRun(run, u"r1"_s, token, true), watch);
    shell.state->scheduleConversationHistory();
    // The 600 ms debounce and the 750 ms reconnect, both waiting on the one clock.
    QTRY_COMPARE(clock.pendingTimers(), 2);
    // The first connection has delivered its snapshot as one message and closed; the watch is now
    // in its pause.
    QCOMPARE(connections(), 1);
    QCOMPARE(watch->messages, 1);

    // Walks up to each deadline and then over it. At 599 ms nothing has happened, at 600 ms the
    // debounce loads the history, at 749 ms there is still one connection, and at 750 ms the watch
    // connects again.
    clock.advance(599ms);
    QCOMPARE(shell.loads(), 1);
    clock.advance(1ms);
    QTRY_COMPARE(shell.loads(), 2);
    QCOMPARE(connections(), 1);

    clock.advance(149ms);
    QCOMPARE(connections(), 1);
    clock.advance(1ms);
    QTRY_COMPARE(connections(), 2);
    // The debounce has fired, so the one timer left is the pause after the second connection.
    // Waiting for it makes sure the watch is pausing again before the next step.
    QTRY_COMPARE(clock.pendingTimers(), 1);

    // A new debounce beside the next reconnect; cancelling the watch ends its pause at once,
    // with no time passing, and leaves the debounce alone.
    shell.state->scheduleConversationHistory();
    QCOMPARE(clock.pendingTimers(), 2);
    token->cancel();
    QTRY_VERIFY(watch->ended);
    QCOMPARE(clock.pendingTimers(), 1);
    // The clock still stands at 600 + 150 = 750 ms, which shows that the watch ended through the
    // cancel and not because its pause ran out.
    QCOMPARE(clock.elapsed(), 750ms);
    // The second debounce began at 750 ms and is due at 1350 ms, so at 1349 ms the count must not
    // have moved.
    clock.advance(599ms);
    QCOMPARE(shell.loads(), 2);
    clock.advance(1ms);
    QTRY_COMPARE(shell.loads(), 3);
    // The cancelled watch made no third connection although 600 ms more have passed, and it leaves
    // no timer behind.
    QCOMPARE(connections(), 2);
    QCOMPARE(clock.pendingTimers(), 0);
}

void TestChatShellState::openingThePanelWhileLoadingQueuesOneLoad()
{
    Shell shell;
    // Keeps the first load in flight long enough for the toggles below to happen during it.
    shell.delayMs = 300;
    shell.state->start();
    QTRY_VERIFY(shell.state->historyLoading());
    // Opens, closes and opens the panel again. Both openings fall inside the running load, yet
    // together they may queue only one more.
    shell.state->toggleHistory();
    shell.state->toggleHistory();
    shell.state->toggleHistory();
    QVERIFY(shell.state->historyPanelVisible());
    // A plain notification while loading is dropped, not queued.
    awaitTask(shell.state->loadHistoryIfSignedIn());
    // One load from start() and one queued by the panel; the awaited call above adds none.
    QTRY_COMPARE_WITH_TIMEOUT(shell.loads(), 2, 3000);
    QTRY_VERIFY(!shell.state->historyLoading());
    // Leaves time for a further queued load to send its request, which would raise the count to 3.
    QTest::qWait(400);
    QCOMPARE(shell.loads(), 2);
}

void TestChatShellState::failedFirstLoadShowsTheMessageAndLaterFailuresKeepTheList()
{
    Shell shell;
    shell.failStatus = 503;
    shell.state->start();
    QTRY_VERIFY(shell.state->historyError().has_value());
    // The text comes from the error body the service sent, not from a generic message of the
    // client.
    QCOMPARE(*shell.state->historyError(), u"History is down"_s);
    QVERIFY(shell.state->history().isEmpty());

    shell.failStatus = 0;
    awaitTask(shell.state->loadHistoryIfSignedIn());
    QCOMPARE(shell.state->history().size(), 2);
    QVERIFY(!shell.state->historyError());

    // A failure after a good load is silent: the two conversations stay and no error is set.
    shell.failStatus = 400;
    awaitTask(shell.state->loadHistoryIfSignedIn());
    QCOMPARE(shell.state->history().size(), 2);
    QVERIFY(!shell.state->historyError());
}

void TestChatShellState::organisationSwitchDropsTheLateResult()
{
    Shell shell;
    shell.state->start();
    QTRY_VERIFY(shell.state->historyLoaded());
    // Read from the session instead of assuming which of the two organisations is current after
    // signing in.
    const QString before = shell.currentOrg();
    const QString other = before == u"org-a"_s ? u"org-b"_s : u"org-a"_s;
    // Selecting a conversation first gives the switch something to clear.
    shell.state->selectSession(shell.state->history().first());
    const int generation = shell.state->chatGeneration();

    shell.delayMs = 300;
    shell.state->scheduleConversationHistory();
    QTRY_VERIFY(shell.state->historyLoading());
    // Lets the new organisation's load be answered at once. A delay already put on an answer is
    // not shortened by this.
    shell.delayMs = 0;
    awaitTask(shell.session.controller->switchOrg(other));
    // Emptied at once, a new conversation, and no list of the old organisation ever shown.
    QVERIFY(shell.state->history().isEmpty());
    QVERIFY(!shell.state->selectedSession());
    // The switch must start exactly one new conversation, not one for each step it goes through.
    QCOMPARE(shell.state->chatGeneration(), generation + 1);
    QTRY_VERIFY(shell.state->historyLoaded());
    QTRY_VERIFY(!shell.state->historyLoading());
    // The ids begin with the organisation that asked, so a late list of the old one, such as
    // "org-a-s0" after a switch to org-b, would fail here.
    for (const auto &summary : shell.state->history())
        QVERIFY(summary.id.startsWith(other));
    QCOMPARE(shell.state->history().size(), 2);
}

void TestChatShellState::signOutResetsEverything()
{
    Shell shell;
    shell.state->start();
    QTRY_VERIFY(shell.state->historyLoaded());
    // Opens the panel and selects a conversation, so that the checks after signing out test a
    // change and not the initial state.
    shell.state->toggleHistory();
    shell.state->selectSession(shell.state->history().first());
    awaitTask(shell.state->signOut());
    QVERIFY(shell.state->history().isEmpty());
    QVERIFY(!shell.state->historyLoaded());
    QVERIFY(!shell.state->historyPanelVisible());
    QVERIFY(!shell.state->selectedSession());
    QVERIFY(shell.state->chatPageKey().startsWith(u"new-chat:"_s));
    // Sign-out must raise the number at least once; how often is left open, which is why only the
    // start of the key is compared above.
    QVERIFY(shell.state->chatGeneration() >= 1);
}

void TestChatShellState::newChatNeedsTheReturnToChat()
{
    Shell shell(false);
    AppNavigator navigator;
    navigator.resize(400, 300);
    navigator.push(AppRoute::page(new QWidget, u"home"_s));
    shell.state->setContentNavigator(&navigator);

    shell.state->startNewChat();
    shell.state->startNewChat();
    // Each new chat raises the number even though no session was ever selected, so two calls give
    // 2.
    QCOMPARE(shell.state->chatPageKey(), u"new-chat:2"_s);

    // An area with unsaved work refuses; it is asked once and the chat stays as it was.
    int asked = 0;
    AppRoute refusing = AppRoute::page(new QWidget, u"unsaved"_s);
    refusing.allowPop = [] {
        return false;
    };
    refusing.onPopRefused = [&asked] {
        ++asked;
    };
    navigator.push(refusing);
    // The stack is now home, unsaved, detail. Starting a new chat pops detail, then stops at
    // unsaved, whose allowPop says no, which leaves a depth of 2.
    navigator.push(AppRoute::page(new QWidget, u"detail"_s));
    shell.state->startNewChat();
    QCOMPARE(shell.state->chatPageKey(), u"new-chat:2"_s);
    QCOMPARE(asked, 1);
    QCOMPARE(navigator.depth(), 2);

    int opened = 0;
    // desktopDestination() wraps the callback in a function that first returns to the chat, and
    // the trailing parentheses call it at once. While unsaved refuses to go, the callback must not
    // run.
    shell.state->desktopDestination([&opened] { ++opened; })();
    QCOMPARE(opened, 0);
    // Deleting the page's widget removes its route without allowPop having a say. deleteLater()
    // acts only from the event loop, hence the retrying comparison after it.
    navigator.routes().last().widget->deleteLater();
    QTRY_COMPARE(navigator.depth(), 1);
    shell.state->desktopDestination([&opened] { ++opened; })();
    QCOMPARE(opened, 1);
}

void TestChatShellState::onlyOneSettingsRoute()
{
    Shell shell(false);
    AppNavigator navigator;
    navigator.push(AppRoute::page(new QWidget, u"home"_s));
    shell.state->setContentNavigator(&navigator);

    shell.state->openDesktopSettings(AppRoute::page(new QWidget, u"settings"_s));
    // A QPointer turns null once its widget is destroyed, so it can show what became of the page
    // that was not opened.
    QPointer<QWidget> second = new QWidget;
    shell.state->openDesktopSettings(AppRoute::page(second, u"settings"_s));
    // Home and the first settings page. The second page is not pushed, and it has to be deleted by
    // the time the call returns, since nobody else would free it.
    QCOMPARE(navigator.depth(), 2);
    QVERIFY(!second);

    // After the settings page is popped, a new one must open again: the rule is one at a time, not
    // one per run.
    navigator.pop();
    shell.state->openDesktopSettings(AppRoute::page(new QWidget, u"settings"_s));
    QCOMPARE(navigator.depth(), 2);
}

QTEST_MAIN(TestChatShellState)
#include "tst_chat_shell_state.moc"
