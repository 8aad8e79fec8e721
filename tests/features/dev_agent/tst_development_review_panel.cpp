/*
 * Drives the review panel, its diff view and the apply dialog with real widgets over a page state
 * whose agent preparation is replaced by a stub. Tests put a review made by review() straight into
 * a chat, build a panel on the state from makeState(), and then check both the widgets and the
 * chat's fields. The panel reads the chat when it is built; after a direct change to the chat a
 * test calls refresh() or emits changed(). Reviews are kept in m_reviews so that cleanup() can
 * discard them before their folder goes.
 */
#include "core/detached_task.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "development_page_fixture.h"
#include "features/dev_agent/engine/development_review.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/project_chats.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/ai_development_page.h"
#include "features/dev_agent/view/development_apply_dialog.h"
#include "features/dev_agent/view/development_diff_view.h"
#include "features/dev_agent/view/development_disclosure_button.h"
#include "features/dev_agent/view/development_project_sidebar.h"
#include "features/dev_agent/view/development_review_panel.h"
#include "review_patch_fixture.h"
#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace DevelopmentPageFixture;

using ReviewPatchFixture::kPatch;

} // namespace

// The review panel, its diff view and the confirmation before applying, offscreen.
class TestDevelopmentReviewPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void title_data();
    void title();
    void binaryFileAlone();
    void diffEntries();
    void diffToggleFollowsTheChat();
    void diffScrollKeptPerChat();
    void buttonsFollowTheChat();
    void applyThroughTheDialog_data();
    void applyThroughTheDialog();
    void screenshots_data();
    void screenshots();
    void pageHoldsThePanelAndTheSidebar_data();
    void pageHoldsThePanelAndTheSidebar();

private:
    std::shared_ptr<DevelopmentReview> review(QList<DevelopmentFileChange> changes,
                                              QByteArray patch = kPatch);
    std::unique_ptr<AiDevelopmentPageState> makeState();

    // Lives as long as the test object, because the data home set in initTestCase() points into it
    // for the whole run.
    QTemporaryDir m_data;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SessionFixture> m_session;
    // The reviews made in the current test. Its size numbers their folders, and cleanup() discards
    // what it holds.
    QList<std::shared_ptr<DevelopmentReview>> m_reviews;
};

void TestDevelopmentReviewPanel::initTestCase()
{
    // Set before any test creates a state, so data stored under the XDG data home lands in the
    // temporary folder.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
}

void TestDevelopmentReviewPanel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The project that makeState() opens. Its folder name appears in the text of the apply dialog.
    QDir().mkpath(m_dir->filePath(u"shop"_s));
    m_session = signedInSession();
}

void TestDevelopmentReviewPanel::cleanup()
{
    // Discarding is awaited while the temporary folder still exists. The review from
    // buttonsFollowTheChat() comes through here although its folder is already gone by then.
    for (const std::shared_ptr<DevelopmentReview> &each : std::as_const(m_reviews))
        awaitTask(each->discard());
    m_reviews.clear();
    m_session.reset();
    m_dir.reset();
}

// Makes a proposal for the shop project from the given changes and patch. The patch is handed over
// as bytes and the review's folder stays empty, which applyThroughTheDialog() relies on to make
// applying fail.
std::shared_ptr<DevelopmentReview>
TestDevelopmentReviewPanel::review(QList<DevelopmentFileChange> changes, QByteArray patch)
{
    // The number is the count of reviews made so far: run-0, then run-1. The new review must
    // therefore be appended before the next call, or two would share a folder.
    const QString directory = m_dir->filePath(u"run-%1"_s.arg(m_reviews.size()));
    QDir().mkpath(directory);
    auto made = std::make_shared<DevelopmentReview>(
        DevelopmentReview::Parts{.projectPath = m_dir->filePath(u"shop"_s),
                                 .directory = directory,
                                 .patchBytes = std::move(patch),
                                 .changes = std::move(changes)});
    m_reviews.append(made);
    return made;
}

