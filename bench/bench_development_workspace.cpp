// The AI development workspace's costs: a chat of 1,000 and of 10,000 restored turns (install,
// one frame of layout and paint, one page-down step), and a running turn taking 10,000 and
// 100,000 activity updates, a frame after every ten.
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/ai_development_page.h"
#include "platform/controls/windowed_list_view.h"

#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A signed-in page with one open project, ready for turns to be added to its active chat. The
// folders, clock and session are declared before the window, so they are destroyed after it, while
// the page built on them may still need them.
struct Workspace
{
    QTemporaryDir folders;
    ManualClock clock;
    SessionFixture session;
    // Ends the long wait in the agent preparation; the destructor cancels it.
    std::shared_ptr<CancelToken> release = CancelToken::create();
    ThemeScope window;
    AiDevelopmentPage *page = nullptr;
    std::shared_ptr<ProjectWorkspace> chat;

    Workspace()
    {
        // The id is the same one that addTurn gives to its turns.
        session.setMemberships(
            Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s)}));
        session.signIn();
        auto state = std::make_unique<AiDevelopmentPageState>(
            *session.controller, *session.preferences, clock);
        // The coroutine below gets the clock's address and its own share of the token, so it does
        // not have to reach back through this object.
        ManualClock *held = &clock;
        std::shared_ptr<CancelToken> token = release;
        // Keeps the preparation pending during a benchmark: it waits 24 hours on the manual clock,
        // which no code here moves forward, so in practice only the token ends it. No agent
        // process is started, and the figures hold only the page's own work.
        state->setPrepare([held, token](DevelopmentPreparation) -> QCoro::Task<DevelopmentAgent> {
            QCoro::Task<> wait = held->wait(24h, token);
            co_await std::move(wait);
            // The coroutine can end only by throwing, since there is no agent to return.
            throw DevelopmentException(&DevAgentTexts::noDevelopmentModels);
        });
        page = new AiDevelopmentPage(std::move(state), clock);
        auto *strings = new AppStringsScope;
        strings->setChild(page);
        window.setChild(strings);
        window.resize(1100, 800);
        window.show();
        const QString path = folders.path() + u"/demo"_s;
        // The folder must exist before its path is resolved, because canonicalFilePath returns an
        // empty string for a missing one.
        QDir().mkpath(path);
        AiDevelopmentPageState &pageState = page->state();
        const QString canonical = QFileInfo(path).canonicalFilePath();
        // Waits for the project to open, which also keeps the captured page state reference valid
        // for the whole task.
        awaitTask(pageState.perform(
            [&pageState, canonical]() { return pageState.openProject(canonical); }));
        // Read only after the open has finished, when there is a project with an active chat.
        chat = pageState.project()->active();
    }

    // Runs before the members are destroyed, so the waiting preparation is released while the
    // clock and session still exist.
    ~Workspace() { release->cancel(); }

    // Only appends the turn and does not notify the page. The caller emits changed() afterwards,
    // which lets a thousand turns go in with a single notification.
    std::shared_ptr<DevelopmentTurn> addTurn(const QString &task)
    {
        auto turn = std::make_shared<DevelopmentTurn>(task,
                                                      QList<DevelopmentAttachment>(),
                                                      DevelopmentAccess::workspaceWrite,
                                                      std::nullopt,
                                                      u"personal-1"_s,
                                                      clock);
        chat->turns.append(turn);
        return turn;
    }

    // One frame: what changed is laid out and the list is painted.
    void frame()
    {
        // The order matters: pending events come first, then the page flushes what they changed,
        // and only then is the list drawn. Grabbing renders the viewport into a pixmap, so the
        // paint is finished when this returns.
        QCoreApplication::processEvents();
        page->flush();
        page->messageList()->viewport()->grab();
    }
};

// All three are in milliseconds; frame and pageStep are means over fifty rounds.
struct ListCosts
{
    double install = 0;
    double frame = 0;
    double pageStep = 0;
};

