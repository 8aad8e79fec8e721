/*
 * Drives the project sidebar through the accessible items, mouse positions and keys a user would
 * reach it by, and checks both the rows shown and the page state behind them. A test builds a page
 * state with a stubbed preparation step, puts chats straight into the open project, and then shows
 * a sidebar on that state. Changes made directly to chats need a call to rebuild(). Actions change
 * the state, and the rows follow from the event loop, so row checks after an action mostly retry.
 * Items are usually fetched again after such a change, because the rows may have been rebuilt.
 */
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "development_page_fixture.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_project_sidebar.h"
#include "features/dev_agent/view/development_sidebar_list.h"
#include "features/dev_agent/view/development_sidebar_model.h"
#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/session_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using Kind = DevelopmentSidebarRow::Kind;
using Part = DevelopmentSidebarRow::Part;

namespace {

using namespace DevelopmentPageFixture;

// The accessibility cache owns the returned interface, so callers do not delete it.
QAccessibleInterface *accessibleOf(DevelopmentSidebarList *list)
{
    return QAccessible::queryAccessibleInterface(list);
}

// The list's items a screen reader finds, with the kind of row each stands for.
QList<QAccessibleInterface *> itemsOf(DevelopmentSidebarList *list, std::optional<Kind> kind = {})
{
    QList<QAccessibleInterface *> items;
    QAccessibleInterface *accessible = accessibleOf(list);
    for (int index = 0; index < accessible->childCount(); ++index) {
        // Child and row share one index: child 2 is looked up as row 2. Without a kind the items
        // of all rows are returned, in the order shown.
        const DevelopmentSidebarRow *row = list->rowAt(index);
        if (row && (!kind || row->kind == *kind))
            items.append(accessible->child(index));
    }
    return items;
}

QStringList namesOf(const QList<QAccessibleInterface *> &items)
{
    QStringList names;
    for (QAccessibleInterface *item : items)
        names.append(item->text(QAccessible::Name));
    return names;
}

// Gives the chat names from top to bottom, so comparing the result checks the order as well as the
// content.
QStringList chatRows(DevelopmentProjectSidebar *sidebar)
{
    return namesOf(itemsOf(sidebar->projectList(), Kind::chat));
}

QAccessibleInterface *itemNamed(DevelopmentSidebarList *list, const QString &name)
{
    for (QAccessibleInterface *item : itemsOf(list)) {
        if (item->text(QAccessible::Name) == name)
            return item;
    }
    return nullptr;
}

// The part of an item with role, if it holds one.
QAccessibleInterface *partOf(QAccessibleInterface *item, QAccessible::Role role)
{
    // A null item ends the loop before it starts and gives null. Since press and canPress accept
    // null too, the lookups can be nested without a check at each step.
    for (int index = 0; item && index < item->childCount(); ++index) {
        if (item->child(index)->role() == role)
            return item->child(index);
    }
    return nullptr;
}

// A row that cannot be used shows it by not offering the press action, and a row without an action
// interface counts the same.
bool canPress(QAccessibleInterface *item)
{
    QAccessibleActionInterface *actions = item ? item->actionInterface() : nullptr;
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// Does what a screen reader does to activate an item. The result tells whether the action was
// offered, not whether it changed something, so tests check the effect separately.
bool press(QAccessibleInterface *item)
{
    if (!canPress(item))
        return false;
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// In the coordinates of the list's viewport, so it can be used for mouse clicks and tooltip
// lookups there.
QPoint centreOf(DevelopmentSidebarList *list, int row, Part part)
{
    return list->partRect(row, part).center();
}

// Opened by the test: a pick waiting on it resumes once open() is called.
class Gate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

// Holds the page busy until the gate opens: the folder pick runs through the page's perform.
QCoro::Task<std::optional<QString>> waitForGate(QPointer<Gate> gate)
{
    // A gate that has already been destroyed would never emit, so in that case the pick ends at
    // once.
    if (gate)
        co_await qCoro(gate.data(), &Gate::opened);
    // An empty result stands for a pick in which no folder was chosen, so the open project stays
    // as it is.
    co_return std::nullopt;
}

} // namespace

// The project sidebar offscreen, in both layouts, driven through its accessible rows.
class TestDevelopmentProjectSidebar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void header_data();
    void header();
    void sevenChatsAndShowMore();
    void showMoreWhileBusy();
    void openProjectWithoutChats();
    void indicatorsAndLocks();
    void indicatorTooltips();
    void toggleThroughItsAccessibleAction();
    void mouseReachesEachPart();
    void keyboardActsOnTheCurrentRow();
    void hiddenListHasNoItems();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<AiDevelopmentPageState> makeState(bool open);
    // The tests look this path up in the state's sets and compare it with the current project, so
    // it is made absolute once, here. It needs m_dir, which init creates before it calls this.
    QString project() const
    {
        return QFileInfo(m_dir->filePath(u"kestrin-demo"_s)).absoluteFilePath();
    }

    // Shared by all tests because the environment variable is set only once. cleanup empties it
    // between them.
    QTemporaryDir m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the controller and preferences that a page state is built on. It outlives the states,
    // which are locals of the test functions, since it is reset only in cleanup.
    std::unique_ptr<SessionFixture> m_session;
};

void TestDevelopmentProjectSidebar::initTestCase()
{
    // Set before the first session is created, so that what is stored under the data directory on
    // Linux lands in the temporary folder and not in the user's own.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
}

void TestDevelopmentProjectSidebar::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(project());
    m_session = signedInSession();
}