// Returns a state with the shop project open. It refers to the controller and preferences in
// m_session, so it must be destroyed before cleanup() resets the session.
std::unique_ptr<AiDevelopmentPageState> TestDevelopmentReviewPanel::makeState()
{
    auto state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, AppClock::system());
    // The stub has to be in place before the project is opened. It answers at once with an agent
    // that offers one model.
    state->setPrepare([](DevelopmentPreparation) -> QCoro::Task<DevelopmentAgent> {
        DevelopmentAgent agent;
        agent.models = {{u"m"_s, u"M"_s}};
        co_return agent;
    });
    const QString path = m_dir->filePath(u"shop"_s);
    // The lambda holds references to local variables; that works because awaitTask() waits for the
    // work to end before this function returns.
    awaitTask(state->perform([&state, path]() { return state->openProject(path); }));
    return state;
}

// The expected counts are sums over the files in title(): 40 + 2 added gives +42 and 7 + 0 removed
// gives 7. The sign before the 7 is U+2212, the minus sign, and not a hyphen.
void TestDevelopmentReviewPanel::title_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en") << false << u"3 changed files  +42  \u22127"_s;
    QTest::newRow("zh") << true << u"3 \u4e2a\u6587\u4ef6\u5df2\u6539\u52a8  +42  \u22127"_s;
}

void TestDevelopmentReviewPanel::title()
{
    QFETCH(bool, chinese);
    QFETCH(QString, expected);
    AppStringsScope scope(chinese ? AppStrings::chinese() : AppStrings::english());
    // title() takes its language from the widget it is given, so the widget is placed under the
    // strings scope.
    auto *context = new QWidget;
    scope.setChild(context);
    // The image has no line counts. It adds to the number of files but not to the sums.
    const std::shared_ptr<DevelopmentReview> made =
        review({{.path = u"a.cpp"_s, .added = 40, .removed = 7},
                {.path = u"b.cpp"_s, .added = 2, .removed = 0},
                {.path = u"logo.png"_s}});
    QCOMPARE(DevelopmentReviewPanel::title(*made, context), expected);
}

void TestDevelopmentReviewPanel::binaryFileAlone()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    chat->review = review({{.path = u"logo.png"_s}}, "Binary files differ\n");
    // Set before the panel is built, so no refresh is needed for the diff to be filled.
    chat->diffExpanded = true;
    auto *panel = new DevelopmentReviewPanel(state.get(), window.page);
    panel->setMaximumPanelHeight(300);
    auto *tile = panel->findChild<DevelopmentDisclosureButton *>();
    QCOMPARE(tile->text(), u"1 changed file  +0  \u22120"_s);
    auto *diff = panel->findChild<DevelopmentDiffView *>();
    QCOMPARE(diff->entryText(0), u"logo.png  Binary file"_s);
    QCOMPARE(diff->entryText(1), u"Review Git diff"_s);
    QCOMPARE(diff->entryText(2), u"Binary files differ"_s);
    // The limit given above is a maximum: a short diff may leave the panel lower than 300.
    QVERIFY(panel->maximumHeight() <= 300);
}

void TestDevelopmentReviewPanel::diffEntries()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    chat->review = review({{.path = u"app.cpp"_s, .added = 1, .removed = 0}});
    chat->diffExpanded = true;
    auto *panel = new DevelopmentReviewPanel(state.get(), window.page);
    auto *diff = panel->findChild<DevelopmentDiffView *>();
    // One file, the heading, seven lines and the empty one after the last line feed.
    QCOMPARE(diff->entryCount(), 1 + 1 + 8);
    QCOMPARE(diff->entryText(0), u"app.cpp  +1  \u22120"_s);
    // The patch starts at entry 2, after one file and the heading, so patch line n (counted from
    // 0) is entry n + 2. The last of the eight is entry 9, and an empty line reads as one space.
    QCOMPARE(diff->entryText(2), u"diff --git a/app.cpp b/app.cpp"_s);
    QCOMPARE(diff->entryText(7), u" "_s);
    QCOMPARE(diff->entryText(9), u" "_s);
    QCOMPARE(diff->editTriggers(), QAbstractItemView::NoEditTriggers);
    // font() holds what was asked for and QFontInfo what the system matched, so a fixed-pitch font
    // counts whichever of the two reports it.
    QVERIFY(diff->font().fixedPitch() || QFontInfo(diff->font()).fixedPitch());
    // One selection across the file entry, the heading and the patch.
    diff->selectAll();
    diff->copy();
    const QString copied = QApplication::clipboard()->text();
    // Copied entries are joined by line feeds in the order shown.
    QVERIFY(copied.startsWith(u"app.cpp  +1  \u22120\nReview Git diff\ndiff --git"_s));
}

