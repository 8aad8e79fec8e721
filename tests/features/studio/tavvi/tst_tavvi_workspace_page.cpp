/*
 * Drives the Tavvi workspace screens as a user would, by mouse, keyboard and accessible actions,
 * and checks the state, the widgets and the requests that result. Layout tests put a single view
 * in a bare themed Frame and resize it. Workflow tests build a Harness, which signs in to an
 * in-process development service, loads a fixture project and pushes its page on a navigator. Most
 * steps change the page's state or press a control, then poll with the QTRY macros, because the
 * page answers through the event loop. The picture tests walk the same screens in both languages
 * and themes and save an image at each stop.
 */
#include "features/studio/desktop/studio_desktop_save_shortcut.h"
#include "features/studio/desktop/tavvi_desktop_workflow.h"
#include "features/studio/desktop/tavvi_desktop_workspace.h"
#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_book_page.h"
#include "features/studio/tavvi/tavvi_desktop_episodes.h"
#include "features/studio/tavvi/tavvi_field.h"
#include "features/studio/tavvi/tavvi_media_page.h"
#include "features/studio/tavvi/tavvi_script_import.h"
#include "features/studio/tavvi/tavvi_scroll_memory.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/windowed_list_view.h"
#include "platform/desktop/compact_back_button.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/dev_service/tavvi.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Folder of the saved pictures. Only shoot() creates it, so code that saves a picture straight
// into it has to come after a shoot() call.
const QString kShots = u"/tmp/shots/tavvi-workspace"_s;
const QString kPersonal = u"personal-1"_s;
const QString kReadOnly = u"dev-readonly-org"_s;
// The path saves() counts PUT requests for. It names the default fixture project, so saves() says
// nothing about a harness opened on another project.
const char kProjectPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern";

// Runs look once per language and theme, with the suffix of its shots.
void forEachLook(const std::function<void(bool, VantleBrightness, const QString &)> &look)
{
    // Four rounds, with English before Chinese and light before dark. The suffixes are
    // "-en-light", "-en-dark", "-zh-light" and "-zh-dark", which keeps a look's pictures from
    // overwriting those of another.
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            look(chinese,
                 brightness,
                 (chinese ? u"-zh"_s : u"-en"_s) +
                     (brightness == VantleBrightness::Dark ? u"-dark"_s : u"-light"_s));
        }
    }
}

// The workspace of the fixture project in a window over the development service.
struct Harness
{
    // Builds the screen in dependency order: service routes, sign-in, window, then the project and
    // the page. By the end the window is active and the page has finished loading, so a test can
    // act at once without waiting for the first load.
    explicit Harness(const QString &org = kPersonal,
                     bool chinese = false,
                     VantleBrightness brightness = VantleBrightness::Light,
                     const QString &projectId = u"dev-tavvi-lantern"_s)
        : window(chinese ? AppStrings::chinese() : AppStrings::english())
    {
        // The routes are registered before sign-in and before the first request. They are
        // registered only if the fixture file loads.
        DevServiceFixtures fixtures;
        if (fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            registerTavviDevService(session.service, fixtures.area(u"tavvi"_s));
        // Memberships are set before signing in. The third one, "org-b", is there as a target for
        // switching organisation while a page is open.
        session.setMemberships(
            Json::array({SessionFixture::membership(kPersonal, u"personal"_s),
                         SessionFixture::membership(kReadOnly, u"organization"_s),
                         SessionFixture::membership(u"org-b"_s, u"organization"_s)}));
        session.signIn();
        // The personal organisation needs no switch, so the session stays as sign-in left it. Any
        // other one is switched to and awaited before the service is asked for that organisation's
        // data.
        if (org != kPersonal)
            awaitTask(session.controller->switchOrg(org));
        tavvi = std::make_shared<TavviService>(*session.client, *session.preferences);
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(1280, 820);
        // A blank route lies beneath the workspace, so that Back has a page to return to. The
        // tests that leave the workspace depend on it.
        navigator->push(AppRoute::page(new QWidget));
        window.show();
        QApplication::setActiveWindow(&window);
        // The page's constructor takes a finished session and project, so both are awaited here,
        // for the same organisation, before the page is built.
        const TavviSession tavviSession = awaitTask(tavvi->session(org));
        const TavviProject project = awaitTask(tavvi->project(org, projectId));
        page = new TavviWorkspacePage(project, tavviSession, tavvi, *session.controller);
        navigator->push(TavviWorkspacePage::route(page));
        // Keyboard steps need an active window: pressSave() sends its key to the application's
        // focus widget, and other tests check hasFocus().
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(!page->state().loading());
    }

    // Looks up a descendant of the window by object name and type, and gives null when there is
    // none. Tests use this both ways, polling until a dialog exists and polling until it is gone.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }
    QWidget *top() const { return navigator->currentRoute()->widget; }
    qsizetype saves() const { return session.service.requests("PUT", kProjectPath).size(); }
    // Counts requests under the Tavvi prefix whatever their method, so an unchanged count also
    // rules out reads and polling, not just saves.
    qsizetype tavviRequests() const
    {
        qsizetype count = 0;
        for (const RecordedRequest &request : session.service.requests())
            count += request.path.startsWith(u"/api/studio/tavvi"_s) ? 1 : 0;
        return count;
    }
    void pressSave() const
    {
        // Only the shortcut stage of a key press is sent, with the focused widget as its target.
        // No ordinary key event follows, so the letter can't be typed into a field and change the
        // draft by accident.
        qt_sendShortcutOverrideEvent(
            QApplication::focusWidget(), 0, Qt::Key_S, Qt::ControlModifier, u"s"_s, false);
    }
    // The page is told its state changed, as after any edit of a field.
    void edit(const char *key, const char *value)
    {
        // The value is written before the setter is called, so whatever refreshes on that notice
        // reads the new value.
        page->state().editDraft()[key] = value;
        page->state().setTasksOpen(false);
    }
    void shoot(const QString &name)
    {
        // The short wait lets pending layout and painting run before the window is grabbed. A
        // picture that can't be written fails the test.
        QTest::qWait(60);
        QDir().mkpath(kShots);
        QVERIFY(window.grab().save(kShots + u'/' + name + u".png"_s));
    }

    // Member order matters here. Members are destroyed in reverse, so the window and the widgets
    // in it go before the service handle, and that goes before the session whose client and
    // preferences it was built on.
    SessionFixture session;
    std::shared_ptr<TavviService> tavvi;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    // A guarded pointer, which turns null when the page is destroyed. Tests read "!page" as proof
    // that the page was really left, and must not use a reference to its state after that.
    QPointer<TavviWorkspacePage> page;
};

// A view alone in a themed window at a size.
struct Frame
{
    Frame() { theme.resize(1200, 800); }
    void show(QWidget *view, QSize size)
    {
        // The size is set before showing and the events are processed afterwards, so a test can
        // read the view's layout directly after this call.
        theme.setChild(view);
        theme.resize(size);
        theme.show();
        QCoreApplication::processEvents();
    }
    TavviDesktopWorkspace::ScrollMemory remember()
    {
        // The callback keeps a pointer to this Frame, so it may be called only while the Frame
        // exists.
        return [this](QAbstractScrollArea *area, const QString &key) {
            memory.follow(area, key);
        };
    }
    ThemeScope theme{VantleAppTheme::standard(VantleBrightness::Light)};
    TavviScrollMemory memory;
};

} // namespace

