/*
 * Checks the development page from the outside: a test builds the real page with a signed-in
 * fixture session and a clock it moves by hand, shows it in a PageWindow and reads its widgets.
 * Where turns are needed, the test opens a project in a temporary folder and writes the fields of
 * its chats and turns directly. Those writes announce nothing, so the test then emits the state's
 * changed signal and calls settle before it looks again. Row widgets may be replaced by such a
 * refresh, so they are looked up anew. Clock, session, folders and cancel token are made afresh
 * before every test row and released after it in a fixed order.
 */
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/chat/chat_service.h"
#include "features/dev_agent/dev_agent_module.h"
#include "features/dev_agent/dev_agent_texts.h"
#include "features/dev_agent/engine/development_exception.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/ai_development_page.h"
#include "features/dev_agent/view/development_activity_row.h"
#include "features/dev_agent/view/development_disclosure_button.h"
#include "features/dev_agent/view/development_turn_row.h"
#include "features/dev_agent/view/development_workspace_footer.h"
#include "platform/controls/circular_progress_indicator.h"
#include "platform/controls/windowed_list_view.h"
#include "platform/navigation/app_area_registry.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"
#include "platform/reduced_motion.h"
#include "shell/chat_shell_state.h"

#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kOrg = u"org-a"_s;

// Encodes a one-colour image as PNG in memory. PNG is lossless and stores the dimensions, so a
// decoded preview can be compared with the size passed in.
QByteArray pngOf(QSize size)
{
    // A QImage made from a size has uninitialised pixels, so it is filled before it is encoded.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    // The buffer writes through a pointer to bytes, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A window around the page: its theme and its language.
struct PageWindow
{
    // Members are destroyed in reverse order, so strings goes first, and the page with it, while
    // the theme around them still stands. Keep this declaration above strings.
    ThemeScope theme;
    AppStringsScope strings;
    // Borrowed: valid as long as this window, since the language scope deletes the page. A test
    // must not use the page after its PageWindow has gone out of scope.
    AiDevelopmentPage *page = nullptr;

    // Takes the page; the language scope deletes it.
    PageWindow(AiDevelopmentPage *shown, VantleBrightness brightness, bool chinese, QSize size)
        : theme(VantleAppTheme::standard(brightness))
        , strings(chinese ? AppStrings::chinese() : AppStrings::english())
        , page(shown)
    {
        // Nested from the inside out and sized before show(), so the page meets its theme, its
        // language and its final size from the first frame.
        strings.setChild(page);
        theme.setChild(&strings);
        theme.resize(size);
        theme.show();
        // A test can read widgets straight after construction, because the first layout has
        // already been worked through here.
        settle();
    }

    // Alternates event delivery with the page's flush, so that events posted by one flush are
    // delivered in the next round. It moves no clock and waits for no real time. What the fourth
    // flush posts stays queued until events are processed again, so later effects are polled with
    // QTRY_VERIFY.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            page->flush();
        }
    }
};

// Presses a widget as assistive technology would, through its accessibility interface instead of
// mouse events. False means that the widget offers no press action, which a test uses to prove
// that a row cannot be opened. True means only that the action was triggered; its effect may
// follow later.
bool press(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    // doAction returns nothing, so the offered actions are asked for first; otherwise a widget
    // without a press would look the same as one that was pressed.
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// Needs a live widget that has an accessibility interface. The state is a copy taken at this
// moment, so it is asked for again after each change.
QAccessible::State accessibleState(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->state();
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around every test and,
// for a test with a matching _data slot, around every row of its table. The helpers below the
// slots are plain private members so that they are not run as tests.
class TestAiDevelopmentPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void signedOutShowsOnlyTheSignInText();
    void layoutFollowsTheWidth_data();
    void layoutFollowsTheWidth();
    void loadingRingInTheTitleBar();
    void restoredTurnsRead_data();
    void restoredTurnsRead();
    void bubbleShowsPreviewsOrNames();
    void runningTurn_data();
    void runningTurn();
    void chevronAndRowsThroughAccessibility();
    void footerLines();
    void backGuard_data();
    void backGuard();
    void routeGuardFollowsThePage();
    void projectsSectionToggles();
    void eachChatKeepsItsList();
    void screenshots_data();
    void screenshots();

private:
    AiDevelopmentPage *makePage();
    QString makeProject(const QString &name);
    std::shared_ptr<ProjectChats> openProject(AiDevelopmentPage &page, const QString &path);
    std::shared_ptr<DevelopmentTurn> addTurn(const std::shared_ptr<ProjectWorkspace> &chat,
                                             const QString &task);
    QList<DevelopmentTurnRow *> turnRows(const AiDevelopmentPage &page) const;

    // Lives for the whole run, because the environment variable set in initTestCase points into
    // it; cleanup leaves it alone.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folders;
    // Handed by reference to pages, turns and services, and captured as a raw pointer by the held
    // preparation. It must outlive them, which works because tests keep their windows as locals
    // that are gone before cleanup.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SessionFixture> m_session;
    // Shared with the task that holds back the model catalogue; cancelling it ends that task's
    // wait.
    std::shared_ptr<CancelToken> m_release;
};

// Must run before any session or page exists, so that data stored under the XDG data directory
// lands in a temporary folder and not in the home of whoever runs the tests. Reduced motion is
// forced on so that checks do not depend on animations. If the folder cannot be made, the failed
// QVERIFY keeps the tests from running.
void TestAiDevelopmentPage::initTestCase()
{
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
    ReducedMotion::instance().setOverride(true);
}

// Leaves the session signed in with the team organisation current, the same one addTurn gives to
// its turns. The memberships are set before signing in, and the switch is awaited so that no test
// starts halfway through it.
void TestAiDevelopmentPage::init()
{
    m_folders = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>();
    m_release = CancelToken::create();
    m_session = std::make_unique<SessionFixture>();
    m_session->setMemberships(
        Json::array({SessionFixture::membership(u"personal-1"_s, u"personal"_s),
                     SessionFixture::membership(kOrg, u"team"_s)}));
    m_session->signIn();
    awaitTask(m_session->controller->switchOrg(kOrg));
}

// Cancels first, while the clock that the held task waits on still exists, and only then releases
// session, clock and folders. With the clock gone first, a task still waiting would be left with a
// dangling pointer.
void TestAiDevelopmentPage::cleanup()
{
    m_release->cancel();
    m_session.reset();
    m_clock.reset();
    m_folders.reset();
}

// Returns a page without a parent; the caller passes it on to a PageWindow or a navigator. The
// page owns its state, but the state is given the fixture's controller, preferences and clock by
// reference, so the page must be gone before cleanup.
AiDevelopmentPage *TestAiDevelopmentPage::makePage()
{
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, *m_clock);
    // The catalogue never arrives: the page stays as it was built.
    ManualClock *clock = m_clock.get();
    std::shared_ptr<CancelToken> release = m_release;
    // The captures belong to the lambda and not to the coroutine frame. They are used only to
    // create the wait, and nothing after the suspension touches them, so the task does not depend
    // on the lambda outliving it.
    state->setPrepare([clock, release](DevelopmentPreparation) -> QCoro::Task<DevelopmentAgent> {
        // The 24 hours pass only on the manual clock, and the longest step any test takes is 65
        // seconds, so the wait does not run out. Should it return after a cancel, the throw below
        // still keeps an agent from being produced.
        QCoro::Task<> held = clock->wait(24h, release);
        co_await std::move(held);
        throw DevelopmentException(&DevAgentTexts::noDevelopmentModels);
    });
    return new AiDevelopmentPage(std::move(state), *m_clock);
}