void TestDevelopmentProjectSidebar::cleanup()
{
    m_session.reset();
    m_dir.reset();
    QDir(m_data.path()).removeRecursively();
    // removeRecursively deletes the folder itself as well, and XDG_DATA_HOME still points to it,
    // so it is created again for the next test.
    QDir().mkpath(m_data.path());
}

// Builds a page state ready for a sidebar. The preparation step is replaced by one that returns an
// agent with a single model, so no real agent is set up, and the wait lasts until the models are
// known or five seconds have passed. With open set, the test's project is opened too.
std::unique_ptr<AiDevelopmentPageState> TestDevelopmentProjectSidebar::makeState(bool open)
{
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, AppClock::system());
    state->setPrepare([](DevelopmentPreparation) -> QCoro::Task<DevelopmentAgent> {
        DevelopmentAgent agent;
        agent.models = {{u"m"_s, u"M"_s}};
        co_return agent;
    });
    QTest::qWaitFor([&state] { return state->modelsOrg().has_value(); }, 5000);
    const QString path = project();
    // Opening goes through perform, as other page actions do, and is awaited here. The captured
    // reference to the local state is therefore still valid when the lambda runs.
    if (open)
        awaitTask(state->perform([&state, path]() { return state->openProject(path); }));
    return state;
}

void TestDevelopmentProjectSidebar::header_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rowHeight");
    // The size column holds the side of the square header buttons. In the wide layout they are 32
    // while the "New chat" row is 36 high; the compact layout uses 48 for both.
    QTest::newRow("wide") << false << u"Projects"_s << 32 << 36;
    QTest::newRow("compact") << true << u"Recent projects"_s << 48 << 48;
}

void TestDevelopmentProjectSidebar::header()
{
    QFETCH(bool, compact);
    QFETCH(QString, title);
    QFETCH(int, size);
    QFETCH(int, rowHeight);
    PageWindow window;
    // Starts without an open project, so that the list has nothing but its empty message to show.
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(false);
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), compact, window.page);
    sidebar->show();
    QCOMPARE(sidebar->findChild<QLabel *>(u"ai-development-projects-title"_s)->text(), title);
    // No recent and no open project: the line under the header, read as text.
    const QList<QAccessibleInterface *> rows = itemsOf(sidebar->projectList());
    QCOMPARE(namesOf(rows), QStringList{u"No recent projects"_s});
    QCOMPARE(rows.first()->role(), QAccessible::StaticText);
    QVERIFY(!canPress(rows.first()));
    const QStringList tips{u"Open project"_s,
                           u"New project"_s,
                           u"Choose Codex executable"_s,
                           u"Manage AI Development plugins"_s};
    // Collected in the order the buttons are found and compared as a list, so a missing, extra or
    // reordered button fails the test.
    QStringList shown;
    for (const QToolButton *button :
         sidebar->findChild<QWidget *>(u"ai-development-projects-header"_s)
             ->findChildren<QToolButton *>()) {
        shown.append(button->toolTip());
        // The tooltip doubles as the accessible name, so a screen reader announces the same words
        // that hovering shows.
        QCOMPARE(button->accessibleName(), button->toolTip());
        QCOMPARE(button->size(), QSize(size, size));
        QVERIFY(button->isEnabled());
    }
    QCOMPARE(shown, tips);
    // "New chat" stands above the header, enabled, as high as the layout asks.
    DevelopmentSidebarList *shortcut = sidebar->newChatList();
    QVERIFY(shortcut->geometry().bottom() <
            sidebar->findChild<QWidget *>(u"ai-development-projects-header"_s)->geometry().top());
    const QList<QAccessibleInterface *> newChat = itemsOf(shortcut);
    QCOMPARE(namesOf(newChat), QStringList{u"New chat"_s});
    QCOMPARE(newChat.first()->role(), QAccessible::ListItem);
    QVERIFY(!newChat.first()->state().disabled);
    QVERIFY(canPress(newChat.first()));
    // The row and the whole list have the same height, so the shortcut has neither spare space nor
    // anything to scroll.
    QCOMPARE(shortcut->visualRect(shortcut->model()->index(0, 0)).height(), rowHeight);
    QCOMPARE(shortcut->height(), rowHeight);
}