// Qt Test runs the private slots in the order declared and feeds a slot from the one with the same
// name plus "_data". Each test builds its own Harness or Frame, so none relies on the state an
// earlier one left.
class TestTavviWorkspacePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shellCollapsesBelow680_data();
    void shellCollapsesBelow680();
    void shellKeepsTheChosenState();
    void workflowPanelBySize_data();
    void workflowPanelBySize();

    void saveShortcutOnlyWhileSaving();
    void dirtyBackAsksFirst();
    void captionsAloneKeepSaveOffButAsk();
    void organisationSwitchShowsOnlyTheNotice();
    void accessibleDrive();
    void hundredEpisodesKeepWidgetsBounded();
    void shots();
    void versionRowInTheSheet();
    void scriptStageDrive();
    void scriptStageShots();
    void assetStageShots();
    void assetStageAccessibleDrive();
    void shotAndExportStages();
    void shotAndExportStagesByAccessibility();
};

void TestTavviWorkspacePage::shellCollapsesBelow680_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<bool>("toggle");
    // The two rows sit on either side of the limit: at 679 the navigation is forced narrow and
    // offers no toggle, at 680 it is wide and has one.
    QTest::newRow("679") << 679 << true << false;
    QTest::newRow("680") << 680 << false << true;
}

void TestTavviWorkspacePage::shellCollapsesBelow680()
{
    QFETCH(int, width);
    QFETCH(bool, collapsed);
    QFETCH(bool, toggle);
    Frame frame;
    auto *shell = new TavviDesktopWorkspace(frame.remember(), new QWidget);
    frame.show(shell, QSize(width, 600));
    QCOMPARE(shell->shownCollapsed(), collapsed);
    QCOMPARE(shell->toggleShown(), toggle);
    QCOMPARE(shell->navigationWidth(),
             collapsed ? TavviDesktopWorkspace::kCollapsedWidth
                       : TavviDesktopWorkspace::kExpandedWidth);
    // Below the limit the toggle must not exist at all. Merely hiding it would still let findChild
    // find it and fail this check.
    QCOMPARE(shell->findChild<QWidget *>(u"tavvi-navigation-toggle"_s) != nullptr, toggle);
}

// Separates two states: collapsed() is what the user chose, shownCollapsed() is what the current
// width allows. A narrow window may override the choice but must not overwrite it.
void TestTavviWorkspacePage::shellKeepsTheChosenState()
{
    Frame frame;
    auto *shell = new TavviDesktopWorkspace(frame.remember(), new QWidget);
    frame.show(shell, QSize(900, 600));
    auto *toggle = shell->findChild<QAbstractButton *>(u"tavvi-navigation-toggle"_s);
    QVERIFY(toggle);
    // The first pass chooses the narrow form at 900. Shrinking to 600 forces that form anyway, and
    // at 900 again the navigation must still be narrow, because the choice was kept.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(shell->collapsed());
    frame.theme.resize(600, 600);
    QTRY_VERIFY(shell->shownCollapsed());
    frame.theme.resize(900, 600);
    QTRY_COMPARE(shell->navigationWidth(), TavviDesktopWorkspace::kCollapsedWidth);
    // The second pass chooses the wide form. At 600 the navigation is shown narrow while
    // collapsed() stays false, and that is why it opens again at 900.
    shell->setCollapsed(false);
    frame.theme.resize(600, 600);
    QTRY_VERIFY(shell->shownCollapsed());
    QVERIFY(!shell->collapsed());
    frame.theme.resize(900, 600);
    QTRY_COMPARE(shell->navigationWidth(), TavviDesktopWorkspace::kExpandedWidth);
}

void TestTavviWorkspacePage::workflowPanelBySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("select");
    // Each limit has a row on both sides. The index is 0 below 680, then 160, and 220 from 960 on,
    // where the 300 wide right panel also appears. A fixed footer needs a width below 960 and a
    // height of at least 270, so 800 by 269 loses it and 800 by 270 has it. The card select shows
    // only below 680.
    QTest::newRow("679") << QSize(679, 500) << 0 << 0 << true << true;
    QTest::newRow("680") << QSize(680, 500) << 160 << 0 << true << false;
    QTest::newRow("959") << QSize(959, 500) << 160 << 0 << true << false;
    QTest::newRow("960") << QSize(960, 500) << 220 << 300 << false << false;
    QTest::newRow("269 high") << QSize(800, 269) << 160 << 0 << false << false;
    QTest::newRow("270 high") << QSize(800, 270) << 160 << 0 << true << false;
    QTest::newRow("wide and low") << QSize(1000, 200) << 220 << 300 << false << false;
}

