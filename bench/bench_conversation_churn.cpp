// Memory while conversations are reopened: the whole application signed in over the loopback
// fake, 50 conversations of 24 messages in the history, each opened by a click on its row, 20
// rounds. Prints the resident size and the malloc heap in use after each round; what a
// conversation no longer shown kept makes them climb round after round.
#include "shell/vantle_app.h"

#include "core/auth/auth_session_controller.h"
#include "core/auth/in_memory_secure_store.h"
#include "core/binary_messenger.h"
#include "core/preferences.h"
#include "features/chat/page/chat_page.h"
#include "features/chat/page/chat_page_state.h"
#include "platform/navigation/app_navigator.h"
#include "shell/chat_shell_page.h"
#include "shell/chat_shell_state.h"
#include "shell/session_history_model.h"
#include "shell/session_history_panel.h"

#include "support/await_task.h"
#include "support/fake_auth_service.h"
#include "support/fake_service.h"

#include "process_memory.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Drives the real application window through repeated conversation switches and watches its
// memory. main points a VantleApp at the loopback service, signs in, waits for the history panel
// to fill and then lets open click each row in turn, round after round. After a round settle runs
// pending deletions, so that pages already given up are not counted when the resident size and
// heap are read. The last round is compared with round 2, which keeps first-use costs out of the
// result. The run ends with exit code 1 if the panel is missing, the history does not fill or a
// conversation does not open.
constexpr int kConversations = 50;
// Used by the fake's answers and by the check in open, which waits for exactly this many. Being
// even, it gives 12 questions and 12 answers.
constexpr int kMessages = 24;
constexpr int kRounds = 20;

// The one source of the ids: the session list, the message ids and the row lookup in open all
// depend on the same text.
QString sessionId(int index)
{
    return u"churn-"_s + QString::number(index);
}

// Titles count from 1 while ids count from 0, so churn-0 is shown as Conversation 1.
Json sessions()
{
    Json list = Json::array();
    for (int i = 0; i < kConversations; ++i)
        list.push_back({{"session_id", sessionId(i).toStdString()},
                        {"title", "Conversation " + std::to_string(i + 1)},
                        {"updated_at", "2026-12-20T09:00:00Z"}});
    return {{"sessions", list}};
}

// Message ids start with the session id, so no two conversations share one. In churn-3, message 4
// has the id churn-3-m4 and is Question 3, while odd messages are answers whose Markdown has a
// list and a table, so that rich content is built and released as well.
Json history(const QString &session)
{
    Json messages = Json::array();
    for (int i = 0; i < kMessages; ++i) {
        const bool answer = i % 2 == 1;
        const std::string id = session.toStdString() + "-m" + std::to_string(i);
        messages.push_back(
            {{"id", id},
             {"role", answer ? "assistant" : "user"},
             {"content",
              answer ? "An answer with **bold** text, `code` and a list:\n\n- one\n- two\n\n"
                       "| Day | Owner |\n|---|---|\n| Monday | Ana |"
                     : "Question " + std::to_string(i / 2 + 1) + " of " + id},
             {"created_at", "2026-12-20T08:00:00Z"}});
    }
    return {{"messages", messages}};
}

void routeAccount(FakeService &service, FakeAuthService &auth)
{
    auth.addAccount(u"ada@example.com"_s, u"secret-pass"_s, QString(), {});
    service.route(
        "GET",
        "/api/auth/profile",
        FakeResponse::json({{"user", {{"id", "u1"}, {"email", "ada@example.com"}}},
                            {"organizations",
                             Json::array({{{"org_id", "org-a"},
                                           {"role", "owner"},
                                           {"organization",
                                            {{"name", "Ada"}, {"account_type", "personal"}}}}})}}));
    service.route("GET", "/api/chat/agentic-access", FakeResponse::json({{"enabled", false}}));
    service.route("GET", "/api/legal/consent", FakeResponse::json({{"compliant", true}}));
    service.route(
        "GET",
        "/api/models",
        FakeResponse::json(
            {{"models",
              Json::array({{{"name", "gpt-4o"}, {"is_default", true}, {"model_type", "chat"}}})}}));
    service.route("GET", "/api/assistant/sessions", FakeResponse::json(sessions()));
    // A function instead of a fixed answer, because the messages depend on the session_id in the
    // request.
    service.route("GET", "/api/assistant/chat", [](const RecordedRequest &request) {
        return FakeResponse::json(history(request.queryValue(u"session_id")));
    });
}