void TestDevelopmentProjectSidebar::sevenChatsAndShowMore()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    for (int index = 0; index < 7; ++index)
        chats->chats.append(recordedChat(u"task %1"_s.arg(index)));
    // Selects the oldest chat on purpose. The list shows the newest first and at most five while
    // folded: tasks 6, 5, 4 and 3 take the first four places, and the active task 0 takes the
    // fifth in place of task 2.
    state->selectChat(chats, chats->chats.first());
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->show();
    QCOMPARE(chatRows(sidebar),
             (QStringList{u"task 6"_s, u"task 5"_s, u"task 4"_s, u"task 3"_s, u"task 0"_s}));
    // Looks at rows of every kind, so the comparison also fails if the project's row is
    // highlighted along with the chat's.
    const auto selected = [sidebar] {
        QStringList rows;
        for (QAccessibleInterface *item : itemsOf(sidebar->projectList()))
            if (item->state().selected)
                rows.append(item->text(QAccessible::Name));
        return rows;
    };
    // The active chat's row is highlighted, not its project's.
    QCOMPARE(selected(), QStringList{u"task 0"_s});
    QList<QAccessibleInterface *> more = itemsOf(sidebar->projectList(), Kind::showMore);
    QCOMPARE(namesOf(more), QStringList{u"Show more"_s});
    QVERIFY(press(more.first()));
    QTRY_COMPARE(chatRows(sidebar).size(), 7);
    QCOMPARE(namesOf(itemsOf(sidebar->projectList(), Kind::showMore)), QStringList{u"Show less"_s});
    // The choice is kept in the page state under the project's path and not in the widget.
    QVERIFY(state->showAllChats().contains(project()));

    // Five chats: no "Show more" row.
    chats->chats.remove(0, 2);
    // Tasks 0 and 1 are gone, which leaves five. The list was changed directly, so the sidebar has
    // to be told. The path is still among those that show all chats, yet five chats need no row to
    // switch with.
    sidebar->rebuild();
    QCOMPARE(chatRows(sidebar).size(), 5);
    QVERIFY(itemsOf(sidebar->projectList(), Kind::showMore).isEmpty());
}

