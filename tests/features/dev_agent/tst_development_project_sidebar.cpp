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
#include "features/dev_agent/view/development_disclosure_button.h"
#include "features/dev_agent/view/development_project_sidebar.h"
#include "features/dev_agent/view/development_sidebar_row.h"
#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/session_fixture.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace DevelopmentPageFixture;

QStringList chatRows(const QWidget *sidebar)
{
    QStringList rows;
    for (const auto *row :
         sidebar->findChildren<DevelopmentSidebarRow *>(u"ai-development-chat-row"_s))
        rows.append(row->text());
    return rows;
}

} // namespace

// The project sidebar offscreen, in both layouts.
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
    void indicatorsAndLocks();
    void toggleThroughItsAccessibleAction();
    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<AiDevelopmentPageState> makeState(bool open);
    QString project() const
    {
        return QFileInfo(m_dir->filePath(u"kestrin-demo"_s)).absoluteFilePath();
    }

    QTemporaryDir m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SessionFixture> m_session;
};

void TestDevelopmentProjectSidebar::initTestCase()
{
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
    QDir().mkpath(m_data.path());
}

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
    if (open)
        awaitTask(state->perform([&state, path]() { return state->openProject(path); }));
    return state;
}

void TestDevelopmentProjectSidebar::header_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("size");
    QTest::newRow("wide") << false << u"Projects"_s << 32;
    QTest::newRow("compact") << true << u"Recent projects"_s << 48;
}

void TestDevelopmentProjectSidebar::header()
{
    QFETCH(bool, compact);
    QFETCH(QString, title);
    QFETCH(int, size);
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(false);
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), compact, window.page);
    QCOMPARE(sidebar->findChild<QLabel *>(u"ai-development-projects-title"_s)->text(), title);
    QCOMPARE(sidebar->findChild<QLabel *>(u"ai-development-no-recent-projects"_s)->text(),
             u"No recent projects"_s);
    const QStringList tips{u"Open project"_s,
                           u"New project"_s,
                           u"Choose Codex executable"_s,
                           u"Manage AI Development plugins"_s};
    QStringList shown;
    for (const QToolButton *button :
         sidebar->findChild<QWidget *>(u"ai-development-projects-header"_s)
             ->findChildren<QToolButton *>()) {
        shown.append(button->toolTip());
        QCOMPARE(button->size(), QSize(size, size));
        QVERIFY(button->isEnabled());
    }
    QCOMPARE(shown, tips);
    QVERIFY(sidebar->findChild<DevelopmentSidebarRow *>(u"ai-development-new-chat"_s)->isEnabled());
}

void TestDevelopmentProjectSidebar::sevenChatsAndShowMore()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    for (int index = 0; index < 7; ++index)
        chats->chats.append(recordedChat(u"task %1"_s.arg(index)));
    state->selectChat(chats, chats->chats.first());
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    QCOMPARE(chatRows(sidebar),
             (QStringList{u"task 6"_s, u"task 5"_s, u"task 4"_s, u"task 3"_s, u"task 0"_s}));
    const auto selected = [sidebar] {
        QStringList rows;
        for (const auto *row : sidebar->findChildren<DevelopmentSidebarRow *>())
            if (row->isSelected())
                rows.append(row->text());
        return rows;
    };
    QCOMPARE(selected(), QStringList{u"task 0"_s});
    auto *more = sidebar->findChild<DevelopmentSidebarRow *>(u"ai-development-show-more"_s);
    QCOMPARE(more->text(), u"Show more"_s);
    QVERIFY(ButtonDrive::drive(more, u"press action"_s));
    QTRY_COMPARE(chatRows(sidebar).size(), 7);
    QCOMPARE(sidebar->findChild<DevelopmentSidebarRow *>(u"ai-development-show-more"_s)->text(),
             u"Show less"_s);

    // Five chats: no "Show more" row.
    chats->chats.remove(0, 2);
    sidebar->rebuild();
    QTest::qWait(10);
    QCOMPARE(chatRows(sidebar).size(), 5);
    QVERIFY(!sidebar->findChild<DevelopmentSidebarRow *>(u"ai-development-show-more"_s));
}