// The folder is created first because canonicalFilePath returns an empty string for a path that
// does not exist. Resolving links matters where the temporary directory is itself reached through
// one: the path then has a single spelling.
QString TestAiDevelopmentPage::makeProject(const QString &name)
{
    const QString path = m_folders->path() + u'/' + name;
    QDir().mkpath(path);
    return QFileInfo(path).canonicalFilePath();
}

// Opens the project through the state's own perform and blocks until it has finished, so capturing
// the state by reference is enough. The chats are then looked up by the very same path string. The
// project opened last becomes the current one, which backGuard relies on.
std::shared_ptr<ProjectChats> TestAiDevelopmentPage::openProject(AiDevelopmentPage &page,
                                                                 const QString &path)
{
    AiDevelopmentPageState &state = page.state();
    awaitTask(state.perform([&state, path]() { return state.openProject(path); }));
    return state.projectChats(path);
}

// Appends straight to the chat's turns and bypasses sending. The turn is not done, has no running
// stopwatch and is not the chat's current turn, so it reads as queued until the test changes it.
// No signal is sent: emit changed afterwards to make it show.
std::shared_ptr<DevelopmentTurn>
TestAiDevelopmentPage::addTurn(const std::shared_ptr<ProjectWorkspace> &chat, const QString &task)
{
    auto turn = std::make_shared<DevelopmentTurn>(task,
                                                  QList<DevelopmentAttachment>(),
                                                  DevelopmentAccess::workspaceWrite,
                                                  std::nullopt,
                                                  kOrg,
                                                  *m_clock);
    chat->turns.append(turn);
    return turn;
}

// Collects the turn rows in list order. Items that are no turns, such as the footer, are passed
// over, and so is a row the list has no widget for at the moment. An index equals the turn's index
// only if all turns have widgets. Without a list, as when signed out, the result is empty.
QList<DevelopmentTurnRow *> TestAiDevelopmentPage::turnRows(const AiDevelopmentPage &page) const
{
    QList<DevelopmentTurnRow *> rows;
    WindowedListView *list = page.messageList();
    if (!list)
        return rows;
    for (int row = 0; row < list->itemModel()->rowCount(); ++row) {
        if (QWidget *widget = list->widgetForRow(row)) {
            if (auto *turn = widget->findChild<DevelopmentTurnRow *>())
                rows.append(turn);
        }
    }
    return rows;
}

// The list is first shown to exist while signed in, so that its absence after signing out means
// something.
void TestAiDevelopmentPage::signedOutShowsOnlyTheSignInText()
{
    PageWindow window(makePage(), VantleBrightness::Light, false, {1000, 700});
    QVERIFY(window.page->messageList());
    QVERIFY(window.page->allowsPop());

    awaitTask(m_session->controller->signOut());
    window.settle();
    QCOMPARE(window.page->messageList(), nullptr);
    auto *text = window.page->findChild<QLabel *>(u"ai-development-sign-in"_s);
    QVERIFY(text && text->isVisible());
    QCOMPARE(text->text(), u"Sign in and reopen AI Development to continue."_s);
    // The ring is looked up and used directly: it has to remain in the page, only hidden, after
    // signing out.
    QVERIFY(!window.page->findChild<CircularProgressIndicator *>(u"ai-development-models-loading"_s)
                 ->isVisible());
    QVERIFY(window.page->allowsPop());
}