// Holds the page busy with a folder pick that waits on the gate, and checks which controls are
// locked meanwhile. Unfolding the chat list changes only what is shown, so it stays available.
void TestDevelopmentProjectSidebar::showMoreWhileBusy()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    for (int index = 0; index < 6; ++index)
        chats->chats.append(recordedChat(u"task %1"_s.arg(index)));
    auto *gate = new Gate(window.page);
    state->setPickFolder(
        [gate](AiDevelopmentPageState::FolderPick) { return waitForGate(QPointer(gate)); });
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->show();
    // Not awaited: the pick stays suspended at the gate while the test goes on, and the page
    // counts as busy for that long.
    state->pickProject(false);
    QTRY_VERIFY(state->busy());
    sidebar->rebuild();

    // Busy: the header's tools, "New chat", the project and its chats wait; "Show more" does not.
    for (const QToolButton *button :
         sidebar->findChild<QWidget *>(u"ai-development-projects-header"_s)
             ->findChildren<QToolButton *>())
        QVERIFY(!button->isEnabled());
    QAccessibleInterface *newChat = itemsOf(sidebar->newChatList()).first();
    QVERIFY(newChat->state().disabled);
    QVERIFY(!press(newChat));
    QAccessibleInterface *projectRow = itemsOf(sidebar->projectList(), Kind::project).first();
    QVERIFY(projectRow->state().disabled);
    QVERIFY(!press(projectRow));
    // press returns false both for a missing button and for one that cannot be pressed. The check
    // on openMenu() below confirms that no menu came up.
    QVERIFY(!press(partOf(projectRow, QAccessible::ButtonMenu)));
    QVERIFY(!sidebar->openMenu());
    QAccessibleInterface *chat = itemsOf(sidebar->projectList(), Kind::chat).first();
    QVERIFY(chat->state().disabled);
    QVERIFY(!press(chat));
    QAccessibleInterface *more = itemsOf(sidebar->projectList(), Kind::showMore).first();
    QVERIFY(!more->state().disabled);
    QVERIFY(press(more));
    // All six chats appear although the page is still busy, since the gate has not been opened
    // yet.
    QTRY_COMPARE(chatRows(sidebar).size(), 6);

    gate->open();
    QTRY_VERIFY(!state->busy());
    // No rebuild is called here, so the sidebar must notice by itself that the page is idle again.
    QTRY_VERIFY(!itemsOf(sidebar->newChatList()).first()->state().disabled);
}

void TestDevelopmentProjectSidebar::openProjectWithoutChats()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->show();
    const QList<QAccessibleInterface *> projects = itemsOf(sidebar->projectList(), Kind::project);
    QCOMPARE(namesOf(projects), QStringList{u"kestrin-demo"_s});
    QAccessibleInterface *row = projects.first();
    // No chats: no expand control, the project itself highlighted, tapping keeps it current.
    QVERIFY(!row->state().expandable);
    // Within a project row the expand control has the role Button and the actions control the role
    // ButtonMenu, which is how partOf tells them apart.
    QVERIFY(!partOf(row, QAccessible::Button));
    QVERIFY(partOf(row, QAccessible::ButtonMenu));
    QVERIFY(row->state().selected);
    QVERIFY(press(row));
    // Lets the event loop run for a moment. Without it, a change that arrives late would be missed
    // by the checks below, which expect nothing to have changed.
    QTest::qWait(10);
    QCOMPARE(state->projectPath(), std::optional<QString>(project()));
    QVERIFY(chatRows(sidebar).isEmpty());
    QVERIFY(!state->collapsedProjects().contains(project()));
}

