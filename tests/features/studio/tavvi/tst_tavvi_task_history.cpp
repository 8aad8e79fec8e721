/*
 * Checks the task history view together with the workspace page state behind it, on a fixture that
 * answers with a known list of jobs. init() loads 34 jobs but builds no window; a test calls
 * showHistory() for that, and may first check the bare state or load other jobs. The view works on
 * a reference to the fixture's state, so changes made through setters show up in the widgets, and
 * clicks show up in the state. Paging, filters, the commands offered per job and the F5 refresh
 * are covered, and the last test saves pictures.
 */
#include "tavvi_workspace_fixture.h"

#include "features/studio/tavvi/tavvi_scroll_memory.h"
#include "features/studio/tavvi/tavvi_task_history.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"

#include "support/button_drive.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kShots = u"/tmp/shots/tavvi-task-history"_s;

} // namespace

class TestTavviTaskHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pagesOfThirty();
    void filterAndSwitchGoBackToTheFirstPage();
    void entriesAndTheirCommands();
    void pullAndF5RefreshOnce();
    void shots();

private:
    void showHistory();
    // Declared before m_window, so that even without cleanup() the window would be destroyed
    // first. The raw pointers below point into the window's tree and are set by showHistory();
    // don't use them before it.
    std::unique_ptr<TavviWorkspaceFixture> m_f;
    std::unique_ptr<AppStringsScope> m_window;
    ThemeScope *m_theme = nullptr;
    TavviScrollMemory *m_memory = nullptr;
    TavviTaskHistory *m_history = nullptr;
};

void TestTavviTaskHistory::init()
{
    m_f = std::make_unique<TavviWorkspaceFixture>();
    QList<Json> jobs;
    // 29 of episode 1's current version, 2 of episode 2 (no versions: "original"), and 3 of
    // episode 1's earlier version.
    for (int i = 0; i < 29; ++i)
        jobs.append(m_f->job(
            ("v" + std::to_string(i)).c_str(), "video", "succeeded", {{"shotId", 1 + i % 4}}));
    for (const char *id : {"e2-a", "e2-b"})
        jobs.append(m_f->job(
            id, "image", "queued", {{"episodeNumber", 2}, {"episodeVersionId", "original"}}));
    for (const char *id : {"old-a", "old-b", "old-c"})
        jobs.append(m_f->job(id, "video", "succeeded", {{"episodeVersionId", "original"}}));
    // The answer is in place before started(), since pagesOfThirty() reads the matches without a
    // refresh of its own.
    m_f->answerJobs(jobs);
    m_f->started();
}

void TestTavviTaskHistory::cleanup()
{
    // The window must go before the fixture, because the history view in it was built on a
    // reference to the fixture's state.
    m_history = nullptr;
    m_window.reset();
    m_f.reset();
}