// The tile switches the chat's diffExpanded, and the diff's visibility follows it. The accessible
// press action and a mouse-style click must have the same effect.
void TestDevelopmentReviewPanel::diffToggleFollowsTheChat()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    chat->review = review({{.path = u"app.cpp"_s, .added = 1, .removed = 0}});
    auto *panel = new DevelopmentReviewPanel(state.get(), window.page);
    window.page->setLayout(new QVBoxLayout);
    window.page->layout()->addWidget(panel);
    auto *tile = panel->findChild<DevelopmentDisclosureButton *>();
    auto *diff = panel->findChild<DevelopmentDiffView *>();
    // isHidden() tells whether the widget itself was hidden, so it does not depend on the window
    // being on screen as isVisible() does.
    QVERIFY(diff->isHidden());
    QVERIFY(ButtonDrive::drive(tile, u"press action"_s));
    QVERIFY(chat->diffExpanded);
    QVERIFY(!diff->isHidden());
    tile->click();
    QVERIFY(!chat->diffExpanded);
    QVERIFY(diff->isHidden());
    // The chat is changed behind the panel's back, so refresh() is what makes it notice that
    // nothing is left to review.
    chat->review.reset();
    panel->refresh();
    QVERIFY(panel->isHidden());
}

// Two chats of one project share a single diff view, and each must get its own scroll position
// back when it is selected again.
void TestDevelopmentReviewPanel::diffScrollKeptPerChat()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectChats> chats = state->project();
    const std::shared_ptr<ProjectWorkspace> first = chats->active();
    // The first chat is taken before the draft is recorded, the second after it, so that the two
    // are different chats.
    chats->recordDraft();
    const std::shared_ptr<ProjectWorkspace> second = chats->draft();
    QByteArray patch;
    // 400 lines at a limited panel height give a scroll range beyond 1000, enough for the
    // positions 900 and 300 used below.
    for (int line = 0; line < 400; ++line)
        patch += "+line " + QByteArray::number(line) + "\n";
    first->review = review({{.path = u"a.cpp"_s, .added = 400, .removed = 0}}, patch);
    first->diffExpanded = true;
    second->review = review({{.path = u"b.cpp"_s, .added = 400, .removed = 0}}, patch);
    second->diffExpanded = true;
    auto *layout = new QVBoxLayout(window.page);
    auto *panel = new DevelopmentReviewPanel(state.get(), window.page);
    panel->setMaximumPanelHeight(400);
    layout->addWidget(panel);
    auto *diff = panel->findChild<DevelopmentDiffView *>();
    QCOMPARE(diff->review(), first->review);
    // A scroll bar cuts a value down to its maximum, so the test waits for the layout to produce
    // the full range before it sets 900.
    QTRY_VERIFY(diff->isVisible() && diff->verticalScrollBar()->maximum() > 1000);
    diff->verticalScrollBar()->setValue(900);

    // Each chat comes back where it was left; a chat not scrolled yet starts at the top.
    state->selectChat(chats, second);
    QTRY_COMPARE(diff->review(), second->review);
    // Checked without waiting: the position must already be right at the moment the view shows the
    // other review.
    QCOMPARE(diff->verticalScrollBar()->value(), 0);
    diff->verticalScrollBar()->setValue(300);
    state->selectChat(chats, first);
    QTRY_COMPARE(diff->review(), first->review);
    QCOMPARE(diff->verticalScrollBar()->value(), 900);
    state->selectChat(chats, second);
    QTRY_COMPARE(diff->review(), second->review);
    QCOMPARE(diff->verticalScrollBar()->value(), 300);
}