void TestDevelopmentProjectSidebar::indicatorsAndLocks()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    const std::shared_ptr<ProjectWorkspace> working = recordedChat(u"working"_s);
    const std::shared_ptr<ProjectWorkspace> reviewing = recordedChat(u"reviewing"_s);
    chats->chats = {working, reviewing};
    // Set directly on the chat, so that it counts as working without a run behind it.
    working->busy = true;
    const QString root = m_dir->filePath(u"run"_s);
    QDir().mkpath(root);
    // Having a review is enough for the chat to be shown as having changes. Its directory lies in
    // the test's own folder.
    reviewing->review = std::make_shared<DevelopmentReview>(
        DevelopmentReview::Parts{.projectPath = project(), .directory = root});
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->show();
    QStringList descriptions;
    QStringList indicators;
    for (QAccessibleInterface *row : itemsOf(sidebar->projectList(), Kind::chat)) {
        descriptions.append(row->text(QAccessible::Description));
        QAccessibleInterface *indicator = partOf(row, QAccessible::Graphic);
        QVERIFY(indicator);
        indicators.append(indicator->text(QAccessible::Name));
        QVERIFY(!canPress(indicator));
    }
    // Newest first: reviewing was added last, so its description comes before the one for working.
    QCOMPARE(descriptions, (QStringList{u"Changes to review"_s, u"Chat is working"_s}));
    // The state is available both as the row's description and as the name of its indicator, in
    // the same words.
    QCOMPARE(indicators, descriptions);
    // A single working chat is enough to lock the plugin button for the whole page.
    QVERIFY(!sidebar->findChild<QToolButton *>(u"ai-development-manage-plugins"_s)->isEnabled());

    // The project's actions: removing it waits until its chat has finished.
    QAccessibleInterface *projectRow = itemsOf(sidebar->projectList(), Kind::project).first();
    QAccessibleInterface *actions = partOf(projectRow, QAccessible::ButtonMenu);
    QCOMPARE(actions->text(QAccessible::Name), u"Project actions"_s);
    QVERIFY(press(actions));
    QTRY_VERIFY(sidebar->openMenu());
    QMenu *menu = sidebar->openMenu();
    // Under its button, ending where the button ends, so it stays over the sidebar's column.
    const QRect button = actions->rect();
    // Both rectangles are in screen coordinates, so their edges can be compared directly.
    QCOMPARE(menu->geometry().right(), button.right());
    // QRect::bottom() is the last row of pixels inside the rectangle. A button with top 100 and
    // height 24 has bottom 123, so the menu starts at 124 and touches it without covering it.
    QCOMPARE(menu->geometry().top(), button.bottom() + 1);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), u"New chat"_s);
    QCOMPARE(menu->actions().at(1)->text(), u"Remove project record"_s);
    QVERIFY(menu->actions().at(0)->isEnabled());
    // Starting another chat stays possible while one is working; only removing the record is held
    // back.
    QVERIFY(!menu->actions().at(1)->isEnabled());
    menu->close();
    working->busy = false;
    sidebar->rebuild();
    QVERIFY(sidebar->findChild<QToolButton *>(u"ai-development-manage-plugins"_s)->isEnabled());
    // The finished chat has no indicator any more.
    QCOMPARE(partOf(itemsOf(sidebar->projectList(), Kind::chat).at(1), QAccessible::Graphic),
             nullptr);
    // Presses the interface fetched before the rebuild, so the item for the actions button has to
    // stay usable when the rows are rebuilt.
    QVERIFY(press(actions));
    QTRY_VERIFY(sidebar->openMenu());
    QVERIFY(sidebar->openMenu()->actions().at(1)->isEnabled());
    sidebar->openMenu()->close();
    // Ends the review while its directory still exists; cleanup removes the folder afterwards.
    awaitTask(reviewing->review->discard());
}

void TestDevelopmentProjectSidebar::indicatorTooltips()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    // The line break matters here: the row joins both lines with a space, while the tooltip keeps
    // them as written.
    const QString task = u"Add a settings page\nwith a dark mode switch"_s;
    const std::shared_ptr<ProjectWorkspace> working = recordedChat(task);
    chats->chats = {working};
    working->busy = true;
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->setFixedWidth(260);
    sidebar->show();
    DevelopmentSidebarList *list = sidebar->projectList();
    // Row 0 is the project and row 1 its only chat. The row numbers used below rely on this.
    QCOMPARE(list->rowAt(1)->kind, Kind::chat);
    // The row reads its task on one line; its tooltip is the whole task, the indicator's its own.
    QCOMPARE(chatRows(sidebar), QStringList{u"Add a settings page with a dark mode switch"_s});
    const QPoint indicator = centreOf(list, 1, Part::indicator);
    // An empty rectangle also has a centre, so without this check the lookup could be testing a
    // spot where no indicator is drawn.
    QVERIFY(!list->partRect(1, Part::indicator).isEmpty());
    QCOMPARE(list->toolTipAt(indicator), u"Chat is working"_s);
    // Twelve pixels in from the left edge and at the indicator's height: the same row, but over
    // its text, so the tooltip must differ.
    QCOMPARE(list->toolTipAt(QPoint(list->partRect(1, Part::row).left() + 12, indicator.y())),
             task);
    QCOMPARE(list->toolTipAt(centreOf(list, 0, Part::toggle)), u"Collapse project"_s);
    QCOMPARE(list->toolTipAt(centreOf(list, 0, Part::menu)), u"Project actions"_s);
    // Sent straight to the viewport, so the tooltip appears without the usual hover delay. The
    // event carries both the local and the screen position.
    QHelpEvent help(QEvent::ToolTip, indicator, list->viewport()->mapToGlobal(indicator));
    QApplication::sendEvent(list->viewport(), &help);
    QTRY_COMPARE(QToolTip::text(), u"Chat is working"_s);
    // The tooltip is global to the application and would otherwise stay up into the next test.
    QToolTip::hideText();
    working->busy = false;
}