// 760 and 759 stand on the two sides of the switch from wide to compact. 1,400 shows that the
// sidebar grows with the window, 280 instead of 224. The 0 of the compact row is not compared,
// since the width is checked only in the wide layout.
void TestAiDevelopmentPage::layoutFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("sidebar");
    QTest::newRow("760") << 760 << true << 224;
    QTest::newRow("759") << 759 << false << 0;
    QTest::newRow("1,400") << 1400 << true << 280;
}

void TestAiDevelopmentPage::layoutFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    QFETCH(int, sidebar);

    PageWindow window(makePage(), VantleBrightness::Light, false, {width, 700});
    // The page's body is the whole window here: no title bar in the body's way.
    window.page->resize(width, 700);
    window.settle();
    // Folds the layout check into a number, so that a failure names the width. At 759 a wide
    // layout would give -1, and the comparison would report -1 against 759.
    const int bodyWidth = window.page->currentLayout().wide == wide ? width : -1;
    QCOMPARE(bodyWidth, width);
    QCOMPARE(window.page->sidebar()->isVisible(), wide);
    if (wide)
        QCOMPARE(window.page->sidebar()->width(), sidebar);

    // The compact layout opens the list with the projects section, expanded with no project.
    auto *section =
        window.page->messageList()->findChild<QWidget *>(u"ai-development-projects-section"_s);
    // In the wide layout the section may be missing or merely hidden. In the compact one it must
    // exist, and because a failed comparison returns from the test, the lookups in it below never
    // start from a null section.
    QCOMPARE(section != nullptr && section->isVisible(), !wide);
    if (!wide) {
        QVERIFY(window.page->isProjectsSectionExpanded());
        auto *toggle = section->findChild<DevelopmentDisclosureButton *>();
        QCOMPARE(toggle->text(), u"Projects"_s);
        QVERIFY(accessibleState(toggle).expanded);
    }
    // Expected in both layouts, since no project has been opened in this test.
    auto *hint = window.page->messageList()->findChild<QLabel *>(u"ai-development-hint"_s);
    QVERIFY(hint && hint->isVisible());
    QCOMPARE(hint->text(), u"Open or create a project to begin."_s);
}

void TestAiDevelopmentPage::loadingRingInTheTitleBar()
{
    PageWindow window(makePage(), VantleBrightness::Light, false, {1000, 700});
    auto *ring =
        window.page->findChild<CircularProgressIndicator *>(u"ai-development-models-loading"_s);
    QVERIFY(ring);
    // The catalogue is asked for after the first frame.
    m_clock->advance(1ms);
    window.settle();
    // The ring has to agree with the state whichever way its flag stands. Tooltip and size are
    // compared only while models are loading.
    QCOMPARE(ring->isVisible(), window.page->state().loadingModels());
    if (window.page->state().loadingModels()) {
        QCOMPARE(ring->toolTip(), u"Loading models…"_s);
        QCOMPARE(ring->size(), QSize(24, 24));
    }
}

void TestAiDevelopmentPage::restoredTurnsRead_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("en") << false;
    QTest::newRow("zh") << true;
}

// Three finished turns cover the three status forms: seconds only, minutes with the gateway and
// model, and interrupted. None of them ran here; the first two take their duration from
// restoredSeconds.
void TestAiDevelopmentPage::restoredTurnsRead()
{
    QFETCH(bool, chinese);
    AiDevelopmentPage *page = makePage();
    PageWindow window(page, VantleBrightness::Light, chinese, {1000, 800});
    const std::shared_ptr<ProjectChats> project = openProject(*page, makeProject(u"demo"_s));
    const std::shared_ptr<ProjectWorkspace> chat = project->active();

    // The trailing underscore keeps this name and long_ clear of C++ keywords.
    const std::shared_ptr<DevelopmentTurn> short_ = addTurn(chat, u"Fix the build"_s);
    short_->done = true;
    // 59 is the last value without a minutes part; 60 in the next turn must read "1m 0s", with the
    // zero seconds kept.
    short_->restoredSeconds = 59;
    short_->reply = u"Fixed the include path."_s;
    const std::shared_ptr<DevelopmentTurn> long_ = addTurn(chat, u"Add tests"_s);
    long_->done = true;
    long_->restoredSeconds = 60;
    long_->gatewayModel = u"Model X"_s;
    // This one activity is what turns the second status into a button; the first turn has none and
    // keeps a plain label.
    long_->record({.order = 0, .kind = DevelopmentActivityKind::command, .title = u"make test"_s});
    const std::shared_ptr<DevelopmentTurn> stopped = addTurn(chat, u"Refactor"_s);
    stopped->done = true;
    // With no duration set, the status is the single word for interrupted, and being steered as
    // well adds nothing to it.
    stopped->interrupted = true;
    stopped->steered = true;
    Q_EMIT page->state().changed();
    window.settle();

    const QList<DevelopmentTurnRow *> rows = turnRows(*page);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0)->statusText(), chinese ? u"用时 59 秒"_s : u"Worked for 59s"_s);
    QCOMPARE(rows.at(1)->statusText(),
             chinese ? u"用时 1 分钟 0 秒 \u00b7 KESTRIN 网关 \u00b7 Model X"_s
                     : u"Worked for 1m 0s \u00b7 KESTRIN Gateway \u00b7 Model X"_s);
    QCOMPARE(rows.at(2)->statusText(), chinese ? u"已中断"_s : u"Interrupted"_s);
    // Without activities the status is a plain label; with them, a button.
    QCOMPARE(rows.at(0)->summaryButton(), nullptr);
    QVERIFY(rows.at(1)->summaryButton());
    // A recorded command alone gives no shortcut here, the turn being finished.
    QVERIFY(!rows.at(1)->shortcutButton());
    auto *reply = rows.at(0)->findChild<QLabel *>(u"ai-development-reply"_s);
    QVERIFY(reply);
    QCOMPARE(reply->text(), u"Fixed the include path."_s);
    QVERIFY(reply->textInteractionFlags() & Qt::TextSelectableByMouse);
    // A QLabel guesses its format by default and would render a reply that looks like markup.
    // Plain text shows what was answered, character by character.
    QCOMPARE(reply->textFormat(), Qt::PlainText);
    QCOMPARE(rows.at(2)->findChild<QLabel *>(u"ai-development-reply"_s), nullptr);
}