void TestTavviWorkspacePage::workflowPanelBySize()
{
    QFETCH(QSize, size);
    QFETCH(int, index);
    QFETCH(int, right);
    QFETCH(bool, fixed);
    QFETCH(bool, select);
    Frame frame;
    auto *header = new QLabel(u"header"_s);
    auto *footer = new QLabel(u"footer"_s);
    // The panel receives the header and footer once and moves these same widgets between its
    // areas. The test keeps the pointers so that it can ask where each one is now.
    auto *panel = new TavviDesktopWorkflow(frame.remember(), header, new QLabel(u"card"_s), footer);
    panel->setDeck({.title = u"Storyboard"_s,
                    .labels = {u"a"_s, u"b"_s},
                    .index = 1,
                    .storageKey = u"0:images:1"_s});
    frame.show(panel, size);
    // The resize may still be travelling through the layouts, so the size is polled first. The
    // values read after it depend on that size.
    QTRY_COMPARE(panel->size(), size);
    QCOMPARE(panel->indexWidth(), index);
    QCOMPARE(panel->rightPanelWidth(), right);
    QCOMPARE(panel->footerFixed(), fixed);
    QCOMPARE(panel->findChild<QWidget *>(u"tavvi-desktop-card-select"_s)->isVisibleTo(panel),
             select);
    // The table needs no column for this, as the right panel has a width only in the wide layout.
    // The footer then has exactly one home: the actions panel when wide, the fixed slot when
    // "fixed" is set, and otherwise the scrolling editor area.
    const bool wide = right > 0;
    QWidget *fixedSlot = panel->findChild<QWidget *>(u"tavvi-desktop-fixed-footer"_s);
    QCOMPARE(footer->parentWidget() == fixedSlot, fixed);
    QCOMPARE(panel->findChild<QWidget *>(u"tavvi-desktop-actions"_s)->isAncestorOf(header), wide);
    QCOMPARE(panel->findChild<QWidget *>(u"tavvi-desktop-actions"_s)->isAncestorOf(footer), wide);
    QCOMPARE(panel->editorArea()->isAncestorOf(footer), !wide && !fixed);
    // Through every other size and back, the same places.
    for (const QSize other : {QSize(1000, 600), QSize(700, 200), QSize(600, 600), size}) {
        // The detour takes the footer through all three homes: 1000 by 600 puts it in the actions
        // panel, 700 by 200 in the editor area and 600 by 600 in the fixed slot. The last size is
        // the row's own, so the checks after the loop can expect the starting places again.
        frame.theme.resize(other);
        QTRY_COMPARE(panel->size(), other);
    }
    QCOMPARE(footer->parentWidget() == fixedSlot, fixed);
    QCOMPARE(panel->editorArea()->isAncestorOf(footer), !wide && !fixed);
    QCOMPARE(panel->editorArea()->isAncestorOf(header), !wide);
}

// The same key is pressed in three situations: with nothing changed, after an edit, and again once
// the save is done. Only the middle press may send a request.
void TestTavviWorkspacePage::saveShortcutOnlyWhileSaving()
{
    Harness harness;
    QToolButton *save = harness.page->saveButton();
    QCOMPARE(save->toolTip(), u"Save changes (\u2318S)"_s);
    QVERIFY(!save->isEnabled());
    harness.pressSave();
    // A request that must not happen can't be polled for, so the test gives it a fixed time to
    // show up and then checks the count.
    QTest::qWait(50);
    QCOMPARE(harness.saves(), 0);
    harness.edit("title", "The Lantern Ferry, cut two");
    QVERIFY(save->isEnabled());
    harness.pressSave();
    QTRY_COMPARE(harness.saves(), 1);
    // The service records the request before the page has dealt with the answer. The draft counts
    // as saved only when the page is no longer busy, so that is awaited before dirty() is read.
    QTRY_VERIFY(!harness.page->state().busy());
    QVERIFY(!harness.page->state().dirty());
    QVERIFY(!save->isEnabled());
    harness.pressSave();
    QTest::qWait(50);
    QCOMPARE(harness.saves(), 1);
}

void TestTavviWorkspacePage::dirtyBackAsksFirst()
{
    Harness harness;
    harness.edit("title", "Unsaved");
    // With unsaved changes maybePop() returns false and leaves the page in place. The question
    // opens through the event loop, hence the polling for it.
    QVERIFY(!harness.navigator->maybePop());
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    QTest::mouseClick(harness.find<QPushButton>(u"tavvi-confirm-cancel"_s), Qt::LeftButton);
    QTRY_VERIFY(!harness.find(u"tavvi-confirm-dialog"_s));
    QCOMPARE(harness.top(), harness.page.data());
    // The question is asked afresh after a cancel. This time it is accepted, which destroys the
    // page, and the count of 0 shows that leaving discards the edit instead of saving it.
    harness.navigator->maybePop();
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    QTest::mouseClick(harness.find<QPushButton>(u"tavvi-confirm-accept"_s), Qt::LeftButton);
    QTRY_VERIFY(!harness.page);
    QCOMPARE(harness.saves(), 0);
}

void TestTavviWorkspacePage::captionsAloneKeepSaveOffButAsk()
{
    Harness harness;
    // Captions are kept in the media state, outside the draft that Save sends. They must not
    // enable Save, yet they would be lost on leaving, so Back still has to ask.
    harness.page->state().media().captions =
        Json::array({{{"start", 0}, {"end", 1}, {"text", "hello"}}});
    harness.page->state().setTasksOpen(false);
    QVERIFY(!harness.page->saveButton()->isEnabled());
    QVERIFY(!harness.navigator->maybePop());
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    QTest::mouseClick(harness.find<QPushButton>(u"tavvi-confirm-cancel"_s), Qt::LeftButton);
    QTRY_VERIFY(!harness.find(u"tavvi-confirm-dialog"_s));
    QCOMPARE(harness.top(), harness.page.data());
}