void TestDevelopmentProjectSidebar::toggleThroughItsAccessibleAction()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    chats->chats.append(recordedChat(u"first"_s));
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), true, window.page);
    sidebar->show();
    QAccessibleInterface *row = itemsOf(sidebar->projectList(), Kind::project).first();
    QAccessibleInterface *toggle = partOf(row, QAccessible::Button);
    QVERIFY(toggle);
    // The three flags are separate bits and not one value, so the test checks that they agree with
    // each other.
    QVERIFY(row->state().expandable && row->state().expanded && !row->state().collapsed);
    QVERIFY(toggle->state().expanded);
    QCOMPARE(toggle->text(QAccessible::Name), u"Collapse project"_s);
    QCOMPARE(chatRows(sidebar).size(), 1);
    QVERIFY(press(toggle));
    // The state changes within the press itself, so it is checked at once. The rows follow later,
    // and the next check retries.
    QVERIFY(state->collapsedProjects().contains(project()));
    QTRY_VERIFY(chatRows(sidebar).isEmpty());
    // Fetched again because the list has changed since, and the old items may describe rows that
    // are gone.
    row = itemsOf(sidebar->projectList(), Kind::project).first();
    toggle = partOf(row, QAccessible::Button);
    QVERIFY(row->state().collapsed && !row->state().expanded);
    QVERIFY(toggle->state().collapsed);
    QCOMPARE(toggle->text(QAccessible::Name), u"Expand project"_s);
    // Tapping the current project's row expands it again, and collapses it after that.
    QCOMPARE(row->text(QAccessible::Name), u"kestrin-demo"_s);
    // On the project that is already current, pressing the row works like its toggle: the first
    // press expands it and the next one collapses it.
    QVERIFY(press(row));
    QTRY_COMPARE(chatRows(sidebar).size(), 1);
    QVERIFY(press(itemsOf(sidebar->projectList(), Kind::project).first()));
    QTRY_VERIFY(chatRows(sidebar).isEmpty());
}

void TestDevelopmentProjectSidebar::mouseReachesEachPart()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    chats->chats = {recordedChat(u"older"_s), recordedChat(u"newer"_s)};
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->show();
    DevelopmentSidebarList *list = sidebar->projectList();
    QCOMPARE(chatRows(sidebar), (QStringList{u"newer"_s, u"older"_s}));

    // A chat row's body selects the chat.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 2, Part::row));
    // Row 0 is the project, row 1 is newer and row 2 is older. The click on row 2 therefore
    // selects the first chat in the list, as the chats are stored oldest first.
    QTRY_VERIFY(chats->active() == chats->chats.first());
    QTRY_VERIFY(itemsOf(list, Kind::chat).at(1)->state().selected);
    QVERIFY(!itemsOf(list, Kind::project).first()->state().selected);
    // The expand control folds the project; its actions button opens the menu.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0, Part::toggle));
    // The click hits the toggle's own rectangle, so it folds the project instead of activating the
    // row it lies in.
    QVERIFY(state->collapsedProjects().contains(project()));
    QTRY_VERIFY(chatRows(sidebar).isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, 0, Part::menu));
    QTRY_VERIFY(sidebar->openMenu());
    sidebar->openMenu()->close();
    // Still folded: the click on the menu button was not taken as a click on the row as well,
    // which would have expanded the project.
    QVERIFY(state->collapsedProjects().contains(project()));
    // "New chat" makes the project's draft the active chat.
    QTest::mouseClick(sidebar->newChatList()->viewport(),
                      Qt::LeftButton,
                      {},
                      centreOf(sidebar->newChatList(), 0, Part::row));
    // Works with the project folded, since "New chat" is a list of its own above the projects.
    QTRY_VERIFY(chats->active() == chats->draft());
}