// Both buttons are off while the chat is busy and come back afterwards. Discarding then runs to
// its end without calling the confirmer that applying uses.
void TestDevelopmentReviewPanel::buttonsFollowTheChat()
{
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    chat->review = review({{.path = u"app.cpp"_s, .added = 1, .removed = 0}});
    auto *panel = new DevelopmentReviewPanel(state.get(), window.page);
    auto *apply = panel->findChild<QPushButton *>(u"ai-development-apply"_s);
    auto *discard = panel->findChild<QPushButton *>(u"ai-development-discard"_s);
    QCOMPARE(apply->text(), u"Apply changes"_s);
    QCOMPARE(discard->text(), u"Discard proposal"_s);
    QVERIFY(apply->isEnabled() && discard->isEnabled());
    chat->busy = true;
    panel->refresh();
    QVERIFY(!apply->isEnabled() && !discard->isEnabled());
    chat->busy = false;
    panel->refresh();
    QVERIFY(apply->isEnabled());

    // Discarding through the screen reader's press action asks nothing.
    int asked = 0;
    // Counts the questions. It would answer yes, so a wrongly asked question shows up in the count
    // and not as a hang.
    state->setConfirmApply([&asked](QString) -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    });
    // Keeps the review alive after the chat lets go of it, so that its folder can still be asked
    // for.
    const std::shared_ptr<DevelopmentReview> pending = chat->review;
    QVERIFY(ButtonDrive::drive(discard, u"press action"_s));
    // Discarding runs asynchronously, so the chat's fields, the folder and the panel are each
    // waited for.
    QTRY_VERIFY(!chat->review && !chat->busy);
    QTRY_VERIFY(!QFileInfo::exists(pending->directory()));
    QCOMPARE(asked, 0);
    QVERIFY(!chat->notice);
    QTRY_VERIFY(panel->isHidden());
}

// The answer is the object name of the button to click. The empty one stands for closing the
// dialog without a button.
void TestDevelopmentReviewPanel::applyThroughTheDialog_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("cancel") << u"development-apply-cancel"_s;
    QTest::newRow("closed") << QString();
    QTest::newRow("apply") << u"development-apply-confirm"_s;
}

// Applying starts only after the confirm button. Cancelling or closing leaves the same review in
// the chat with no error and no notice.
void TestDevelopmentReviewPanel::applyThroughTheDialog()
{
    QFETCH(QString, answer);
    PageWindow window;
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    state->setConfirmApply(DevelopmentApplyDialog::confirmerFor(window.page));
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    const std::shared_ptr<DevelopmentReview> pending =
        review({{.path = u"app.cpp"_s, .added = 1, .removed = 0}});
    chat->review = pending;
    auto *panel = new DevelopmentReviewPanel(state.get(), window.page);
    auto *apply = panel->findChild<QPushButton *>(u"ai-development-apply"_s);
    QVERIFY(ButtonDrive::drive(apply, u"press action"_s));
    DevelopmentApplyDialog *dialog = nullptr;
    // The dialog opens asynchronously, and it is looked up from the scope, which also holds the
    // navigator's content. The inner parentheses mark the assignment as intended.
    QTRY_VERIFY((dialog = window.scope.findChild<DevelopmentApplyDialog *>()));
    auto *body = dialog->findChild<QLabel *>(u"development-apply-body"_s);
    QCOMPARE(body->text(),
             u"Apply the reviewed patch to shop? Check the test results before continuing."_s);
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        QTRY_VERIFY(button->height() >= 48);
    if (answer.isEmpty())
        window.navigator->pop();
    else
        dialog->findChild<QPushButton *>(answer)->click();
    QTRY_VERIFY(!window.scope.findChild<DevelopmentApplyDialog *>());
    if (answer != u"development-apply-confirm"_s) {
        // Checks that nothing happened would pass at once, so an unwanted apply gets a moment to
        // show itself first.
        QTest::qWait(50);
        QCOMPARE(chat->review, pending);
        QVERIFY(!chat->busy && !chat->error && !chat->notice);
        return;
    }
    // This proposal has no patch on disk: the apply fails, the review stays with both buttons.
    QTRY_VERIFY(chat->error.has_value());
    // Waited for after the error: before the apply has begun the chat is not busy either, so this
    // condition alone could pass too early.
    QTRY_VERIFY(!chat->busy);
    QCOMPARE(chat->review, pending);
    QVERIFY(!chat->notice);
    QVERIFY(apply->isEnabled());
    QVERIFY(panel->findChild<QPushButton *>(u"ai-development-discard"_s)->isEnabled());
}

void TestDevelopmentReviewPanel::screenshots_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("light en") << false << false;
    QTest::newRow("dark en") << true << false;
    QTest::newRow("light zh") << false << true;
    QTest::newRow("dark zh") << true << true;
}