void TestTavviWorkspacePage::organisationSwitchShowsOnlyTheNotice()
{
    Harness harness;
    awaitTask(harness.session.controller->switchOrg(u"org-b"_s));
    // The page has to notice the switch by itself. From then on it shows only the notice, and its
    // save button is hidden.
    QTRY_VERIFY(harness.page->state().scopeChanged());
    QCOMPARE(harness.page->views()->currentWidget()->objectName(), u"tavvi-workspace-changed"_s);
    QCOMPARE(harness.find<QLabel>(u"tavvi-workspace-changed-text"_s)->text(),
             u"Your account or organization changed. Go back and reopen the project."_s);
    QVERIFY(!harness.page->saveButton()->isVisible());
    // The count is taken after the notice is up, so requests made by the switch itself don't
    // matter. A late edit and the save key must then add nothing to it.
    const qsizetype before = harness.tavviRequests();
    harness.page->state().editDraft()["title"] = "Late edit";
    harness.pressSave();
    QTest::qWait(300);
    QCOMPARE(harness.tavviRequests(), before);
    // Leaving asks nothing.
    QVERIFY(harness.navigator->maybePop());
    QTRY_VERIFY(!harness.page);
}

void TestTavviWorkspacePage::accessibleDrive()
{
    Harness harness;
    // Every step by the controls' accessible actions, as a screen reader presses them.
    const auto press = [](QAbstractButton *button) {
        QVERIFY(button);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        QVERIFY(face && face->actionInterface());
        // The click may take effect after doAction() has returned, so callers poll for the result
        // instead of reading it on the next line.
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    const auto named = [&harness](const QString &name) {
        return harness.find<QAbstractButton>(name);
    };
    // This reference points into the page and ends with it. After the last Back press only the
    // guarded page pointer is used.
    TavviWorkspacePageState &state = harness.page->state();
    press(named(u"tavvi-material-1"_s));
    QTRY_COMPARE(state.navigation().stage, 0);
    QTRY_VERIFY(named(u"tavvi-script-expand"_s));
    press(named(u"tavvi-script-expand"_s));
    QTRY_COMPARE(harness.page->views()->currentWidget()->objectName(), u"tavvi-script-editor"_s);
    // The revision is taken while the editor is open. Closing it must raise the number by exactly
    // one, so that Back counts as a single step of navigation.
    const qint64 revision = state.navigation().revision;
    QWidget *editor = harness.find(u"tavvi-script-fullscreen-editor"_s);
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClicks(editor, u"Rain. "_s);
    // The draft is read straight after the keystrokes, without polling, so the editor has to pass
    // its text on as it is typed and not only when it closes.
    QVERIFY(JsonRead::string(state.draft(), "script").contains(u"Rain. "_s));
    // Back closes the editor and never leaves the page from it.
    press(harness.page->appBar()->impliedBackButton());
    QTRY_VERIFY(!state.navigation().scriptEditorOpen);
    QCOMPARE(state.navigation().revision, revision + 1);
    QCOMPARE(harness.top(), harness.page.data());
    press(named(u"tavvi-step-2"_s));
    QTRY_COMPARE(state.navigation().stage, 2);
    QCOMPARE(state.deckKey(), u"images"_s);
    // The typed script made the draft dirty. Saving here and waiting for the page to settle is
    // what lets the next Back leave without a question.
    press(harness.page->saveButton());
    QTRY_COMPARE(harness.saves(), 1);
    QTRY_VERIFY(!state.dirty() && !state.busy());
    press(harness.page->appBar()->impliedBackButton());
    QTRY_VERIFY(!harness.page);
}

// Guards the windowing of the episode list: the number of row widgets must follow the height of
// the view, not the number of episodes.
void TestTavviWorkspacePage::hundredEpisodesKeepWidgetsBounded()
{
    Frame frame;
    auto *episodes = new TavviDesktopEpisodes(frame.memory);
    frame.show(episodes, QSize(900, 700));
    // Builds a model with episodes numbered from 1 to count. The same list goes into the document
    // and into the episode field, so the two agree, and opening an episode does nothing.
    const auto modelOf = [](int count) {
        TavviDesktopWorkspaceModel model;
        Json list = Json::array();
        for (int i = 1; i <= count; ++i)
            list.push_back({{"number", i}, {"title", ""}, {"script", "line"}, {"shots", {}}});
        model.document = {{"episodes", list}};
        model.episodes = list;
        model.onOpenEpisode = [](qint64, std::optional<int>) {
        };
        return model;
    };
    episodes->setModel(modelOf(10), {});
    QTRY_VERIFY(episodes->list()->boundRowCount() > 0);
    const int tenRows = episodes->list()->boundRowCount();
    episodes->setModel(modelOf(100), {});
    QTRY_VERIFY(episodes->list()->boundRowCount() > 0);
    // Ten episodes give the baseline for this view size. A hundred may bind at most two rows more
    // and must stay below 20 in any case, so a list that made one widget per episode would fail on
    // both counts.
    QVERIFY(episodes->list()->boundRowCount() <= tenRows + 2);
    QVERIFY(episodes->list()->boundRowCount() < 20);
}

// Takes six pictures for each mix of language, theme and organisation: 2 by 2 by 2 mixes give 48
// files. The read-only ones get a further "-readonly" in their names.
void TestTavviWorkspacePage::shots()
{
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            for (const QString &org : {kPersonal, kReadOnly}) {
                const QString suffix =
                    (chinese ? u"-zh"_s : u"-en"_s) +
                    (brightness == VantleBrightness::Dark ? u"-dark"_s : u"-light"_s) +
                    (org == kReadOnly ? u"-readonly"_s : QString());
                Harness harness(org, chinese, brightness);
                harness.shoot(u"episodes"_s + suffix);
                harness.page->state().selectDesktopSection(TavviDesktopSection::editor, 2);
                harness.shoot(u"workflow"_s + suffix);
                // 900 lies below the 960 limit, so the workflow has no right panel. 640 lies below
                // 680, so the navigation is forced narrow as well. The full size is restored
                // before the sheet is opened.
                harness.window.resize(900, 700);
                harness.shoot(u"workflow-medium"_s + suffix);
                harness.window.resize(640, 700);
                harness.shoot(u"collapsed"_s + suffix);
                harness.window.resize(1280, 820);
                QTest::mouseClick(harness.find<QToolButton>(u"tavvi-more-actions"_s),
                                  Qt::LeftButton);
                QTRY_VERIFY(harness.find(u"tavvi-more-actions-sheet"_s));
                harness.shoot(u"more-actions"_s + suffix);
                QTest::mouseClick(harness.find<QToolButton>(u"tavvi-more-actions-close"_s),
                                  Qt::LeftButton);
                QTRY_VERIFY(!harness.find(u"tavvi-more-actions-sheet"_s));
                harness.page->state().selectDesktopSection(TavviDesktopSection::overview);
                harness.shoot(u"overview"_s + suffix);
            }
        }
    }
}

