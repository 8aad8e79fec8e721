/*
 * Drives the whole canvas page inside a real window, with navigation, theme and strings around it
 * and a development service answering its requests. Each test builds a harness, opens a canvas by
 * id, acts through the shortcut, the buttons or the accessibility interface, and then checks both
 * the page's state and the requests the service recorded. Loads, saves and dialogs finish later,
 * so results are polled with the QTRY macros. The screenshots test walks through the page's main
 * views and writes them as pictures for each theme and language.
 */
#include "features/studio/desktop/studio_desktop_canvas_layout.h"
#include "features/studio/desktop/studio_desktop_canvas_viewport.h"
#include "features/studio/desktop/studio_desktop_save_shortcut.h"
#include "features/studio/shared/studio_service.h"
#include "features/studio/studio_canvas_graph_view.h"
#include "features/studio/studio_canvas_workspace_page.h"
#include "features/studio/studio_canvas_workspace_page_state.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include "support/button_drive.h"
#include "support/dev_service/studio.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Created on demand by shoot; pictures from an earlier run are overwritten when the names match.
const QString kShots = u"/tmp/shots/studio-canvas"_s;

// One canvas page in a window of its own over the development service's studio.
struct PageHarness
{
    // Builds the widget chain from strings to theme to navigator, then the service and the
    // signed-in session. If the fixtures cannot be loaded, no studio routes are registered and the
    // constructor still finishes.
    explicit PageHarness(const AppStrings &texts = AppStrings::english(),
                         VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(1280, 860);
        DevServiceFixtures fixtures;
        if (fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            registerStudioDevService(session.service, fixtures.area(u"studio"_s));
        studio = std::make_unique<StudioService>(*session.client);
        session.signIn();
        // A blank page at the bottom of the stack gives the canvas page something to return to.
        // With a canvas open there are two routes, and one after leaving it.
        navigator->push(AppRoute::page(new QWidget));
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Must run before saves, or before anything else that uses page. It returns once loading has
    // ended, whether that brought a graph or an error. A failed check marks the test as failed but
    // leaves only this function, not the calling test.
    void open(const QString &id)
    {
        StudioCanvas canvas;
        canvas.id = id;
        canvas.title = u"Canvas"_s;
        page = new StudioCanvasWorkspacePage(canvas, *studio);
        navigator->push(StudioCanvasWorkspacePage::route(page));
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(!page->state().loading());
    }

    // Searches the whole window by object name and gives null when there is no such widget, so the
    // tests also use it to wait for a dialog to appear or go away.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return window.findChild<T *>(name);
    }

    // Needs a data-driven test, since the row's tag is part of the file name: "notice" in row
    // dark-zh becomes notice-dark-zh.png. That keeps the rows from overwriting one another.
    void shoot(const QString &name)
    {
        QTest::qWait(120);
        QDir().mkpath(kShots);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(window.grab().save(kShots + u'/' + name + u'-' + tag + u".png"_s));
    }

    // Counts the PUT requests for the open canvas as the service recorded them, so a save that the
    // service refused counts too.
    qsizetype saves() const
    {
        return session.service
            .requests("PUT",
                      "/api/studio/canvases/" + page->state().canvas().id.toUtf8() + "/graph")
            .size();
    }

    // Enters the key through Qt's shortcut handling at whichever widget has the focus, so the
    // window must be active. The text is always "s", which suits only combinations with that key.
    void press(QKeyCombination keys) const
    {
        qt_sendShortcutOverrideEvent(QApplication::focusWidget(),
                                     0,
                                     int(keys.key()),
                                     keys.keyboardModifiers(),
                                     u"s"_s,
                                     false);
    }

    // The order of these members matters on destruction, which runs from the last to the first:
    // the window goes with its page before the service that page uses, and the service goes before
    // the session whose client it was given.
    SessionFixture session;
    std::unique_ptr<StudioService> studio;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    // Null until open is called, and dangling once the page has been popped and deleted.
    StudioCanvasWorkspacePage *page = nullptr;
};

// Returns false instead of crashing when there is no interface or it offers no press action, so a
// caller can pass the result of a failed lookup straight to QVERIFY. True means the action was
// triggered, not that its effect is already visible.
bool pressAction(QAccessibleInterface *accessible)
{
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace

class TestStudioCanvasWorkspacePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shortcutSavesWithoutAClick_data();
    void shortcutSavesWithoutAClick();
    void staleSaveShowsServerMessageAndReloadRecovers();
    void leavingWhileDirtyAsks();
    void drivenThroughAccessibility();
    void screenshots_data();
    void screenshots();
};

// Runs before every test and every data row. The setting belongs to a process-wide instance, which
// is why cleanup has to take it back.
void TestStudioCanvasWorkspacePage::init()
{
    ReducedMotion::instance().setOverride(true);
}

void TestStudioCanvasWorkspacePage::cleanup()
{
    // An empty optional removes the override, where false would force the opposite value.
    ReducedMotion::instance().setOverride(std::nullopt);
}

void TestStudioCanvasWorkspacePage::shortcutSavesWithoutAClick_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("control") << int(Qt::ControlModifier);
    QTest::newRow("meta") << int(Qt::MetaModifier);
}