// One attachment for each way of showing it: without a preview, its name joins the bubble's text;
// with a readable preview, it becomes an image; with unreadable bytes, it falls back to a name
// label of its own.
void TestAiDevelopmentPage::bubbleShowsPreviewsOrNames()
{
    AiDevelopmentPage *page = makePage();
    PageWindow window(page, VantleBrightness::Light, false, {1000, 800});
    const std::shared_ptr<ProjectChats> project = openProject(*page, makeProject(u"demo"_s));
    const std::shared_ptr<DevelopmentTurn> turn = addTurn(project->active(), u"Look at these"_s);
    turn->done = true;
    turn->attachmentNames = {u"notes.txt"_s, u"shot.png"_s, u"broken.png"_s};
    // The keys are positions in attachmentNames: 1 is shot.png and 2 is broken.png. Position 0,
    // notes.txt, has no entry.
    turn->imagePreviews = DevelopmentTurn::Previews{{1, pngOf({40, 30})}, {2, "not an image"}};
    Q_EMIT page->state().changed();
    window.settle();

    const QList<DevelopmentTurnRow *> rows = turnRows(*page);
    QCOMPARE(rows.size(), 1);
    auto *text = rows.at(0)->findChild<QLabel *>(u"ai-development-bubble-text"_s);
    QCOMPARE(text->text(), u"Look at these\nnotes.txt"_s);
    const QList<QLabel *> images =
        rows.at(0)->findChildren<QLabel *>(u"ai-development-bubble-image"_s);
    QCOMPARE(images.size(), 1);
    // The image carries the file's name for assistive technology, since the name is not written in
    // the bubble.
    QCOMPARE(images.at(0)->accessibleName(), u"shot.png"_s);
    QCOMPARE(images.at(0)->pixmap().size(), QSize(40, 30));
    auto *name = rows.at(0)->findChild<QLabel *>(u"ai-development-bubble-name"_s);
    QVERIFY(name);
    QCOMPARE(name->text(), u"broken.png"_s);
    // The bubble may not exceed its maximum width, and its right edge, mapped into the row, must
    // reach the row's end with one pixel to spare for rounding.
    auto *bubble = rows.at(0)->findChild<QWidget *>(u"ai-development-bubble"_s);
    QVERIFY(bubble->width() <= DevelopmentTurnRow::kBubbleMaxWidth);
    // At the end of the line.
    QVERIFY(bubble->mapTo(rows.at(0), QPoint(bubble->width(), 0)).x() >= rows.at(0)->width() - 1);
}

void TestAiDevelopmentPage::runningTurn_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("en") << false;
    QTest::newRow("zh") << true;
}