// Goes through the list by keyboard alone: Left folds the project, Right unfolds it, Down moves to
// the chat and Return selects it.
void TestDevelopmentProjectSidebar::keyboardActsOnTheCurrentRow()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    chats->chats = {recordedChat(u"only"_s)};
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->show();
    DevelopmentSidebarList *list = sidebar->projectList();
    list->setFocus();
    // Key presses act on the current row, so the project is made current before the first one.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Left);
    QTRY_VERIFY(chatRows(sidebar).isEmpty());
    // The reset keeps the keyboard on the project.
    QCOMPARE(list->currentIndex().row(), 0);
    QVERIFY(itemsOf(list, Kind::project).first()->state().focused);
    QTest::keyClick(list, Qt::Key_Right);
    QTRY_COMPARE(chatRows(sidebar).size(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    // Moving to the chat's row only makes it current. The chat becomes active with Return.
    QCOMPARE(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(chats->active() == chats->chats.first());
}

void TestDevelopmentProjectSidebar::hiddenListHasNoItems()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    // The sidebar sits inside a section, as only the parent is hidden below. The lists are never
    // hidden themselves, yet have to count as not visible.
    auto *section = new QWidget(window.page);
    auto *column = new QVBoxLayout(section);
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), true, section);
    column->addWidget(sidebar);
    section->show();
    // The open project has no chats, so its own row is the only item.
    QCOMPARE(accessibleOf(sidebar->projectList())->childCount(), 1);
    // The compact section folded: its rows go from the accessibility tree too.
    section->hide();
    QCOMPARE(accessibleOf(sidebar->projectList())->childCount(), 0);
    QCOMPARE(accessibleOf(sidebar->newChatList())->childCount(), 0);
    // As high as its rows: the list does not scroll inside the section.
    section->show();
    // With a single row, the height of row 0 is the height of the whole content.
    const int rows = sidebar->projectList()->sizeHintForRow(0);
    QCOMPARE(sidebar->projectList()->height(), rows);
}

void TestDevelopmentProjectSidebar::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light en") << false << false;
    QTest::newRow("dark en") << true << false;
    QTest::newRow("light zh") << false << true;
    QTest::newRow("dark zh") << true << true;
}

// Renders both layouts side by side for each theme and language. The pictures are not compared
// with anything, so the test fails only if an image cannot be saved; the result is meant to be
// looked at.
void TestDevelopmentProjectSidebar::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    auto *strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
    PageWindow window(strings, dark ? VantleBrightness::Dark : VantleBrightness::Light);
    strings->setChild(window.navigator);
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    for (int index = 0; index < 7; ++index)
        chats->chats.append(recordedChat(
            u"Add a settings page with a dark mode switch and tests, step %1"_s.arg(index)));
    // Chat 6 is selected, 5 is working and 4 has a review. As the newest come first, these are the
    // top three rows and all show up even though the list of seven is folded.
    chats->chats.at(5)->busy = true;
    const QString root = m_dir->filePath(u"run"_s);
    QDir().mkpath(root);
    chats->chats.at(4)->review = std::make_shared<DevelopmentReview>(
        DevelopmentReview::Parts{.projectPath = project(), .directory = root});
    state->selectChat(chats, chats->chats.at(6));
    auto *layout = new QVBoxLayout(window.page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->setFixedWidth(260);
    row->addWidget(sidebar);
    auto *compact = new DevelopmentProjectSidebar(state.get(), true, window.page);
    compact->setFixedWidth(360);
    // Keeps the compact sidebar at its own height at the top, where it would otherwise be
    // stretched to the height of the wide one.
    row->addWidget(compact, 0, Qt::AlignTop);
    row->addStretch(1);
    layout->addLayout(row);
    // Gives the layouts and pending rebuilds time to settle before the window is captured.
    QTest::qWait(100);
    // save() does not create missing folders. The path lies outside the test's temporary
    // directory, so the images remain after the run.
    QDir().mkpath(u"/tmp/shots/dev_agent"_s);
    // The row "dark zh" is written to sidebar_dark_zh.png, so the four rows do not overwrite each
    // other.
    QVERIFY(window.scope.grab().save(u"/tmp/shots/dev_agent/sidebar_%1_%2.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s)));
    chats->chats.at(5)->busy = false;
    awaitTask(chats->chats.at(4)->review->discard());
}

// Creates a full QApplication, which widgets need. The moc file is included below because Gate and
// the test class declare Q_OBJECT inside this source file.
QTEST_MAIN(TestDevelopmentProjectSidebar)
#include "tst_development_project_sidebar.moc"