// The sheet's version row, pressed as a screen reader does: the sheet closes and the question
// stands alone, shot in both themes and languages.
void TestTavviWorkspacePage::versionRowInTheSheet()
{
    forEachLook([](bool chinese, VantleBrightness brightness, const QString &suffix) {
        Harness harness(kPersonal, chinese, brightness);
        QTest::mouseClick(harness.find<QToolButton>(u"tavvi-more-actions"_s), Qt::LeftButton);
        QTRY_VERIFY(harness.find(u"tavvi-more-actions-sheet"_s));
        // The version control is looked for inside the sheet's own slot, so a control of the same
        // name elsewhere in the window can't satisfy the check.
        QWidget *slot = harness.find(u"tavvi-version-picker-slot"_s);
        QVERIFY(slot && slot->findChild<QWidget *>(u"tavvi-version-picker"_s));
        auto *button = slot->findChild<QToolButton *>(u"tavvi-new-version"_s);
        QVERIFY(button && button->isEnabled());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!harness.find(u"tavvi-more-actions-sheet"_s));
        QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
        harness.shoot(u"version-question"_s + suffix);
        QTest::mouseClick(harness.find<QPushButton>(u"tavvi-confirm-cancel"_s), Qt::LeftButton);
        QTRY_VERIFY(!harness.find(u"tavvi-confirm-dialog"_s));
        // Cancelling the question must leave the project untouched, so no PUT may have been sent.
        QCOMPARE(harness.saves(), 0);
    });
}

// Import, restore, the book's export and apply, each pressed as a screen reader does.
void TestTavviWorkspacePage::scriptStageDrive()
{
    Harness harness;
    // A screen reader's press; false for a disabled button.
    const auto press = [](QAbstractButton *button) {
        QVERIFY(button && ButtonDrive::drive(button, u"press action"_s));
    };
    const auto named = [&](const QString &name) {
        return harness.find<QAbstractButton>(name);
    };
    TavviWorkspacePageState &state = harness.page->state();
    state.selectDesktopSection(TavviDesktopSection::editor, 0, 0);
    QTRY_VERIFY(named(u"tavvi-script-import"_s));

    // Holds both the imported file and the exported one. The folder and its contents are removed
    // when the test ends.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"imported.md"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("# Imported\nMei rows across.\n");
    file.close();
    // Stands in for the file dialog and answers with the prepared path at once. The path is
    // captured by the closure, not copied into the coroutine, so the picker has to stay set until
    // the import has finished.
    setTavviScriptPicker(
        [path](QWidget *, FileDialogOptions) -> QCoro::Task<std::optional<QString>> {
            co_return path;
        });
    press(named(u"tavvi-script-import"_s));
    // The file's text must reach the draft unchanged, with its heading line and the final line
    // break.
    QTRY_COMPARE(JsonRead::string(state.draft(), "script"), u"# Imported\nMei rows across.\n"_s);
    // The setter names no page, so the replacement isn't tied to this harness. It is cleared as
    // soon as the import has landed.
    setTavviScriptPicker({});

    press(named(u"tavvi-script-history-open"_s));
    QTRY_VERIFY(named(u"tavvi-script-restore-0"_s));
    press(named(u"tavvi-script-restore-0"_s));
    // Entry 0 of the history is the newest text that was replaced. The import pushed the fixture's
    // script there, so restoring entry 0 brings that script back.
    QTRY_COMPARE(JsonRead::string(state.draft(), "script"), u"Mei misses the ferry."_s);
    const Json &versions = state.draft().at("webDetails").at("scriptVersions");
    // A restore is itself undoable: the text it replaced, here the imported one, becomes the new
    // entry 0.
    QCOMPARE(JsonRead::string(versions.at(0), "script"), u"# Imported\nMei rows across.\n"_s);

    press(named(u"tavvi-book"_s));
    QTRY_VERIFY(harness.find<TavviBookPage>(u"tavvi-book-page"_s));
    auto *book = harness.find<TavviBookPage>(u"tavvi-book-page"_s);
    const QString target = folder.filePath(u"script.txt"_s);
    QString suggested;
    // Replaces the save dialog of this book page only. It notes the suggested file name for the
    // check below and returns a path in the temporary folder.
    book->setSaveDialog(
        [&](QWidget *, FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            suggested = options.suggestedName;
            co_return target;
        });
    // The text is taken before the export so that the file can be compared with it byte for byte
    // as UTF-8. Lines beginning with "=====" are the headers that divide the book into episodes.
    const QString text = book->editor()->toPlainText();
    QVERIFY(text.startsWith(u"===== "_s));
    press(book->exportButton());
    QTRY_VERIFY(QFile::exists(target));
    QCOMPARE(suggested, u"script.txt"_s);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), text.toUtf8());

    // A third header with one line of script is appended to the book. Applying it must give three
    // episodes, with the third holding just that line, without its header or the blank lines
    // around it.
    book->editor()->setPlainText(
        text + u"\n\n===== \u7b2c3\u96c6\uff1a =====\nMei reaches the far bank."_s);
    // The generation number is noted first because applying the book replaces the draft. A changed
    // number shows that the replacement took place.
    const quint64 generation = state.draftGeneration();
    press(book->applyButton());
    QTRY_COMPARE(harness.top(), harness.page.data());
    QVERIFY(state.draftGeneration() != generation);
    QCOMPARE(state.episodes().size(), std::size_t(3));
    QCOMPARE(JsonRead::string(state.episodes().at(2), "script"), u"Mei reaches the far bank."_s);
}