// Takes one turn through its whole life while a second one waits: preparing, thinking, activities,
// running commands, expanded details, finished. The order of the steps matters, as each builds on
// the fields left by the one before.
void TestAiDevelopmentPage::runningTurn()
{
    QFETCH(bool, chinese);
    AiDevelopmentPage *page = makePage();
    PageWindow window(page, VantleBrightness::Light, chinese, {1000, 800});
    const std::shared_ptr<ProjectChats> project = openProject(*page, makeProject(u"demo"_s));
    const std::shared_ptr<ProjectWorkspace> chat = project->active();
    const std::shared_ptr<DevelopmentTurn> running = addTurn(chat, u"Build it"_s);
    const std::shared_ptr<DevelopmentTurn> queued = addTurn(chat, u"Then test"_s);
    // Both turns were created alike; only being the chat's current turn makes the first read as
    // preparing and leaves the second queued.
    chat->currentTurn = running;
    Q_EMIT page->state().changed();
    window.settle();

    QList<DevelopmentTurnRow *> rows = turnRows(*page);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0)->statusText(), chinese ? u"准备执行"_s : u"Preparing to run"_s);
    QCOMPARE(rows.at(1)->statusText(), chinese ? u"排队中"_s : u"Queued"_s);
    // Looked up once and used again at the very end, so the footer has to survive every refresh in
    // between.
    auto *footer = page->messageList()->findChild<DevelopmentWorkspaceFooter *>();
    QVERIFY(footer && footer->indicator());

    // Starting the stopwatch is what moves the status from preparing to thinking. The clock has
    // not moved, hence "Elapsed 0s" in the label below; statusText leaves the elapsed part out.
    running->startStopwatch();
    Q_EMIT page->state().changed();
    window.settle();
    rows = turnRows(*page);
    QCOMPARE(rows.at(0)->statusText(), chinese ? u"正在思考中"_s : u"Thinking"_s);
    // Without activities: a plain label, no shortcut, even while running.
    QVERIFY(rows.at(0)->liveHeader());
    QCOMPARE(rows.at(0)->summaryButton(), nullptr);
    QCOMPARE(rows.at(0)->shortcutButton(), nullptr);
    auto *label = rows.at(0)->findChild<QLabel *>(u"ai-development-run-status"_s);
    QCOMPARE(label->text(),
             chinese ? u"正在思考中 \u00b7 已用时 0s"_s : u"Thinking \u00b7 Elapsed 0s"_s);

    // Activities without a command: no shortcut.
    running->record({.order = 0,
                     .kind = DevelopmentActivityKind::fileEdited,
                     .title = u"src/main.cpp"_s,
                     .running = false});
    Q_EMIT page->state().changed();
    window.settle();
    rows = turnRows(*page);
    QVERIFY(rows.at(0)->summaryButton());
    QCOMPARE(rows.at(0)->shortcutButton(), nullptr);

    // The shortcut shows the running command of highest order.
    running->record({.order = 1,
                     .kind = DevelopmentActivityKind::command,
                     .title = u"make"_s,
                     .running = true});
    running->record({.order = 2,
                     .kind = DevelopmentActivityKind::command,
                     .title = u"ctest"_s,
                     .running = true});
    // Has the highest order of all, 3, but is no longer running, so it must not win over ctest
    // with order 2.
    running->record(
        {.order = 3, .kind = DevelopmentActivityKind::command, .title = u"ls"_s, .running = false});
    Q_EMIT page->state().changed();
    window.settle();
    rows = turnRows(*page);
    QVERIFY(rows.at(0)->shortcutButton());
    QCOMPARE(rows.at(0)->shortcutButton()->text(), u"ctest"_s);
    QVERIFY(accessibleState(rows.at(0)->shortcutButton()).collapsed);
    // Only the running turn's row was bound again; the queued one kept its parts.
    QCOMPARE(rows.at(1)->statusText(), chinese ? u"排队中"_s : u"Queued"_s);

    // No changed signal follows this step: the live header must pick up the time from the clock
    // itself. 65 seconds read as "1m5s" here, whereas the finished turn below writes "1m 5s".
    m_clock->advance(65s);
    window.settle();
    QCOMPARE(rows.at(0)->summaryButton()->text(),
             chinese ? u"正在思考中 \u00b7 已用时 1分5s"_s : u"Thinking \u00b7 Elapsed 1m5s"_s);

    // The shortcut expands the run details.
    QVERIFY(press(rows.at(0)->shortcutButton()));
    // Expansion is kept in the turn and not in the row, so it lasts when rows are rebuilt. It is
    // polled because the press may take effect only later.
    QTRY_VERIFY(running->expanded);
    window.settle();
    rows = turnRows(*page);
    // With the details open the shortcut has gone, and all four recorded activities, orders 0 to
    // 3, have rows, finished ones included.
    QCOMPARE(rows.at(0)->shortcutButton(), nullptr);
    QCOMPARE(rows.at(0)->findChildren<DevelopmentActivityRow *>().size(), 4);

    // No restoredSeconds is set, so the final duration comes from the stopwatch, stopped at 65
    // seconds.
    running->stopStopwatch();
    running->done = true;
    chat->currentTurn = nullptr;
    Q_EMIT page->state().changed();
    window.settle();
    rows = turnRows(*page);
    QCOMPARE(rows.at(0)->statusText(), chinese ? u"用时 1 分钟 5 秒"_s : u"Worked for 1m 5s"_s);
    QCOMPARE(rows.at(0)->liveHeader(), nullptr);
    QVERIFY(!footer->indicator());
}