// Keeps the event loop turning for the given time. processEvents does not deliver deferred
// deletions, so they are sent explicitly at the end; without that, widgets passed to deleteLater
// would still count as memory in use.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks the conversation's row and waits until its messages are shown.
bool open(VantleApp &app, SessionHistoryPanel &panel, const QString &id)
{
    const std::optional<int> row = panel.model()->rowOfSession(id);
    if (!row)
        return false;
    QListView *list = panel.listView();
    const QModelIndex index = panel.model()->index(*row);
    // The row has to be inside the viewport, or the centre of its rectangle would lie where the
    // click cannot reach it.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Looked up anew on each turn, because the click may replace the page and an earlier
        // pointer would then dangle.
        auto *page = app.chatShell()->findChild<ChatPage *>();
        // The id is compared as well as the count, since the conversation shown before has the
        // same number of messages and would pass at once. After ten seconds without a match the
        // function gives up and returns false.
        if (page && page->state().sessionId() == id && !page->state().isLoadingMessages() &&
            page->state().messages().size() == kMessages)
            return true;
    }
    return false;
}

// Counts what is allocated at the moment, in KB. The resident size also includes freed memory that
// malloc has not returned to the system, so the two can move differently.
qint64 heapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Fewer rounds when given, for a run under a heap profiler.
    const int rounds = argc > 1 ? std::max(3, QByteArray(argv[1]).toInt()) : kRounds;
    FakeService service;
    // What the fake keeps of each request is not the application's.
    service.setRecording(false);
    FakeAuthService auth(service, u"anon-key"_s);
    routeAccount(service, auth);
    BinaryMessenger messenger;
    AppConfig config = envDevConfig();
    // Both service addresses lead to the loopback fake, and the key below is the one the
    // authentication fake was created with.
    config.apiBaseUrl = service.baseUrl();
    config.supabaseUrl = service.baseUrl().toString();
    config.supabaseAnonKey = u"anon-key"_s;
    VantleApp::Platform platform;
    platform.preferences = Preferences::inMemory();
    platform.secureStore = std::make_unique<InMemorySecureStore>();
    VantleApp app(config, messenger, std::move(platform));
    app.resize(1200, 800);
    app.show();
    QElapsedTimer wait;
    wait.start();
    while (!app.chatShell() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    awaitTask(
        app.session().signInWithPassword(u"ada@example.com"_s, u"secret-pass"_s, std::nullopt));
    awaitTask(app.session().loadProfile());
    settle(500);
    ChatShellPage *shell = app.chatShell();
    auto *panel = shell ? shell->findChild<SessionHistoryPanel *>() : nullptr;
    if (!panel) {
        std::fprintf(stderr, "no history panel\n");
        return 1;
    }
    // Shares the ten seconds that began before the shell was awaited; the timer is restarted only
    // for the session list.
    while (!shell->findChild<QToolButton *>(u"chat-shell-history"_s) && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Toggled only when hidden, since a toggle on a visible panel would close it.
    if (!shell->state().historyPanelVisible())
        shell->state().toggleHistory();
    wait.restart();
    while (panel->sessions().size() != kConversations && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (panel->sessions().size() != kConversations) {
        std::fprintf(stderr, "the history has %d conversations\n", int(panel->sessions().size()));
        return 1;
    }
    settle(300);

    qint64 secondRss = 0;
    qint64 secondHeap = 0;
    qint64 lastRss = 0;
    qint64 lastHeap = 0;
    for (int round = 1; round <= rounds; ++round) {
        // Going through the rows in order makes each click a real switch: after churn-49 the next
        // round begins with churn-0, so a click never lands on the conversation already open.
        for (int i = 0; i < kConversations; ++i) {
            if (!open(app, *panel, sessionId(i))) {
                std::fprintf(stderr, "conversation %d of round %d did not open\n", i, round);
                return 1;
            }
        }
        settle(200);
        lastRss = statusKb("VmRSS");
        lastHeap = heapKb();
        // The baseline. By the end of round 1 each conversation has been opened once, so caches
        // and other first-time allocations are mostly in place by now.
        if (round == 2) {
            secondRss = lastRss;
            secondHeap = lastHeap;
        }
        std::printf("round %2d: resident %.1f MB, heap in use %.1f MB\n",
                    round,
                    lastRss / 1024.0,
                    lastHeap / 1024.0);
        // Shows each round as it ends, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    std::printf("resident at round %d / round 2: %.3f (%.1f vs %.1f MB)\n",
                rounds,
                double(lastRss) / double(secondRss),
                lastRss / 1024.0,
                secondRss / 1024.0);
    // Growth since the baseline spread over the openings that followed it: 20 rounds leave 18 * 50
    // = 900, so 9,000 KB more heap prints 10.00 KB. The number of rounds is never below 3, so the
    // divisor cannot be zero.
    std::printf("heap in use kept per conversation opened after round 2: %.2f KB\n",
                double(lastHeap - secondHeap) / ((rounds - 2) * kConversations));
    return 0;
}