// The script card, the settings card, the history dialog and the book page in both themes
// and languages.
void TestTavviWorkspacePage::scriptStageShots()
{
    forEachLook([](bool chinese, VantleBrightness brightness, const QString &suffix) {
        Harness harness(kPersonal, chinese, brightness);
        TavviWorkspacePageState &state = harness.page->state();
        state.selectDesktopSection(TavviDesktopSection::editor, 0, 0);
        QTRY_VERIFY(harness.find(u"tavvi-script-card"_s));
        harness.shoot(u"script-card"_s + suffix);
        QTest::mouseClick(harness.find<QPushButton>(u"tavvi-script-history-open"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(harness.find(u"tavvi-script-history"_s));
        harness.shoot(u"script-history"_s + suffix);
        QTest::mouseClick(harness.find<QPushButton>(u"tavvi-script-history-cancel"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!harness.find(u"tavvi-script-history"_s));
        QTest::mouseClick(harness.find<QPushButton>(u"tavvi-book"_s), Qt::LeftButton);
        QTRY_VERIFY(harness.find(u"tavvi-book-page"_s));
        harness.shoot(u"book"_s + suffix);
        // The book was not edited, so it is simply popped. The workspace must be on top again
        // before the next card is selected.
        harness.navigator->pop();
        QTRY_COMPARE(harness.top(), harness.page.data());
        state.selectDesktopSection(TavviDesktopSection::editor, 0, 1);
        QTRY_VERIFY(harness.find(u"tavvi-settings-card"_s));
        harness.shoot(u"settings-card"_s + suffix);
    });
}

// The characters, scenes and creatures stage in both themes and languages: each tab, a prop,
// a card with its profile closed and open, and the refused delete of a scene in use.
void TestTavviWorkspacePage::assetStageShots()
{
    // The suffix decides the look here: "-zh-dark" starts with "-zh" and ends with "dark", which
    // gives the Chinese strings and the dark theme.
    for (const QString &suffix : {u"-en-light"_s, u"-en-dark"_s, u"-zh-light"_s, u"-zh-dark"_s}) {
        Harness harness(kPersonal,
                        suffix.startsWith(u"-zh"),
                        suffix.endsWith(u"dark") ? VantleBrightness::Dark
                                                 : VantleBrightness::Light);
        TavviWorkspacePageState &state = harness.page->state();
        state.selectDesktopSection(TavviDesktopSection::characters, 1);
        QTRY_VERIFY(harness.find(u"tavvi-asset-characters-0"_s));
        harness.shoot(u"assets-characters"_s + suffix);
        // Props count on the characters tab; only that tab offers the relationships.
        QStringList tabs;
        for (const ModalSelectOption &option :
             harness.find<ModalSelectField>(u"tavvi-asset-type"_s)->options())
            tabs.append(option.label);
        QCOMPARE(tabs,
                 suffix.startsWith(u"-zh")
                     ? QStringList({u"角色 3"_s, u"场景 2"_s, u"生物 1"_s})
                     : QStringList({u"Characters 3"_s, u"Scenes 2"_s, u"Creatures 1"_s}));
        QVERIFY(harness.find(u"tavvi-relationships"_s)->isVisible());
        auto *profile = harness.find<QToolButton>(u"tavvi-asset-profile-0"_s);
        QVERIFY(profile);
        QTest::mouseClick(profile, Qt::LeftButton);
        QVERIFY(harness.find(u"tavvi-asset-aliases-0"_s)->isVisible());
        harness.shoot(u"assets-profile-open"_s + suffix);
        // The profile is closed again, so the prop's picture isn't taken with the first card's
        // profile left open.
        QTest::mouseClick(profile, Qt::LeftButton);
        // Card 2 is the third entry of the characters tab. The prop is counted there, which is how
        // that tab comes to 3.
        state.cardChanged(2);
        QTRY_VERIFY(harness.find(u"tavvi-asset-characters-2"_s));
        harness.shoot(u"assets-prop"_s + suffix);
        state.selectDesktopSection(TavviDesktopSection::creatures, 1);
        // Creatures share the "characters" list and keep their index in it. After the three
        // entries of the characters tab the creature is therefore number 3, not number 0 of its
        // own tab.
        QTRY_VERIFY(harness.find(u"tavvi-asset-characters-3"_s));
        harness.shoot(u"assets-creatures"_s + suffix);
        state.selectDesktopSection(TavviDesktopSection::scenes, 1);
        QTRY_VERIFY(harness.find(u"tavvi-asset-scenes-0"_s));
        // On the scenes tab the relationships control still exists but must be hidden, unlike the
        // navigation toggle, which is absent when not offered.
        QVERIFY(!harness.find(u"tavvi-relationships"_s)->isVisible());
        harness.shoot(u"assets-scenes"_s + suffix);
        QTest::mouseClick(harness.find<QPushButton>(u"tavvi-delete-scenes-0"_s), Qt::LeftButton);
        // The scene is in use, so the click must leave both scenes in the draft. The picture after
        // it records how the refusal is shown.
        QCOMPARE(int(state.draft().at("scenes").size()), 2);
        harness.shoot(u"assets-delete-refused"_s + suffix);
    }
}

// Add, rename, generate a reference and delete, each by the controls' accessible actions.
void TestTavviWorkspacePage::assetStageAccessibleDrive()
{
    Harness harness;
    TavviWorkspacePageState &state = harness.page->state();
    const auto press = [](QWidget *button) {
        QVERIFY(button && button->isEnabled());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        QVERIFY(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    const auto type = [&harness](const QString &name, const QString &text) {
        auto *field = harness.find<TavviField>(name);
        QVERIFY(field);
        // The text goes in through the accessible text interface of the inner editor, at position
        // 0, with no key events or focus involved.
        QAccessibleInterface *face =
            QAccessible::queryAccessibleInterface(field->input()->editor());
        QVERIFY(face && face->editableTextInterface());
        face->editableTextInterface()->insertText(0, text);
    };
    state.selectDesktopSection(TavviDesktopSection::characters, 1);
    QTRY_VERIFY(harness.find(u"tavvi-add-asset"_s));
    // The old size is also the index of the card about to be added: with four entries the new one
    // is number 4. All names below are built from it.
    const int count = int(state.draft().at("characters").size());
    press(harness.find(u"tavvi-add-asset"_s));
    const QString at = QString::number(count);
    QTRY_VERIFY(harness.find(u"tavvi-asset-characters-"_s + at));
    type(u"tavvi-asset-name-"_s + at, u"Wen"_s);
    type(u"tavvi-asset-description-"_s + at, u"A boatman in a straw hat"_s);
    // Reads the name from the state rather than from the field, which proves that accessible input
    // reaches the draft too.
    QCOMPARE(state.asset(u"characters"_s, count).at("name").get<QString>(), u"Wen"_s);
    press(harness.find(u"tavvi-character-reference-"_s + at));
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    press(harness.find(u"tavvi-confirm-accept"_s));
    // Making the reference is a job at the service, so this wait may last up to 30 seconds, beyond
    // the five that QTRY_VERIFY allows by default. The view must be visible, not merely created.
    QTRY_VERIFY_WITH_TIMEOUT(harness.find(u"tavvi-reference-view-"_s + at) &&
                                 harness.find(u"tavvi-reference-view-"_s + at)->isVisible(),
                             30000);
    harness.shoot(u"assets-drive-reference"_s);
    press(harness.find(u"tavvi-delete-characters-"_s + at));
    QTRY_COMPARE(int(state.draft().at("characters").size()), count);

    // A look adopted at the development service comes back as the character's reference.
    QCoro::Task<> adopting = state.adoptLook(u"dev-job-look-mei"_s);
    // The task has been started but not awaited, because it stops at a question that this test has
    // to answer. Awaiting it first would block on a click that comes only afterwards.
    QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
    press(harness.find(u"tavvi-confirm-accept"_s));
    awaitTask(std::move(adopting));
    // The character is looked up after the task has finished, so it shows the adopted state. The
    // job id must then appear in two places: the character's details and the reference itself.
    const Json &mei = state.asset(u"characters"_s, 0);
    QCOMPARE(tavviAssetDetails(state.draft(), mei).at("approvedLookJobId").get<QString>(),
             u"dev-job-look-mei"_s);
    QCOMPARE(state.assetReference(u"characters"_s, mei)->adoptedFrom, u"dev-job-look-mei"_s);
}

namespace {

// A second fixture project, whose shots already have takes and which already has an export. The
// shot and export tests open this one.
const QString kHarbour = u"dev-tavvi-harbour"_s;

void pressAccessibly(QWidget *control)
{
    QVERIFY(control);
    QVERIFY(ButtonDrive::drive(control, u"press action"_s));
}

// A select reached by focus, opened with the keyboard and chosen in its list.
void chooseAccessibly(ModalSelectField *select, int row)
{
    // The choice rebuilds the card, select included.
    const QPointer<ModalSelectField> field(select);
    QVERIFY(field);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    QVERIFY(accessible && accessible->actionInterface());
    // Follows the path of a keyboard user: focus, Space to open the menu, then Return on the
    // chosen row. Focus is awaited because the key is meant for a field that has it.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Space);
    QTRY_VERIFY(field->menu());
    QListView *list = field->menu()->optionList();
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    // Either outcome counts as done: the field was destroyed when its card was rebuilt, or it is
    // still there with its menu closed.
    QTRY_VERIFY(!field || !field->isMenuOpen());
}

} // namespace

// The storyboard (a shot with three takes, a shot whose chosen take went stale), the video
// stage, the generation settings and the export cards, in both themes and languages.
void TestTavviWorkspacePage::shotAndExportStages()
{
    // Each of the four looks gets its own harness and eight pictures: six of the whole window and
    // two of a single card.
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            const QString suffix =
                (chinese ? u"-zh"_s : u"-en"_s) +
                (brightness == VantleBrightness::Dark ? u"-dark"_s : u"-light"_s);
            Harness harness(kPersonal, chinese, brightness, kHarbour);
            TavviWorkspacePageState &state = harness.page->state();
            state.selectDesktopSection(TavviDesktopSection::editor, 2);
            QTRY_VERIFY(harness.find(u"tavvi-take-image-1"_s));
            harness.shoot(u"storyboard-takes"_s + suffix);
            // Grabs the card by itself, which renders the whole widget even where the window would
            // cut it off. The shoot() call just before has made the folder.
            QVERIFY(harness.find<QWidget>(u"tavvi-shot-card-1"_s)
                        ->grab()
                        .save(kShots + u"/storyboard-card"_s + suffix + u".png"_s));
            state.cardChanged(1);
            QTRY_VERIFY(harness.find(u"tavvi-take-image-2"_s));
            // The chosen take of this shot went stale, so the select must show no choice at all
            // rather than the outdated one.
            QVERIFY(!harness.find<ModalSelectField>(u"tavvi-take-image-2"_s)->value().isValid());
            harness.shoot(u"storyboard-stale"_s + suffix);
            QTest::mouseClick(harness.find<QPushButton>(u"tavvi-generation-settings"_s),
                              Qt::LeftButton);
            QTRY_VERIFY(harness.find(u"tavvi-shot-settings"_s));
            harness.shoot(u"shot-settings"_s + suffix);
            QTest::mouseClick(harness.find<QToolButton>(u"tavvi-shot-settings-close"_s),
                              Qt::LeftButton);
            QTRY_VERIFY(!harness.find(u"tavvi-shot-settings"_s));
            // Moves one step on from the storyboard, to the video stage, where the card of shot 1
            // is shown again.
            state.crossStep(1);
            QTRY_VERIFY(harness.find(u"tavvi-shot-card-1"_s));
            harness.shoot(u"video"_s + suffix);
            state.selectDesktopSection(TavviDesktopSection::editor, 4);
            QTRY_VERIFY(harness.find(u"tavvi-export-versions"_s));
            harness.shoot(u"export-versions"_s + suffix);
            state.cardChanged(1);
            // The transitions are part of the export selection, which is opened through the state
            // here. The accessible test opens it with its control.
            state.setReexportOpen(true);
            QTRY_VERIFY(harness.find(u"tavvi-transitions"_s));
            harness.shoot(u"export-selection"_s + suffix);
            QVERIFY(harness.find<QWidget>(u"tavvi-export-selection"_s)
                        ->grab()
                        .save(kShots + u"/export-selection-card"_s + suffix + u".png"_s));
        }
    }
}

// Choosing a take, exporting, previewing and a batch, each by the controls' accessible actions.
void TestTavviWorkspacePage::shotAndExportStagesByAccessibility()
{
    Harness harness(kPersonal, false, VantleBrightness::Light, kHarbour);
    TavviWorkspacePageState &state = harness.page->state();
    // Answers the question that comes before paid or long work starts, and waits for the dialog to
    // go so that a later lookup can't find the old one.
    const auto accept = [&harness] {
        QTRY_VERIFY(harness.find(u"tavvi-confirm-dialog"_s));
        pressAccessibly(harness.find<QPushButton>(u"tavvi-confirm-accept"_s));
        QTRY_VERIFY(!harness.find(u"tavvi-confirm-dialog"_s));
    };
    state.selectDesktopSection(TavviDesktopSection::editor, 2);
    state.cardChanged(1);
    QTRY_VERIFY(harness.find(u"tavvi-take-image-2"_s));
    chooseAccessibly(harness.find<ModalSelectField>(u"tavvi-take-image-2"_s), 0);
    // Checks the job that the shot now resolves to, not the select's text, since this job is what
    // the later steps work with.
    QTRY_COMPARE(state.shotJob(state.shots().at(1), u"image"_s)->id, u"dev-harbour-image-2-new"_s);

    state.selectDesktopSection(TavviDesktopSection::editor, 4);
    QTRY_VERIFY(harness.find(u"tavvi-export-preview"_s));
    pressAccessibly(harness.find<QPushButton>(u"tavvi-export-preview"_s));
    // The preview opens as a page of its own on the navigator. Popping it must bring back the same
    // workspace page.
    QTRY_VERIFY(qobject_cast<TavviMediaPage *>(harness.top()));
    harness.navigator->pop();
    QTRY_COMPARE(harness.top(), harness.page.data());

    state.cardChanged(1);
    QTRY_VERIFY(harness.find(u"recompose:dev-harbour-export"_s));
    // This button is driven by the toggle action, not the press action, as it switches the
    // selection open or shut. Its name ends with the id of the export it belongs to.
    QVERIFY(ButtonDrive::drive(harness.find<QToolButton>(u"recompose:dev-harbour-export"_s),
                               u"toggle action"_s));
    QTRY_VERIFY(state.media().reexportOpen);
    // The drive fails on a disabled button, so the test first waits until the export may be
    // started.
    QTRY_VERIFY(harness.find<QPushButton>(u"tavvi-export"_s)->isEnabled());
    pressAccessibly(harness.find<QPushButton>(u"tavvi-export"_s));
    accept();
    // New jobs are put at the front of the list, so the first entry is the export just accepted.
    QTRY_COMPARE(state.jobs().constFirst().kind, u"export"_s);
    // The development service finishes the export over a few polls.
    QTRY_VERIFY_WITH_TIMEOUT(!state.jobs().constFirst().polling() && !state.blocked(), 30000);

    // The video step's one unfinished shot: the service runs three tasks at a time at most.
    state.selectDesktopSection(TavviDesktopSection::editor, 3);
    QTRY_VERIFY(harness.find(u"tavvi-generation-settings"_s));
    pressAccessibly(harness.find<QPushButton>(u"tavvi-generation-settings"_s));
    QTRY_VERIFY(harness.find(u"tavvi-batch-video"_s));
    QTRY_VERIFY(harness.find<QPushButton>(u"tavvi-batch-video"_s)->isEnabled());
    pressAccessibly(harness.find<QPushButton>(u"tavvi-batch-video"_s));
    accept();
    // The front of the list is now the batch's video job. Its shot id must be 9, the one shot of
    // this project that still lacks a video.
    QTRY_COMPARE(state.jobs().constFirst().kind, u"video"_s);
    QCOMPARE(state.jobs().constFirst().shotId, std::optional<qint64>(9));
}

// Generates main() with the application object that widgets need. The test class is declared in a
// source file, so its generated meta-object code has to be included below, after the class.
QTEST_MAIN(TestTavviWorkspacePage)
#include "tst_tavvi_workspace_page.moc"