// Opens the run details and then a single activity purely by accessible presses, and checks that
// both report being expanded.
void TestAiDevelopmentPage::chevronAndRowsThroughAccessibility()
{
    AiDevelopmentPage *page = makePage();
    PageWindow window(page, VantleBrightness::Light, false, {1000, 800});
    const std::shared_ptr<ProjectChats> project = openProject(*page, makeProject(u"demo"_s));
    const std::shared_ptr<DevelopmentTurn> turn = addTurn(project->active(), u"Build"_s);
    turn->done = true;
    // Adds the line saying that only recent activity is shown, which is looked for once the
    // details are open.
    turn->activityTrimmed = true;
    turn->record({.order = 4,
                  .kind = DevelopmentActivityKind::command,
                  .title = u"make all"_s,
                  .details = u"exit 2"_s,
                  .failed = true});
    turn->record({.order = 5, .kind = DevelopmentActivityKind::fileAdded, .title = u"README.md"_s});
    Q_EMIT page->state().changed();
    window.settle();

    // value(0) yields null for an empty list where at(0) would assert, so a missing row ends in an
    // ordinary test failure.
    DevelopmentTurnRow *row = turnRows(*page).value(0);
    QVERIFY(row && row->summaryButton());
    QVERIFY(accessibleState(row->summaryButton()).collapsed);
    QVERIFY(press(row->summaryButton()));
    QTRY_VERIFY(turn->expanded);
    window.settle();
    row = turnRows(*page).value(0);
    QVERIFY(accessibleState(row->summaryButton()).expanded);
    QVERIFY(row->findChild<QLabel *>(u"ai-development-activity-trimmed"_s));
    QCOMPARE(row->findChild<QLabel *>(u"ai-development-activity-trimmed"_s)->text(),
             u"Showing recent activity."_s);

    const QList<DevelopmentActivityRow *> activities =
        row->findChildren<DevelopmentActivityRow *>();
    QCOMPARE(activities.size(), 2);
    DevelopmentActivityRow *command = activities.at(0);
    QCOMPARE(command->order(), 4);
    QVERIFY(command->isExpandable());
    // The header puts the failed status in front of the title; the tooltip holds the title alone.
    QCOMPARE(command->header()->text(), u"Command failed make all"_s);
    QCOMPARE(command->header()->toolTip(), u"make all"_s);
    QVERIFY(!activities.at(1)->isExpandable());
    // A row without anything to unfold must not offer a press action at all, so press reports
    // false.
    QVERIFY(!press(activities.at(1)->header()));

    QVERIFY(press(command->header()));
    QVERIFY(command->isExpanded());
    // Asked relative to the activity row, so the answer does not depend on whether the list has
    // scrolled it into view.
    QVERIFY(command->detail()->isVisibleTo(command));
    // The detail text is the title and the details joined by a line break.
    QCOMPARE(command->detail()->text(), u"make all\nexit 2"_s);
    // Any of the three signs of a fixed-width font will do, because the family actually found
    // depends on the fonts of the machine.
    QVERIFY(command->detail()->font().fixedPitch() ||
            command->detail()->font().styleHint() == QFont::Monospace ||
            QFontInfo(command->detail()->font()).fixedPitch());
    QVERIFY(accessibleState(command->header()).expanded);

    // A new activity rebuilds the list; the open row stays open by its order.
    turn->record({.order = 6, .kind = DevelopmentActivityKind::message, .title = u"Done"_s});
    // Along with the new activity the turn is made the running one again, so this also covers
    // going back from finished to live.
    turn->done = false;
    project->active()->currentTurn = turn;
    Q_EMIT page->state().changed();
    window.settle();
    row = turnRows(*page).value(0);
    const QList<DevelopmentActivityRow *> after = row->findChildren<DevelopmentActivityRow *>();
    QCOMPARE(after.size(), 3);
    QVERIFY(after.at(0)->isExpanded());
}

// Error and notice can stand side by side, and neither brings up the progress line or the
// indicator.
void TestAiDevelopmentPage::footerLines()
{
    AiDevelopmentPage *page = makePage();
    PageWindow window(page, VantleBrightness::Light, false, {1000, 800});
    const std::shared_ptr<ProjectChats> project = openProject(*page, makeProject(u"demo"_s));
    const std::shared_ptr<ProjectWorkspace> chat = project->active();
    chat->error = u"The chat failed"_s;
    chat->notice = u"A notice"_s;
    Q_EMIT page->state().changed();
    window.settle();
    auto *footer = page->messageList()->findChild<DevelopmentWorkspaceFooter *>();
    QVERIFY(footer);
    QVERIFY(footer->errorLine()->isVisible());
    QCOMPARE(footer->errorLine()->text(), u"The chat failed"_s);
    QVERIFY(footer->errorLine()->textInteractionFlags() & Qt::TextSelectableByMouse);
    QCOMPARE(footer->noticeLine()->text(), u"A notice"_s);
    QVERIFY(!footer->progressLine()->isVisible());
    QVERIFY(!footer->indicator());

    // Being busy is enough for the indicator, even though the chat has no current turn.
    chat->busy = true;
    Q_EMIT page->state().changed();
    window.settle();
    QVERIFY(footer->indicator());
    QCOMPARE(footer->indicator()->accessibleName(), u"Working"_s);
}

// The guard cares about unfinished work in any open project, but only while its user is signed in;
// finished turns do not hold the page.
void TestAiDevelopmentPage::backGuard_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("nothing going on") << u"none"_s << true;
    QTest::newRow("a chat applying its review") << u"busy chat"_s << false;
    QTest::newRow("a review in a project not current") << u"review elsewhere"_s << false;
    QTest::newRow("a review, then signed out") << u"review signed out"_s << true;
    QTest::newRow("a finished turn") << u"finished"_s << true;
}