void TestStudioCanvasWorkspacePage::shortcutSavesWithoutAClick()
{
    QFETCH(int, modifiers);
    PageHarness harness;
    harness.open(u"canvas-moodboard"_s);
    // Nothing to save yet: the key does nothing.
    harness.press(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key_S));
    // There is nothing to poll for when no request is expected, so a fixed wait gives a wrongly
    // sent one time to arrive before the count.
    QTest::qWait(50);
    QCOMPARE(harness.saves(), 0);
    harness.page->state().moveNode(u"note-1"_s, QPointF(20, 0));
    QVERIFY(harness.page->saveButton()->isEnabled());
    harness.press(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key_S));
    // The request is recorded before its answer has been handled, so the clean state has to be
    // waited for separately.
    QTRY_COMPARE(harness.saves(), 1);
    QTRY_VERIFY(!harness.page->state().dirty());
    QVERIFY(!harness.page->saveButton()->isEnabled());
    QCOMPARE(harness.page->statusLabel()->text(), u"Saved"_s);
}

// The service refuses the first save of this canvas as stale. The local change must survive the
// refusal, and only a reload, which drops the change and fetches the current version, makes the
// next save pass.
void TestStudioCanvasWorkspacePage::staleSaveShowsServerMessageAndReloadRecovers()
{
    PageHarness harness;
    harness.open(u"canvas-storm"_s);
    // Four nodes and four edges are counted, while only three edges are drawn: the counter
    // includes the one whose node is missing.
    QCOMPARE(harness.page->countsLabel()->text(), u"4 / 4"_s);
    // The edge to the missing node is not drawn; the others are.
    QCOMPARE(harness.page->graphView()->drawnEdges().size(), 3);
    harness.page->state().moveNode(u"storm-note"_s, QPointF(0, 40));
    QVERIFY(ButtonDrive::drive(harness.page->saveButton(), u"click"_s));
    QTRY_VERIFY(!harness.page->state().saving());
    // A refused save must leave the page dirty, or the user could leave without being asked and
    // lose the move.
    QVERIFY(harness.page->state().dirty());
    QCOMPARE(harness.page->statusLabel()->text(), u"Unsaved changes"_s);
    QVERIFY(harness.page->noticeLabel()->isVisible());
    QCOMPARE(harness.page->noticeLabel()->text(),
             u"This canvas was changed elsewhere. Reload it and try again."_s);
    QVERIFY(ButtonDrive::drive(harness.find<QPushButton>(u"studio-canvas-reload"_s), u"click"_s));
    QTRY_VERIFY(!harness.page->state().loading());
    QVERIFY(!harness.page->state().dirty());
    // The reload put back the server's position, so the move of 40 has to be made again before the
    // second save.
    QCOMPARE(harness.page->state().graph()->nodes.first().y, 0.0);
    harness.page->state().moveNode(u"storm-note"_s, QPointF(0, 40));
    QVERIFY(ButtonDrive::drive(harness.page->saveButton(), u"click"_s));
    QTRY_VERIFY(!harness.page->state().dirty());
    // The refused save and the accepted one.
    QCOMPARE(harness.saves(), 2);
}