ListCosts restoredChat(int turns)
{
    Workspace workspace;
    for (int i = 0; i < turns; ++i) {
        const std::shared_ptr<DevelopmentTurn> turn =
            workspace.addTurn(u"Turn "_s + QString::number(i) + u": fix the failing test"_s);
        turn->done = true;
        // Gives durations from 0 to 199 seconds, so the turns do not all show the same time.
        turn->restoredSeconds = i % 200;
        turn->reply = u"Done: the include path is fixed and the tests pass again."_s;
        turn->record({.order = 0, .kind = DevelopmentActivityKind::command, .title = u"make"_s});
    }
    ListCosts costs;
    QElapsedTimer timer;
    timer.start();
    // One signal after all turns are in place, so the install cost is that of taking in the whole
    // chat at once, not turn by turn.
    Q_EMIT workspace.page->state().changed();
    workspace.frame();
    // The figure includes the jump to the end and a second frame there, and it leaves the list at
    // the bottom for the steps below.
    workspace.page->messageList()->scrollToBottom(false);
    workspace.frame();
    costs.install = timer.nsecsElapsed() / 1e6;

    const int frames = 50;
    timer.restart();
    for (int i = 0; i < frames; ++i) {
        // Nothing in the chat has changed, so this measures what a bare notification costs with
        // that many turns present.
        Q_EMIT workspace.page->state().changed();
        workspace.frame();
    }
    costs.frame = timer.nsecsElapsed() / 1e6 / frames;

    QScrollBar *bar = workspace.page->messageList()->verticalScrollBar();
    const int steps = 50;
    timer.restart();
    for (int i = 0; i < steps; ++i) {
        // Pages upwards, as the list starts at its end; the bar stops at its minimum if the chat
        // is too short for fifty steps.
        bar->setValue(bar->value() - bar->pageStep());
        workspace.frame();
    }
    costs.pageStep = timer.nsecsElapsed() / 1e6 / steps;
    return costs;
}

// Per frame of ten updates, most replacing the running command.
double runningTurn(int updates)
{
    Workspace workspace;
    const std::shared_ptr<DevelopmentTurn> turn = workspace.addTurn(u"Build and test"_s);
    // Marks the turn as the chat's running one before the page is told, so that the first frame,
    // which is not timed, already shows it so.
    workspace.chat->currentTurn = turn;
    turn->startStopwatch();
    Q_EMIT workspace.page->state().changed();
    workspace.frame();

    // The longest text needed, made once: the updates below take prefixes of it.
    const QString details(7000, u'x');
    QElapsedTimer timer;
    timer.start();
    int frames = 0;
    qint64 order = 0;
    for (int i = 0; i < updates; ++i) {
        // One update in ten raises the order and is recorded as no longer running, so 10,000
        // updates reach order 1,000.
        const bool next = i % 10 == 9;
        if (next)
            ++order;
        // The length of the details runs from 0 to 6,999 and starts over, so successive updates
        // differ in text and the prefix never exceeds the 7,000 characters available.
        turn->record({.order = order,
                      .kind = DevelopmentActivityKind::command,
                      .title = u"ctest -R case_"_s + QString::number(order),
                      .details = details.first(i % 7000),
                      .running = !next});
        // Each update notifies the page, but a frame follows only every tenth, so ten signals have
        // to be absorbed by one layout and paint.
        Q_EMIT workspace.page->state().changed();
        if (i % 10 == 9) {
            workspace.frame();
            ++frames;
        }
    }
    // The divisor is at least 1, so fewer than ten updates, which draw no frame, don't divide by
    // zero. The time per frame includes recording its ten updates.
    return timer.nsecsElapsed() / 1e6 / std::max(1, frames);
}

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the application object, which picks its platform while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    // Points the data directory of the XDG scheme at a temporary folder, so a run does not mix
    // with the user's own application data. The folder is declared before the application and so
    // outlives it.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication app(argc, argv);

    const ListCosts small = restoredChat(1000);
    const ListCosts large = restoredChat(10000);
    std::printf("install 1,000 turns: %.1f ms; 10,000: %.1f ms\n", small.install, large.install);
    std::printf("frame at 1,000 turns: %.2f ms; at 10,000: %.2f ms (%.2f times)\n",
                small.frame,
                large.frame,
                large.frame / small.frame);
    std::printf("page step at 1,000 turns: %.2f ms; at 10,000: %.2f ms (%.2f times)\n",
                small.pageStep,
                large.pageStep,
                large.pageStep / small.pageStep);

    // The frame cost should barely move between these two: ten times the updates in one turn means
    // ten times the recorded orders, while each frame still covers ten updates.
    const double fewUpdates = runningTurn(10000);
    const double manyUpdates = runningTurn(100000);
    std::printf(
        "frame of 10 updates at 10,000 updates: %.2f ms; at 100,000: %.2f ms (%.2f times)\n",
        fewUpdates,
        manyUpdates,
        manyUpdates / fewUpdates);
    return 0;
}