void TestAiDevelopmentPage::backGuard()
{
    QFETCH(QString, how);
    QFETCH(bool, allowed);
    AiDevelopmentPage *page = makePage();
    PageWindow window(page, VantleBrightness::Light, false, {1000, 800});
    const QString first = makeProject(u"first"_s);
    const std::shared_ptr<ProjectChats> one = openProject(*page, first);
    const std::shared_ptr<ProjectChats> two = openProject(*page, makeProject(u"second"_s));
    // The second project is current from here on, so a review placed in the first one tests the
    // project that is not on view.
    QVERIFY(page->state().project() == two);

    QDir().mkpath(m_folders->path() + u"/review"_s);
    if (how == u"busy chat"_s) {
        two->active()->busy = true;
        two->recordDraft();
    } else if (how.startsWith(u"review"_s)) {
        // Both review rows come through here, matched by their common prefix; signing out further
        // down is the only difference between them.
        one->active()->review = std::make_shared<DevelopmentReview>(DevelopmentReview::Parts{
            .projectPath = first, .directory = m_folders->path() + u"/review"_s});
        one->recordDraft();
    } else if (how == u"finished"_s) {
        addTurn(two->active(), u"Done"_s)->done = true;
        two->recordDraft();
    }
    if (how == u"review signed out"_s)
        awaitTask(m_session->controller->signOut());
    // Asked without settling the window first: the answer has to come from the state as it stands,
    // not from a later refresh.
    QCOMPARE(page->allowsPop(), allowed);
}

// Follows the same guard through registry, router, navigator and shell: first a refusal with a
// review open, then the way out after signing out.
void TestAiDevelopmentPage::routeGuardFollowsThePage()
{
    // The area as the module registers it, with this test's page.
    AppAreaRegistry registry;
    // Becomes null by itself when the page is deleted, which is how the test sees that leaving has
    // disposed of it.
    QPointer<AiDevelopmentPage> opened;
    AppArea area;
    area.id = u"ai-development"_s;
    area.page = [this, &opened](const AppAreaContext &) {
        opened = makePage();
        return opened.data();
    };
    area.allowPop = [](const QWidget *page) {
        return DevAgentModule::workspacePageAllowsPop(page);
    };
    area.railDestination = DesktopRailDestination::aiDevelopment;
    registry.add(area);

    ThemeScope window;
    auto *navigator = new AppNavigator;
    window.setChild(navigator);
    // A route beneath the page gives the navigator something to go back to: depth 2 with the page
    // open, 1 after leaving.
    navigator->push(AppRoute::page(new QWidget, u"home"_s));
    window.resize(1000, 700);
    window.show();
    AppRouter router(registry, [navigator](const QWidget *) { return navigator; });
    QVERIFY(router.open(u"ai-development"_s, {}, nullptr, AppRouter::Origin::rail));
    QVERIFY(opened);
    QCOMPARE(navigator->depth(), 2);

    const QString path = makeProject(u"demo"_s);
    const std::shared_ptr<ProjectChats> project = openProject(*opened, path);
    QDir().mkpath(m_folders->path() + u"/review"_s);
    project->active()->review = std::make_shared<DevelopmentReview>(DevelopmentReview::Parts{
        .projectPath = path, .directory = m_folders->path() + u"/review"_s});
    project->recordDraft();

    // Refused without a word: the page stays and nothing asks; "Create Chat" goes through the
    // same guard and starts nothing.
    ChatService chats(*m_session->client, *m_clock);
    ChatShellState shell(*m_session->controller, chats, *m_clock);
    shell.setContentNavigator(navigator);
    QVERIFY(!navigator->currentRoute()->allowsPop());
    QVERIFY(!navigator->maybePop());
    // Serves as the witness for a new chat: it stays the same when the guard refuses and rises by
    // one when leaving is allowed.
    const int generation = shell.chatGeneration();
    shell.startNewChat();
    QCOMPARE(shell.chatGeneration(), generation);
    QCOMPARE(navigator->depth(), 2);
    QVERIFY(opened);

    // Once its user is gone nothing on the page can be reached: leaving is allowed and
    // disposes it.
    awaitTask(m_session->controller->signOut());
    QVERIFY(navigator->currentRoute()->allowsPop());
    shell.startNewChat();
    QCOMPARE(shell.chatGeneration(), generation + 1);
    // Polled, because the page may be deleted only once control is back in the event loop.
    QTRY_VERIFY(!opened);
    QCOMPARE(navigator->depth(), 1);
}

// At 640 the page is below the 760 limit and so uses the compact layout, where this section stands
// in the list. It is closed by an accessible press and opened again by a mouse click, so both ways
// are covered.
void TestAiDevelopmentPage::projectsSectionToggles()
{
    AiDevelopmentPage *page = makePage();
    PageWindow window(page, VantleBrightness::Light, false, {640, 700});
    auto *toggle = page->messageList()->findChild<DevelopmentDisclosureButton *>(
        u"ai-development-projects-toggle"_s);
    QVERIFY(toggle);
    auto *content = page->messageList()->findChild<QWidget *>(u"ai-development-projects-content"_s);
    QVERIFY(page->isProjectsSectionExpanded());
    // Visibility is asked relative to the toggle's parent, which tells a folded section from one
    // that is merely out of view.
    QVERIFY(content->isVisibleTo(toggle->parentWidget()));
    QVERIFY(press(toggle));
    // The page's own flag changes at once; the widgets are checked only after settling.
    QVERIFY(!page->isProjectsSectionExpanded());
    window.settle();
    QVERIFY(!content->isVisibleTo(toggle->parentWidget()));
    QVERIFY(accessibleState(toggle).collapsed);
    QTest::mouseClick(toggle, Qt::LeftButton);
    window.settle();
    QVERIFY(page->isProjectsSectionExpanded());
    QVERIFY(accessibleState(toggle).expanded);
}