// Saves pictures of the panel and the dialog for one theme and language. Apart from the saving it
// checks only that the dialog opens and closes.
void TestDevelopmentReviewPanel::screenshots()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    auto *strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
    PageWindow window(strings, dark ? VantleBrightness::Dark : VantleBrightness::Light);
    strings->setChild(window.navigator);
    const std::unique_ptr<AiDevelopmentPageState> state = makeState();
    state->setConfirmApply(DevelopmentApplyDialog::confirmerFor(window.page));
    const std::shared_ptr<ProjectWorkspace> chat = state->workspace();
    chat->review = review(
        {{.path = u"src/app.cpp"_s, .added = 1, .removed = 0}, {.path = u"assets/logo.png"_s}});
    chat->diffExpanded = true;
    auto *layout = new QVBoxLayout(window.page);
    // The stretch takes the free height, so the panel sits at the bottom of the page.
    layout->addStretch(1);
    auto *panel = new DevelopmentReviewPanel(state.get(), window.page);
    panel->setMaximumPanelHeight(360);
    layout->addWidget(panel);
    // Leaves time for layout and painting before the picture is taken.
    QTest::qWait(100);
    const QString suffix =
        u"%1-%2"_s.arg(dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s);
    // Saving fails when the folder is missing, so it is created first.
    QDir().mkpath(u"/tmp/shots/dev_agent"_s);
    // The whole scope is grabbed, since the dialog opened below is not part of the panel. A dark
    // Chinese run writes review-panel-dark-zh.png.
    QVERIFY(window.scope.grab().save(u"/tmp/shots/dev_agent/review-panel-%1.png"_s.arg(suffix)));
    state->confirmApply();
    QTRY_VERIFY(window.scope.findChild<DevelopmentApplyDialog *>());
    QTest::qWait(300);
    QVERIFY(window.scope.grab().save(u"/tmp/shots/dev_agent/apply-dialog-%1.png"_s.arg(suffix)));
    // Closing counts as declining, as the "closed" row of applyThroughTheDialog() shows, so
    // nothing is applied.
    window.navigator->pop();
    QTRY_VERIFY(!window.scope.findChild<DevelopmentApplyDialog *>());
}

void TestDevelopmentReviewPanel::pageHoldsThePanelAndTheSidebar_data()
{
    screenshots_data();
}

// Here the real page decides when its review slot is shown: hidden without a review, shown once
// one arrives, hidden again when it is gone.
void TestDevelopmentReviewPanel::pageHoldsThePanelAndTheSidebar()
{
    QFETCH(bool, dark);
    QFETCH(bool, chinese);
    ThemeScope window(
        VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
    auto *strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
    window.setChild(strings);
    auto *page = new AiDevelopmentPage(makeState(), AppClock::system());
    strings->setChild(page);
    window.resize(1100, 760);
    window.show();
    AiDevelopmentPageState &state = page->state();
    QVERIFY(page->sidebar()->findChild<DevelopmentProjectSidebar *>());
    QVERIFY(!page->reviewSlot()->isVisible());
    const std::shared_ptr<ProjectWorkspace> chat = state.workspace();
    chat->review = review(
        {{.path = u"src/app.cpp"_s, .added = 1, .removed = 0}, {.path = u"assets/logo.png"_s}});
    chat->diffExpanded = true;
    // The chat's fields are plain values that announce nothing, so the test sends the signal that
    // makes the page look again.
    Q_EMIT state.changed();
    QTRY_VERIFY(page->reviewSlot()->isVisible());
    auto *panel = page->reviewSlot()->findChild<DevelopmentReviewPanel *>();
    QVERIFY(panel && panel->isVisible());
    // The slot's maximum is the bound that the page gives the panel.
    QVERIFY(panel->height() <= page->reviewSlot()->maximumHeight());
    QTest::qWait(200);
    QDir().mkpath(u"/tmp/shots/dev_agent"_s);
    QVERIFY(window.grab().save(u"/tmp/shots/dev_agent/page-review-%1-%2.png"_s.arg(
        dark ? u"dark"_s : u"light"_s, chinese ? u"zh"_s : u"en"_s)));
    chat->review.reset();
    Q_EMIT state.changed();
    QTRY_VERIFY(!page->reviewSlot()->isVisible());
    // The page owns its state, which refers to m_session, so it goes while the session exists. A
    // deleted child widget leaves its parent, so the window does not delete it a second time.
    delete page;
}

QTEST_MAIN(TestDevelopmentReviewPanel)
#include "tst_development_review_panel.moc"