void TestDevelopmentProjectSidebar::indicatorsAndLocks()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    const std::shared_ptr<ProjectWorkspace> working = recordedChat(u"working"_s);
    const std::shared_ptr<ProjectWorkspace> reviewing = recordedChat(u"reviewing"_s);
    chats->chats = {working, reviewing};
    working->busy = true;
    const QString root = m_dir->filePath(u"run"_s);
    QDir().mkpath(root);
    reviewing->review = std::make_shared<DevelopmentReview>(
        DevelopmentReview::Parts{.projectPath = project(), .directory = root});
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    QStringList descriptions;
    for (const auto *row :
         sidebar->findChildren<DevelopmentSidebarRow *>(u"ai-development-chat-row"_s))
        descriptions.append(row->accessibleDescription());
    QCOMPARE(descriptions, (QStringList{u"Changes to review"_s, u"Chat is working"_s}));
    QVERIFY(!sidebar->findChild<QToolButton *>(u"ai-development-manage-plugins"_s)->isEnabled());

    // The project's actions: removing it waits until its chat has finished.
    auto *actions = sidebar->findChild<QToolButton *>(u"ai-development-project-actions"_s);
    QVERIFY(ButtonDrive::drive(actions, u"press action"_s));
    QTRY_VERIFY(sidebar->openMenu());
    QMenu *menu = sidebar->openMenu();
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), u"New chat"_s);
    QCOMPARE(menu->actions().at(1)->text(), u"Remove project record"_s);
    QVERIFY(menu->actions().at(0)->isEnabled());
    QVERIFY(!menu->actions().at(1)->isEnabled());
    menu->close();
    working->busy = false;
    sidebar->rebuild();
    QVERIFY(sidebar->findChild<QToolButton *>(u"ai-development-manage-plugins"_s)->isEnabled());
    awaitTask(reviewing->review->discard());
}

void TestDevelopmentProjectSidebar::toggleThroughItsAccessibleAction()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState(true);
    const std::shared_ptr<ProjectChats> chats = state->project();
    chats->chats.append(recordedChat(u"first"_s));
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), true, window.page);
    auto *toggle =
        sidebar->findChild<DevelopmentDisclosureButton *>(u"ai-development-project-toggle"_s);
    QCOMPARE(toggle->expandedState(), std::optional<bool>(true));
    QCOMPARE(toggle->toolTip(), u"Collapse project"_s);
    QCOMPARE(chatRows(sidebar).size(), 1);
    QVERIFY(ButtonDrive::drive(toggle, u"press action"_s));
    QVERIFY(state->collapsedProjects().contains(project()));
    QTRY_VERIFY(chatRows(sidebar).isEmpty());
    toggle = sidebar->findChild<DevelopmentDisclosureButton *>(u"ai-development-project-toggle"_s);
    QCOMPARE(toggle->expandedState(), std::optional<bool>(false));
    QCOMPARE(toggle->toolTip(), u"Expand project"_s);
    // Tapping the current project's row expands it again.
    auto *title = sidebar->findChild<DevelopmentSidebarRow *>(u"ai-development-project-title"_s);
    QCOMPARE(title->text(), u"kestrin-demo"_s);
    QVERIFY(ButtonDrive::drive(title, u"press action"_s));
    QTRY_COMPARE(chatRows(sidebar).size(), 1);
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
    chats->chats.at(5)->busy = true;
    state->selectChat(chats, chats->chats.at(6));
    auto *layout = new QVBoxLayout(window.page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *sidebar = new DevelopmentProjectSidebar(state.get(), false, window.page);
    sidebar->setFixedWidth(260);
    row->addWidget(sidebar);
    auto *compact = new DevelopmentProjectSidebar(state.get(), true, window.page);
    compact->setFixedWidth(360);
    row->addWidget(compact);
    row->addStretch(1);
    layout->addLayout(row);
    QTest::qWait(100);
    QDir().mkpath(u"/tmp/shots/dev_agent"_s);
    QVERIFY(window.scope.grab().save(u"/tmp/shots/dev_agent/sidebar-%1-%2.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s)));
    chats->chats.at(5)->busy = false;
}

QTEST_MAIN(TestDevelopmentProjectSidebar)
#include "tst_development_project_sidebar.moc"