// Forty turns in a window 500 high do not fit, so the list has a scroll position worth keeping.
// Going to another chat and back must bring up the same list widget, still at its end.
void TestAiDevelopmentPage::eachChatKeepsItsList()
{
    AiDevelopmentPage *page = makePage();
    PageWindow window(page, VantleBrightness::Light, false, {1000, 500});
    const std::shared_ptr<ProjectChats> project = openProject(*page, makeProject(u"demo"_s));
    const std::shared_ptr<ProjectWorkspace> first = project->active();
    for (int i = 0; i < 40; ++i)
        addTurn(first, u"Turn "_s + QString::number(i))->done = true;
    project->recordDraft();
    Q_EMIT page->state().changed();
    window.settle();
    WindowedListView *firstList = page->messageList();
    firstList->scrollToBottom(false);
    const int bottom = firstList->distanceFromBottom();
    QCOMPARE(bottom, 0);

    // The first chat was recorded above, so the project's draft is now a different chat.
    const std::shared_ptr<ProjectWorkspace> second = project->draft();
    page->state().selectChat(project, second);
    Q_EMIT page->state().changed();
    window.settle();
    // Compared by pointer, since both lists carry the same object name and a lookup by name could
    // not tell them apart.
    QVERIFY(page->messageList() != firstList);
    QCOMPARE(page->messageList()->objectName(), u"ai-development-workspace"_s);

    page->state().selectChat(project, first);
    Q_EMIT page->state().changed();
    window.settle();
    QCOMPARE(page->messageList(), firstList);
    QCOMPARE(firstList->distanceFromBottom(), 0);
}

// Two themes, two languages and two widths make eight rows. 1100 gives the wide layout and 640 the
// compact one, and the row name states all three choices.
void TestAiDevelopmentPage::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("width");
    for (const bool dark : {false, true}) {
        for (const bool zh : {false, true}) {
            for (const int width : {1100, 640}) {
                QTest::addRow("%s %s %d", dark ? "dark" : "light", zh ? "zh" : "en", width)
                    << dark << zh << width;
            }
        }
    }
}

// Renders a finished, expanded turn above a running one and saves a picture for each row,
// replacing the file from an earlier run. The checks after the saving make sure that the footer is
// really in view.
void TestAiDevelopmentPage::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    QFETCH(int, width);
    AiDevelopmentPage *page = makePage();
    PageWindow window(
        page, dark ? VantleBrightness::Dark : VantleBrightness::Light, chinese, {width, 760});
    const std::shared_ptr<ProjectChats> project = openProject(*page, makeProject(u"demo"_s));
    const std::shared_ptr<ProjectWorkspace> chat = project->active();
    const std::shared_ptr<DevelopmentTurn> first =
        addTurn(chat, u"Add a README with build steps"_s);
    first->done = true;
    first->restoredSeconds = 75;
    first->gatewayModel = u"GPT Demo"_s;
    first->attachmentNames = {u"notes.txt"_s};
    first->reply = u"I added README.md with the build and test steps."_s;
    first->record({.order = 0,
                   .kind = DevelopmentActivityKind::command,
                   .title = u"cmake --build build"_s,
                   .details = u"[100%] Built target demo"_s});
    first->record(
        {.order = 1, .kind = DevelopmentActivityKind::fileAdded, .title = u"README.md"_s});
    first->record(
        {.order = 2, .kind = DevelopmentActivityKind::tool, .title = u"search"_s, .failed = true});
    // Set directly on the turn, so its three activities are unfolded in the picture without any
    // press.
    first->expanded = true;
    const std::shared_ptr<DevelopmentTurn> second = addTurn(chat, u"Run the tests"_s);
    second->startStopwatch();
    second->record({.order = 0,
                    .kind = DevelopmentActivityKind::command,
                    .title = u"ctest --output-on-failure"_s,
                    .running = true});
    chat->currentTurn = second;
    Q_EMIT page->state().changed();
    window.settle();
    // The window is settled once before this step, so that the live header exists when the clock
    // moves on by 12 seconds, and once after it to show the new time.
    m_clock->advance(12s);
    window.settle();

    // Saving a pixmap creates no directories and would just return false without this.
    QDir().mkpath(u"/tmp/shots/ai_development"_s);
    const QString name = u"/tmp/shots/ai_development/page_%1_%2_%3.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s, QString::number(width));
    QVERIFY(window.theme.grab().save(name));
    QCOMPARE(turnRows(*page).size(), 2);
    auto *footer = page->messageList()->findChild<DevelopmentWorkspaceFooter *>();
    QVERIFY(footer && footer->indicator() && footer->indicator()->isVisible());
    QVERIFY(footer->height() >= footer->indicator()->height());
    // isVisible stays true for a widget that is scrolled out of its viewport; a visible region
    // that is not empty proves that some of the footer can be seen.
    QVERIFY(!footer->visibleRegion().isEmpty());
    QVERIFY(footer->indicator()->height() >= 16);
}

// The class with Q_OBJECT is declared in a source file, so the generated moc code has to be
// included after it for the test to link.
QTEST_MAIN(TestAiDevelopmentPage)
#include "tst_ai_development_page.moc"