// While there are unsaved changes, maybePop refuses and a dialog opens instead. Both ways out are
// tried: keeping on editing leaves the page in place, and discarding removes it. Escape must take
// the same path as maybePop.
void TestStudioCanvasWorkspacePage::leavingWhileDirtyAsks()
{
    PageHarness harness;
    harness.open(u"canvas-moodboard"_s);
    harness.page->state().moveNode(u"note-1"_s, QPointF(5, 5));
    QVERIFY(!harness.navigator->maybePop());
    QTRY_VERIFY(harness.find(u"studio-canvas-discard-dialog"_s));
    QVERIFY(
        ButtonDrive::drive(harness.find<QPushButton>(u"studio-canvas-keep-editing"_s), u"click"_s));
    QTRY_VERIFY(!harness.find(u"studio-canvas-discard-dialog"_s));
    // The blank page and the canvas page; the dialog's own route is gone again.
    QCOMPARE(harness.navigator->routes().size(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(harness.find(u"studio-canvas-discard-dialog"_s));
    QVERIFY(ButtonDrive::drive(harness.find<QPushButton>(u"studio-canvas-discard"_s), u"click"_s));
    QTRY_COMPARE(harness.navigator->routes().size(), 1);
}

// Goes through one editing session using mostly accessible press actions, as assistive technology
// would. The steps build on each other: the node added midway is counted later, and the deletion
// near the end brings the count back to three.
void TestStudioCanvasWorkspacePage::drivenThroughAccessibility()
{
    PageHarness harness;
    harness.open(u"canvas-recreation"_s);
    StudioCanvasGraphView *view = harness.page->graphView();
    // A card's press opens its editor.
    QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(view);
    QCOMPARE(canvas->childCount(), 3);
    QCOMPARE(canvas->child(1)->text(QAccessible::Name), u"Shot breakdown"_s);
    QVERIFY(pressAction(canvas->child(1)));
    QTRY_VERIFY(harness.find(u"studio-canvas-node-editor"_s));
    QVERIFY(pressAction(
        QAccessible::queryAccessibleInterface(harness.find(u"studio-canvas-node-close"_s))));
    QTRY_VERIFY(!harness.find(u"studio-canvas-node-editor"_s));
    // The zoom and fit buttons.
    StudioDesktopCanvasViewport *viewport = harness.page->viewport();
    // The page opens at scale 1, one step in multiplies by 1.25, and one step out undoes it
    // exactly.
    QVERIFY(pressAction(QAccessible::queryAccessibleInterface(viewport->zoomInButton())));
    QCOMPARE(viewport->scale(), 1.25);
    QVERIFY(pressAction(QAccessible::queryAccessibleInterface(viewport->zoomOutButton())));
    QCOMPARE(viewport->scale(), 1.0);
    QVERIFY(pressAction(QAccessible::queryAccessibleInterface(viewport->fitButton())));
    QCOMPARE(viewport->scale(), viewport->fitScale());
    // The toolbar: a new text node opens its editor; applying keeps the new title.
    QVERIFY(pressAction(QAccessible::queryAccessibleInterface(harness.page->addTextButton())));
    QTRY_VERIFY(harness.find(u"studio-canvas-node-editor"_s));
    QVERIFY(pressAction(
        QAccessible::queryAccessibleInterface(harness.find(u"studio-canvas-node-apply"_s))));
    QTRY_VERIFY(!harness.find(u"studio-canvas-node-editor"_s));
    QCOMPARE(harness.page->state().graph()->nodes.size(), 4);
    QCOMPARE(harness.page->state().graph()->nodes.last().title(), u"Creative text"_s);
    // A new node goes 380 to the right of the rightmost one, which is at 800 here.
    QCOMPARE(harness.page->state().graph()->nodes.last().x, 800.0 + 380);
    // The dialog is accepted with the ends it suggests, without choosing any.
    QVERIFY(pressAction(QAccessible::queryAccessibleInterface(harness.page->addEdgeButton())));
    QTRY_VERIFY(harness.find(u"studio-canvas-edge-dialog"_s));
    QVERIFY(pressAction(
        QAccessible::queryAccessibleInterface(harness.find(u"studio-canvas-edge-add"_s))));
    QTRY_VERIFY(!harness.find(u"studio-canvas-edge-dialog"_s));
    // source-video to breakdown exists already.
    QCOMPARE(harness.page->noticeLabel()->text(), u"An edge in this direction already exists."_s);
    // A node list row opens that node.
    QListView *list = harness.page->canvasLayout()->list();
    QTRY_VERIFY(list->isVisible());
    list->setFocus();
    // Row 2 is the third node, which the rest of the test deletes. The list needs the focus and a
    // current row before Return can open anything.
    list->setCurrentIndex(list->model()->index(2, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(harness.find(u"studio-canvas-node-editor"_s));
    QVERIFY(ButtonDrive::drive(harness.find<QPushButton>(u"studio-canvas-node-delete"_s),
                               u"press action"_s));
    QTRY_VERIFY(harness.find(u"studio-confirm-dialog"_s));
    QVERIFY(ButtonDrive::drive(harness.find<QPushButton>(u"studio-confirm-delete"_s),
                               u"press action"_s));
    QTRY_COMPARE(harness.page->state().graph()->nodes.size(), 3);
    // Deleting the node also removed the edges that touched it.
    QCOMPARE(harness.page->state().graph()->edges.size(), 1);
    QVERIFY(pressAction(QAccessible::queryAccessibleInterface(harness.page->saveButton())));
    QTRY_VERIFY(!harness.page->state().dirty());
}

void TestStudioCanvasWorkspacePage::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light-en") << false << false;
    QTest::newRow("dark-en") << true << false;
    QTest::newRow("light-zh") << false << true;
    QTest::newRow("dark-zh") << true << true;
}

// Takes one set of pictures per row. The order matters: the refused save leaves the page dirty,
// and that is what makes the discard dialog appear later on.
void TestStudioCanvasWorkspacePage::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    PageHarness harness(chinese ? AppStrings::chinese() : AppStrings::english(),
                        dark ? VantleBrightness::Dark : VantleBrightness::Light);
    harness.open(u"canvas-storm"_s);
    StudioDesktopCanvasViewport *viewport = harness.page->viewport();
    for (const double scale : {0.25, 1.0, 2.5}) {
        viewport->setTransform(QTransform::fromScale(scale, scale));
        harness.shoot(u"canvas-%1"_s.arg(scale));
    }
    viewport->setTransform(QTransform());
    harness.page->state().moveNode(u"storm-note"_s, QPointF(0, 20));
    // This canvas refuses its first save, which brings up the notice to be pictured.
    QVERIFY(ButtonDrive::drive(harness.page->saveButton(), u"click"_s));
    QTRY_VERIFY(!harness.page->state().saving());
    harness.shoot(u"notice"_s);
    QVERIFY(ButtonDrive::drive(harness.page->addEdgeButton(), u"click"_s));
    QTRY_VERIFY(harness.find(u"studio-canvas-edge-dialog"_s));
    harness.shoot(u"edge-dialog"_s);
    // pop closes the dialog, which is itself a route on top of the page. Unlike maybePop, used
    // further down, it does not ask first.
    harness.navigator->pop();
    QTRY_VERIFY(!harness.find(u"studio-canvas-edge-dialog"_s));
    QAccessibleInterface *canvas = QAccessible::queryAccessibleInterface(harness.page->graphView());
    QVERIFY(pressAction(canvas->child(3)));
    QTRY_VERIFY(harness.find(u"studio-canvas-node-editor"_s));
    harness.shoot(u"node-editor"_s);
    harness.navigator->pop();
    QTRY_VERIFY(!harness.find(u"studio-canvas-node-editor"_s));
    // The page is still dirty from the refused save, so this opens the discard dialog.
    QVERIFY(!harness.navigator->maybePop());
    QTRY_VERIFY(harness.find(u"studio-canvas-discard-dialog"_s));
    harness.shoot(u"discard-dialog"_s);
    harness.navigator->pop();
    // Narrow enough for the layout to drop its side panel, which needs 680, and show the list
    // button instead.
    harness.window.resize(640, 720);
    QTRY_VERIFY(harness.page->canvasLayout()->listButton()->isVisible());
    QVERIFY(ButtonDrive::drive(harness.page->canvasLayout()->listButton(), u"click"_s));
    QTRY_VERIFY(harness.find(u"studio-canvas-node-dialog"_s));
    harness.shoot(u"node-list-narrow"_s);
    harness.navigator->pop();
    harness.window.resize(1280, 860);

    // Further harnesses with their own window and service, since the empty and the error view each
    // need another canvas. The first window stays open behind them.
    PageHarness empty(chinese ? AppStrings::chinese() : AppStrings::english(),
                      dark ? VantleBrightness::Dark : VantleBrightness::Light);
    empty.open(u"canvas-kite"_s);
    QVERIFY(empty.find(u"studio-canvas-empty"_s)->isVisible());
    empty.shoot(u"empty"_s);
    PageHarness failed(chinese ? AppStrings::chinese() : AppStrings::english(),
                       dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // The load fails for this id; open still returns, because loading ends on an error as well.
    failed.open(u"canvas-gone"_s);
    QTRY_VERIFY(failed.find(u"studio-canvas-error"_s)->isVisible());
    failed.shoot(u"error"_s);
}

QTEST_MAIN(TestStudioCanvasWorkspacePage)
#include "tst_studio_canvas_workspace_page.moc"