// Builds the strings scope, the theme, the page and the history from the outside in. The strings
// scope is the top window, and the theme is kept as a member, so shots() can change both on the
// live tree.
void TestTavviTaskHistory::showHistory()
{
    m_window = std::make_unique<AppStringsScope>(AppStrings::english());
    m_theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    m_window->setChild(m_theme);
    auto *holder = new QWidget;
    m_memory = new TavviScrollMemory(holder);
    m_history = new TavviTaskHistory(*m_f->state, *m_memory);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_history);
    // On a page's surface, as in the workspace.
    m_theme->setChild(new PageScaffold(new PageAppBar, holder));
    m_f->state->setTasksOpen(true);
    m_window->resize(560, 900);
    m_window->show();
    // Clicks, keys and isVisible() in the tests need a window that is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTavviTaskHistory::pagesOfThirty()
{
    TavviWorkspacePageState &state = *m_f->state;
    // 29 jobs of episode 1 plus 2 of episode 2; the 3 of the earlier version are left out until
    // all versions are asked for. 31 jobs at 30 a page make 2 pages.
    QCOMPARE(state.taskMatches().size(), 31);
    QCOMPARE(state.taskPageCount(), 2);
    QCOMPARE(state.taskPageJobs().size(), 30);
    state.setTaskPage(5);
    // Only the view clamps: the stored page stays.
    QCOMPARE(state.navigation().taskPage, 5);
    // Pages count from 0, so the last of two is 1. It holds the one job left over, 31 - 30, and
    // that is the last match in the order the jobs were given.
    QCOMPARE(state.taskPageShown(), 1);
    QCOMPARE(state.taskPageJobs().size(), 1);
    QCOMPARE(state.taskPageJobs().first().id, u"e2-b"_s);

    showHistory();
    // The text counts from 1, so page 1 reads as 2.
    QCOMPARE(m_history->pagerText()->text(), u"2 / 2"_s);
    auto *next = m_history->findChild<QPushButton *>(u"tavvi-task-next"_s);
    auto *previous = m_history->findChild<QPushButton *>(u"tavvi-task-previous"_s);
    QVERIFY(!next->isEnabled());
    QVERIFY(previous->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    // Going back starts from the page shown, 1, and not from the stored 5, which would have led to
    // 4 and still shown the last page.
    QCOMPARE(state.navigation().taskPage, 0);
    QCOMPARE(m_history->pagerText()->text(), u"1 / 2"_s);
    QVERIFY(next->isEnabled());
}

void TestTavviTaskHistory::filterAndSwitchGoBackToTheFirstPage()
{
    TavviWorkspacePageState &state = *m_f->state;
    showHistory();
    // Leaves the first page on purpose; otherwise the reset to 0 checked below would prove
    // nothing.
    state.setTaskPage(1);
    auto *episode = m_history->findChild<ModalSelectField *>(u"tavvi-task-episode"_s);
    // One entry for all episodes and two for single ones.
    QCOMPARE(episode->options().size(), 3);
    QCOMPARE(episode->options().first().label, u"All episodes"_s);
    state.setTaskEpisode(2);
    QCOMPARE(state.navigation().taskPage, 0);
    QCOMPARE(state.taskMatches().size(), 2);
    // Two matches fit on one page, so the pager is hidden.
    QVERIFY(!m_history->pagerText()->isVisible());
    // The filter was set on the state, so this shows that the field follows it.
    QCOMPARE(episode->value().toLongLong(), 2);

    state.setTaskEpisode(1);
    QCOMPARE(state.taskMatches().size(), 29);
    // 29 matches fill only page 0, yet the stored page still takes the 1, as it isn't clamped.
    // That gives the checkbox something to reset.
    state.setTaskPage(1);
    auto *versions = m_history->findChild<QCheckBox *>(u"tavvi-task-history"_s);
    QVERIFY(ButtonDrive::drive(versions, u"click"_s));
    QVERIFY(state.navigation().taskAllVersions);
    QCOMPARE(state.navigation().taskPage, 0);
    // Episode 1 with all its versions: 29 + 3. Without the episode filter the 2 jobs of episode 2
    // come back, which makes 34.
    QCOMPARE(state.taskMatches().size(), 32);
    state.setTaskEpisode(std::nullopt);
    QCOMPARE(state.taskMatches().size(), 34);
}

void TestTavviTaskHistory::entriesAndTheirCommands()
{
    // Replaces the jobs from init(), one for each case below. The state still holds the old list
    // until refresh() has fetched this one.
    m_f->answerJobs({m_f->job("q1", "video", "queued"),
                     m_f->job("u1", "image", "needs_reconciliation"),
                     m_f->job("s1", "subtitles", "failed", {{"sourceJobId", "x1"}}),
                     m_f->job("s2", "subtitles", "failed"),
                     m_f->job("s3", "subtitles", "succeeded"),
                     m_f->job("w1", "video", "queued", {{"dependencyJobIds", {"r1", "r2"}}})});
    awaitTask(m_f->state->refresh());
    QTRY_VERIFY(!m_f->state->loading());
    showHistory();
    // findChild() gives null when no button has that name, so a null result means the command
    // isn't offered.
    const auto button = [this](const QString &key) {
        return m_history->findChild<QPushButton *>(key);
    };
    QVERIFY(button(u"tavvi-task-cancel-q1"_s));
    QVERIFY(button(u"tavvi-task-close-u1"_s));
    QCOMPARE(m_history->findChild<QLabel *>(u"tavvi-task-ids-u1"_s)->text(),
             u"Task ID: u1\nRequest ID: —"_s);
    QVERIFY(button(u"tavvi-task-retry-s1"_s));
    // A failed subtitles job without its source offers no retry; a succeeded one a preview.
    QVERIFY(!button(u"tavvi-task-retry-s2"_s));
    QVERIFY(button(u"tavvi-task-preview-s3"_s));
    QVERIFY(m_history->findChild<QWidget *>(u"tavvi-report-history-s3"_s));
    QVERIFY(!button(u"tavvi-task-preview-q1"_s));
    // This line is looked up by its text, so all labels are searched; it must name both
    // dependencies in their given order.
    bool waiting = false;
    for (QLabel *label : m_history->findChildren<QLabel *>())
        waiting = waiting || label->text() == u"Waiting for reference tasks: r1, r2"_s;
    QVERIFY(waiting);
}

void TestTavviTaskHistory::pullAndF5RefreshOnce()
{
    showHistory();
    // The spy is in place before the key press to catch both changes, on and off. One refresh
    // therefore counts 2, and a second one would make it 4.
    QSignalSpy refreshing(m_history->pull(), &PullToRefresh::refreshingChanged);
    // Starting the fixture may already have asked for the jobs, so the test compares with this
    // count and not with zero.
    const qsizetype before =
        m_f->tavvi.service.requests("GET", TavviWorkspaceFixture::kJobsPath).size();
    m_history->pull()->area()->setFocus();
    QTest::keyClick(m_history->pull()->area(), Qt::Key_F5);
    // Waits for the state and the indicator; the second change is the indicator going off, so
    // counting earlier could find just 1.
    QTRY_VERIFY(!m_f->state->loading() && !m_history->pull()->isRefreshing());
    QCOMPARE(refreshing.count(), 2);
    QCOMPARE(refreshing.first().first().toBool(), true);
    QVERIFY(m_f->tavvi.service.requests("GET", TavviWorkspaceFixture::kJobsPath).size() > before);
}

void TestTavviTaskHistory::shots()
{
    showHistory();
    QDir().mkpath(kShots);
    for (const bool dark : {false, true}) {
        for (const bool chinese : {false, true}) {
            // The same window is kept, and theme and strings are switched in place, so the shots
            // also exercise a change of look while the view is open.
            m_theme->setTheme(
                VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
            m_window->setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
            // Lets pending layout and paint events run before the grab.
            QTest::qWait(50);
            const QString look =
                u"_%1_%2.png"_s.arg(dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
            // Light with Chinese gives history_light_zh.png.
            QVERIFY(m_window->grab().save(kShots + u"/history"_s + look));
        }
    }
}

QTEST_MAIN(TestTavviTaskHistory)
#include "tst_tavvi_task_history.moc"
