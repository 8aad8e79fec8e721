/*
 * Drives the mention and skill menus above the message field with key, mouse and accessibility
 * events, then checks the rows, the draft, the attachments and whether a turn was sent. init()
 * writes a small project and creates fresh fakes; each test then calls makeWindow(), which opens
 * the project, builds the page and focuses the field. Both menus refresh whenever the page state
 * reports a change. Skill loading is held on a ManualClock, so its loading state lasts until a
 * test advances the clock. The project index is built through the real event loop instead, and
 * waitForIndex() waits for it.
 */
#include "core/cancel_token.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "development_page_fixture.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/attachment_mention.h"
#include "features/dev_agent/page/development_turn.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_composer.h"
#include "features/dev_agent/view/development_mention_menu.h"
#include "features/dev_agent/view/development_skill_menu.h"
#include "features/dev_agent/view/development_suggestion_row.h"
#include "platform/controls/composer_text_edit.h"
#include "platform/desktop/app_toast.h"
#include "platform/navigation/app_navigator.h"
#include "platform/speech/fake_speech_engine.h"
#include "support/await_task.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using namespace DevelopmentPageFixture;

// Listed both as a model and as a Claude model in catalogue(), so selecting it makes usesClaude()
// true.
const QString kClaude = u"claude-model"_s;

// Stands in for the real preparation and finishes without waiting. The default is the model
// outside claudeModels, so a test starts with "/" opening no menu until it selects kClaude.
QCoro::Task<DevelopmentAgent> catalogue(DevelopmentPreparation preparation)
{
    Q_UNUSED(preparation);
    DevelopmentAgent agent;
    agent.models = {{u"gpt-model"_s, u"GPT"_s}, {kClaude, u"Claude"_s}};
    agent.claudeModels = {kClaude};
    agent.defaultModel = u"gpt-model"_s;
    co_return agent;
}

// Skills after the clock moves past an hour, or a failure when fails is set.
QCoro::Task<QList<DevelopmentPluginSkill>> heldSkills(ManualClock *clock, int *loads, bool fails)
{
    // Counted before the wait, so a test can see that a load has started while the menu still
    // shows it as loading. The pointers must outlive the wait; they lead to the test object's
    // clock and counter.
    ++*loads;
    const std::chrono::milliseconds delay = 1h;
    std::shared_ptr<CancelToken> token = CancelToken::create();
    QCoro::Task<> held = clock->wait(delay, token);
    co_await std::move(held);
    // Thrown after the wait, so a failing load passes through the loading state too. The flag came
    // in by value and is fixed when the load starts.
    if (fails)
        throw std::runtime_error("no skills");
    // The second skill has no description, which covers a row without a detail line.
    co_return QList<DevelopmentPluginSkill>{
        {u"kit:review"_s, u"Reviews the change and lists what a reader would ask about it"_s},
        {u"kit:release-notes"_s, QString()},
    };
}

// Leaves an empty file, as only its path matters to the index. qFail records the failure but does
// not leave the calling test.
void makeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        QTest::qFail("could not write a project file", __FILE__, __LINE__);
}

// Qt keeps ownership of the interface, so callers must not delete it. It may be null.
QAccessibleInterface *accessible(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

// The bare widget pointers belong to the window under m_theme and are valid from makeWindow()
// until cleanup(). A test must call makeWindow() before it uses them, m_state or m_chat.
class TestDevelopmentSuggestions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void atOpensTheKinds_data();
    void atOpensTheKinds();
    void queryShowsMatches();
    void arrowsWrap();
    void enterTakesTheMatch();
    void enterWhileIndexing();
    void escapeCloses();
    void tabIsLeftToTheField();
    void pointerPressKeepsTheFocus();
    void kindRowPicks();
    void focusLossCloses();
    void highlightScrollsIntoView();
    void skillMenu();
    void skillLoadFailure();
    void accessibility();
    void screenshots_data();
    void screenshots();

private:
    void makeWindow(bool chinese = false, VantleBrightness brightness = VantleBrightness::Light);
    QStringList rowTexts(DevelopmentSuggestionPanel *panel) const;
    int highlightedRow(DevelopmentSuggestionPanel *panel) const;
    // A turn may have started or may still wait in the queue; either counts as sent.
    bool sent() const { return !m_chat->turns.isEmpty() || !m_chat->queue.isEmpty(); }
    // Sends one key at a time, so the menus pass through every shorter query on the way to the
    // full text.
    void type(const QString &text) { QTest::keyClicks(m_composer->field(), text); }
    void waitForIndex();

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folders;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<FakeSpeechEngine> m_speech;
    std::unique_ptr<AiDevelopmentPageState> m_state;
    std::unique_ptr<ThemeScope> m_theme;
    AppNavigator *m_navigator = nullptr;
    DevelopmentComposer *m_composer = nullptr;
    DevelopmentMentionMenu *m_mentions = nullptr;
    DevelopmentSkillMenu *m_skills = nullptr;
    QLineEdit *m_elsewhere = nullptr;
    std::shared_ptr<ProjectWorkspace> m_chat;
    QString m_project;
    // Kinds the picker stub was asked for, in order.
    QList<DevelopmentAttachmentKind> m_picked;
    // Loads started, not loads finished.
    int m_skillLoads = 0;
    // Read when a load starts, so a test sets it before typing the "/" that triggers one.
    bool m_skillsFail = false;
};

// Runs before any page state exists, so what is stored under the XDG data folder goes to a
// temporary one and not to the user's own. The folder is shared by all the tests here.
void TestDevelopmentSuggestions::initTestCase()
{
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
}

void TestDevelopmentSuggestions::init()
{
    m_folders = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>();
    m_session = signedInSession();
    m_speech = std::make_unique<FakeSpeechEngine>();
    m_picked.clear();
    m_skillLoads = 0;
    m_skillsFail = false;
    m_project = m_folders->filePath(u"project"_s);
    // Two source files match "greet", and so does a file under ".git" that must not be offered.
    for (const QString &file : {u"README.md"_s,
                                u"src/greeting.cpp"_s,
                                u"src/greeting.h"_s,
                                u"src/main.cpp"_s,
                                u"docs/Shot.PNG"_s,
                                u".git/greeting-config"_s})
        makeFile(m_project + u'/' + file);
    // Twenty matches are more than the six rows a menu shows. The number is padded to two digits,
    // so 1 gives "entry01.txt" and text order equals number order.
    for (int i = 1; i <= 20; ++i)
        makeFile(m_project + u"/many/entry%1.txt"_s.arg(i, 2, 10, QLatin1Char('0')));
}

// Takes things down in the reverse order of use. The window goes first, because its widgets hold
// references to the state and the speech engine; the state goes before the session and the clock
// it was built on.
void TestDevelopmentSuggestions::cleanup()
{
    AppToast::hide();
    m_theme.reset();
    m_composer = nullptr;
    m_mentions = nullptr;
    m_skills = nullptr;
    m_navigator = nullptr;
    m_chat.reset();
    m_state.reset();
    // Lets events that are still posted run while the session, the clock and the speech engine
    // exist.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    m_speech.reset();
    m_session.reset();
    m_clock.reset();
    m_folders.reset();
}

// The menus over the composer as the page places them, in a navigator for the popovers.
void TestDevelopmentSuggestions::makeWindow(bool chinese, VantleBrightness brightness)
{
    // The state gets references to the session's parts and to the clock, so both must outlive it;
    // cleanup() keeps to that.
    m_state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, *m_clock);
    m_state->setPrepare(catalogue);
    holdEveryTurn(*m_state, *m_clock);
    // Records the kind and returns the same README.md whatever was asked, so an "Images" pick
    // attaches that file too. The coroutine never awaits, so it uses its captured pointer only
    // while the stored lambda is being called.
    m_state->setPickAttachments(
        [this](DevelopmentAttachmentKind kind, QString) -> QCoro::Task<QStringList> {
            m_picked.append(kind);
            co_return QStringList{m_project + u"/README.md"_s};
        });
    ManualClock *clock = m_clock.get();
    int *loads = &m_skillLoads;
    bool *fails = &m_skillsFail;
    // A plain lambda that hands its pointers to heldSkills(), whose own frame keeps them over the
    // hour's wait. The failure flag is read here, at the start of each load.
    m_state->setLoadSkills(
        [clock, loads, fails](QUrl, QString, QString) { return heldSkills(clock, loads, *fails); });
    m_state->setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
    m_clock->advance(0ms);
    // The models come from catalogue(). Waiting here means that a test can select kClaude straight
    // away.
    QVERIFY(QTest::qWaitFor([this] { return !m_state->loadingModels(); }));
    AiDevelopmentPageState *state = m_state.get();
    const QString path = m_project;
    // The captures are copies, so the task does not depend on this function's locals.
    awaitTask(m_state->perform([state, path]() { return state->openProject(path); }));
    // Taken after the project has opened, since the tests look at the workspace of that project.
    m_chat = m_state->workspace();

    // Root of the widget tree: theme, then strings, then navigator, then page. Resetting it
    // destroys the whole window. The scope gets the same language as the state above, so the two
    // never disagree within one test.
    m_theme = std::make_unique<ThemeScope>(VantleAppTheme::standard(brightness));
    auto *strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
    m_theme->setChild(strings);
    m_navigator = new AppNavigator;
    strings->setChild(m_navigator);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(12, 12, 12, 12);
    // Takes up the spare height, so the menus and the composer sit at the bottom of the page.
    column->addStretch(1);
    m_mentions = new DevelopmentMentionMenu(*m_state);
    m_mentions->setMaximumHeight(200);
    column->addWidget(m_mentions);
    m_skills = new DevelopmentSkillMenu(*m_state);
    m_skills->setMaximumHeight(200);
    column->addWidget(m_skills);
    m_composer = new DevelopmentComposer(*m_state, m_chat, *m_speech);
    column->addWidget(m_composer);
    m_elsewhere = new QLineEdit;
    column->addWidget(m_elsewhere);
    // The page is the context object, so the connection ends with the window, which cleanup()
    // destroys before the state.
    connect(m_state.get(), &AiDevelopmentPageState::changed, page, [this]() {
        m_mentions->refresh();
        m_skills->refresh();
    });
    m_navigator->push(AppRoute::page(page, u"page"_s));
    m_state->setViewContext(m_composer);
    m_theme->resize(560, 520);
    m_theme->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_theme.get()));
    // A widget has keyboard focus only in the active window.
    QApplication::setActiveWindow(m_theme.get());
    m_composer->field()->setFocus();
    // Losing the focus closes a mention, so the tests begin only once the field really has it.
    QTRY_VERIFY(m_composer->field()->hasFocus());
}

QStringList TestDevelopmentSuggestions::rowTexts(DevelopmentSuggestionPanel *panel) const
{
    QStringList texts;
    for (DevelopmentSuggestionRow *row : panel->rows())
        texts.append(row->content().title);
    return texts;
}

// Returns the index of the highlighted row, -1 when there is none and -2 when more than one is
// highlighted. A comparison with a real index therefore also proves that the highlight is unique.
int TestDevelopmentSuggestions::highlightedRow(DevelopmentSuggestionPanel *panel) const
{
    int found = -1;
    const QList<DevelopmentSuggestionRow *> rows = panel->rows();
    for (int index = 0; index < rows.size(); ++index) {
        if (rows.at(index)->isHighlighted()) {
            if (found >= 0)
                return -2;
            found = index;
        }
    }
    return found;
}

// An open mention is required; without one the wait could only run out. The paths stay unset while
// the index is being built, and the mention is tested again in each round because it can close
// meanwhile. A failure returns from this helper, not from the test.
void TestDevelopmentSuggestions::waitForIndex()
{
    QVERIFY(m_state->mention());
    QTRY_VERIFY(m_state->mention() && m_state->mention()->paths.has_value());
}

// An "@" opens the menu at the start of the text or after a space. In "mail@" a letter stands
// before it, as in a mail address, and nothing opens.
void TestDevelopmentSuggestions::atOpensTheKinds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");

    QTest::newRow("at the start") << u"@"_s << true;
    QTest::newRow("after a space") << u"fix @"_s << true;
    QTest::newRow("after a letter") << u"mail@"_s << false;
}

void TestDevelopmentSuggestions::atOpensTheKinds()
{
    QFETCH(QString, typed);
    QFETCH(bool, opens);

    makeWindow();
    type(typed);
    // Read without waiting: the menu has to react within the key event itself.
    QCOMPARE(m_mentions->isVisible(), opens);
    if (!opens)
        return;
    QCOMPARE(m_mentions->objectName(), u"ai-development-mention-menu"_s);
    QCOMPARE(m_mentions->heading(), u"Add"_s);
    QCOMPARE(rowTexts(m_mentions), (QStringList{u"Files"_s, u"Images"_s, u"Folder"_s}));
    // The first row is highlighted without an arrow key, so Enter has a target from the start.
    QCOMPARE(highlightedRow(m_mentions), 0);
    for (DevelopmentSuggestionRow *row : m_mentions->rows()) {
        QVERIFY(row->height() >= 44);
        QVERIFY(!row->content().icon.isNull());
        // A row that took the focus on a click would pull it from the field and close the mention.
        QCOMPARE(row->focusPolicy(), Qt::NoFocus);
    }
    QVERIFY(!m_skills->isVisible());
}

void TestDevelopmentSuggestions::queryShowsMatches()
{
    makeWindow();
    // The capitals check that matching ignores case, as the files are named in lower case.
    type(u"see @GREET"_s);
    QCOMPARE(m_mentions->heading(), u"Project files and folders"_s);
    // Checked before the event loop turns, while the index is not there yet.
    QCOMPARE(m_mentions->status(), u"Searching…"_s);
    waitForIndex();
    QTRY_COMPARE(rowTexts(m_mentions), (QStringList{u"src/greeting.cpp"_s, u"src/greeting.h"_s}));
    QCOMPARE(m_mentions->status(), QString());
    const DevelopmentSuggestionRow *first = m_mentions->rows().first();
    QCOMPARE(first->toolTip(), u"src/greeting.cpp"_s);
    // The panel takes the height of its two rows, not that of the three kinds before them.
    QTRY_COMPARE(m_mentions->scrollArea()->height(),
                 m_mentions->rows().at(0)->height() + m_mentions->rows().at(1)->height());

    // Twenty matching entries give six rows; nothing of ".git" is ever offered.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(m_composer->field(), Qt::Key_Backspace);
    // The five backspaces took away "GREET" and left "see @", so the mention is still open and its
    // query is now "entry".
    type(u"entry"_s);
    QTRY_COMPARE(m_mentions->rows().size(), 6);
    QCOMPARE(m_mentions->rows().first()->content().title, u"many/entry01.txt"_s);
    // Ends this mention while its text stays in the draft, so the next "@" starts a new one.
    QTest::keyClick(m_composer->field(), Qt::Key_Escape);
    type(u" @config"_s);
    waitForIndex();
    // The only path with "config" in it is ".git/greeting-config", so an empty result shows that
    // the folder was left out.
    QTRY_COMPARE(m_mentions->status(), u"No matching files or folders"_s);
    QVERIFY(m_mentions->rows().isEmpty());
}

void TestDevelopmentSuggestions::arrowsWrap()
{
    makeWindow();
    type(u"@"_s);
    // From row 0 of three, Up goes round to row 2, and the Down after it returns to row 0.
    QTest::keyClick(m_composer->field(), Qt::Key_Up);
    QCOMPARE(highlightedRow(m_mentions), 2);
    QTest::keyClick(m_composer->field(), Qt::Key_Down);
    QCOMPARE(highlightedRow(m_mentions), 0);
    QTest::keyClick(m_composer->field(), Qt::Key_Down);
    QTest::keyClick(m_composer->field(), Qt::Key_Down);
    QCOMPARE(highlightedRow(m_mentions), 2);
    // A held key moves once per repeat.
    QTest::keyEvent(QTest::Press, m_composer->field(), Qt::Key_Down, Qt::NoModifier);
    QTest::sendKeyEvent(
        QTest::Release, m_composer->field(), Qt::Key_Down, QString(), Qt::NoModifier);
    // One press from row 2 wraps to row 0, and the release adds no second step.
    QCOMPARE(highlightedRow(m_mentions), 0);
    // The last argument marks the event as an auto-repeat. It is sent synchronously, so an event
    // on the stack is enough.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(m_composer->field(), &repeat);
    QCOMPARE(highlightedRow(m_mentions), 1);
    // The arrows moved no caret: the draft is still the mention's.
    QCOMPARE(m_chat->input, u"@"_s);
    QVERIFY(m_mentions->isVisible());
}

void TestDevelopmentSuggestions::enterTakesTheMatch()
{
    makeWindow();
    type(u"fix @greeting.h"_s);
    waitForIndex();
    QTRY_COMPARE(rowTexts(m_mentions).value(0), u"src/greeting.h"_s);
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    // The first Enter belongs to the menu: it attaches the file and does not send.
    QVERIFY(!sent());
    QCOMPARE(m_chat->attachments.size(), 1);
    QCOMPARE(m_chat->attachments.first().path, m_project + u"/src/greeting.h"_s);
    // Only the "@greeting.h" part is cut. "fix " with its space remains, four characters long, and
    // the caret stands at 4.
    QCOMPARE(m_chat->input, u"fix "_s);
    QCOMPARE(m_composer->field()->toPlainText(), u"fix "_s);
    QCOMPARE(m_composer->field()->textCursor().position(), 4);
    // The mention ends at once but the menu may take a moment to hide, hence the retrying check.
    QTRY_VERIFY(!m_mentions->isVisible());
    // The menu is gone: Enter sends now.
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    QTRY_VERIFY(sent());
}

// Enter has two meanings here. While the index is being built it is swallowed, because a match may
// still turn up; once the index is complete without a match it sends the draft.
void TestDevelopmentSuggestions::enterWhileIndexing()
{
    makeWindow();
    type(u"look @nothing-like-it"_s);
    // The first slice of the walk waits for the event loop: the index is being built.
    QVERIFY(!m_state->mention()->paths);
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    QVERIFY(!sent());
    // Unchanged text shows that Enter did not break the line either.
    QCOMPARE(m_chat->input, u"look @nothing-like-it"_s);
    waitForIndex();
    QTRY_COMPARE(m_mentions->status(), u"No matching files or folders"_s);
    // Built and nothing matches: Enter sends the draft as typed.
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    QTRY_VERIFY(sent());
    // The turn is in the queue if it has not started yet.
    const std::shared_ptr<DevelopmentTurn> turn =
        m_chat->turns.isEmpty() ? m_chat->queue.first() : m_chat->turns.first();
    QCOMPARE(turn->task, u"look @nothing-like-it"_s);
}

void TestDevelopmentSuggestions::escapeCloses()
{
    makeWindow();
    type(u"@"_s);
    QVERIFY(m_mentions->isVisible());
    QTest::keyClick(m_composer->field(), Qt::Key_Escape);
    // The mention ends with the key press, while the "@" stays in the draft as plain text.
    QVERIFY(!m_state->mention());
    QTRY_VERIFY(!m_mentions->isVisible());
    QCOMPARE(m_chat->input, u"@"_s);
    // The next edit opens it again.
    type(u"s"_s);
    QTRY_VERIFY(m_mentions->isVisible());
}

// The mention menu does not use Tab, unlike the skill menu, where Tab takes the highlighted row.
void TestDevelopmentSuggestions::tabIsLeftToTheField()
{
    makeWindow();
    type(u"@"_s);
    QTest::keyClick(m_composer->field(), Qt::Key_Tab);
    // Gives a pick that starts late the time to show itself before the checks.
    QTest::qWait(10);
    // The mention menu took nothing: no pick started and the key reached the field.
    QVERIFY(m_picked.isEmpty());
    QVERIFY(m_chat->attachments.isEmpty());
    // The field may insert the tab or pass the focus on. Either shows that it received the key.
    QVERIFY(m_chat->input != u"@"_s || !m_composer->field()->hasFocus());
}

void TestDevelopmentSuggestions::pointerPressKeepsTheFocus()
{
    makeWindow();
    type(u"@main"_s);
    waitForIndex();
    QTRY_COMPARE(rowTexts(m_mentions), (QStringList{u"src/main.cpp"_s}));
    DevelopmentSuggestionRow *row = m_mentions->rows().first();
    // Press and release are sent apart, so the state between them can be checked. A press that
    // moved the focus would close the menu before the release could choose the row.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    // Pressed, not yet released: the field keeps the focus and the menu stays open.
    QVERIFY(m_composer->field()->hasFocus());
    QVERIFY(m_state->mention());
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    QCOMPARE(m_chat->attachments.size(), 1);
    // The attachment is named after the file alone, without its folder.
    QCOMPARE(m_chat->attachments.first().name, u"main.cpp"_s);
    // "@main" was the whole draft, so nothing is left.
    QCOMPARE(m_chat->input, QString());
    QVERIFY(m_composer->field()->hasFocus());
}

void TestDevelopmentSuggestions::kindRowPicks()
{
    makeWindow();
    type(u"add @"_s);
    // Row 1 of Files, Images, Folder.
    DevelopmentSuggestionRow *images = m_mentions->rows().at(1);
    QTest::mouseClick(images, Qt::LeftButton, {}, QPoint(20, images->height() / 2));
    // The pick runs as a task, so it is waited for, as is the attachment it leads to.
    QTRY_COMPARE(m_picked.size(), 1);
    QVERIFY(m_picked.first() == DevelopmentAttachmentKind::image);
    QTRY_COMPARE(m_chat->attachments.size(), 1);
    // The pick succeeded with the draft unchanged: the "@" goes, the space before it stays.
    QTRY_COMPARE(m_composer->field()->toPlainText(), u"add "_s);
    QCOMPARE(m_composer->field()->textCursor().position(), 4);
}

void TestDevelopmentSuggestions::focusLossCloses()
{
    makeWindow();
    type(u"@"_s);
    QVERIFY(m_state->mention());
    m_elsewhere->setFocus(Qt::MouseFocusReason);
    // The mention ends inside the focus change; the menu itself may hide a little later.
    QVERIFY(!m_state->mention());
    QTRY_VERIFY(!m_mentions->isVisible());
}

void TestDevelopmentSuggestions::highlightScrollsIntoView()
{
    makeWindow();
    // Six rows of 44 pixels would need 264, well over this limit, so the list has to scroll.
    m_mentions->setMaximumHeight(150);
    type(u"@entry"_s);
    waitForIndex();
    QTRY_COMPARE(m_mentions->rows().size(), 6);
    QScrollBar *bar = m_mentions->scrollArea()->verticalScrollBar();
    // The scroll range appears only after the new rows have been laid out.
    QTRY_VERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    // Moves the highlight from row 0 to row 4, which starts below the visible part.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_composer->field(), Qt::Key_Down);
    QCOMPARE(highlightedRow(m_mentions), 4);
    // After the next frame the row stands in the middle (or as near as the ends allow).
    DevelopmentSuggestionRow *row = m_mentions->rows().at(4);
    const QWidget *viewport = m_mentions->scrollArea()->viewport();
    QTRY_VERIFY(bar->value() > 0);
    // The middle of the row in viewport coordinates, which already include the scrolling.
    const int centre = row->mapTo(viewport, QPoint(0, row->height() / 2)).y();
    // One pixel of slack covers the halving of odd heights.
    const bool centred = std::abs(centre - viewport->height() / 2) <= 1;
    // Close to the end of the list the bar can reach its maximum before the row gets to the
    // middle, so that position passes too.
    QVERIFY2(centred || bar->value() == bar->maximum(), qPrintable(QString::number(centre)));
    // The visible part is as tall as the row, so neither edge is cut off.
    QVERIFY(row->visibleRegion().boundingRect().height() == row->height());
}

void TestDevelopmentSuggestions::skillMenu()
{
    makeWindow();
    // Without a Claude Code model "/" opens nothing.
    type(u"/"_s);
    QVERIFY(!m_skills->isVisible());
    // With another model selected the skills are not even requested.
    QCOMPARE(m_skillLoads, 0);
    // Removes the "/" so that the next one is again the first character of the draft.
    QTest::keyClick(m_composer->field(), Qt::Key_Backspace);

    m_state->selectModel(kClaude);
    QVERIFY(m_state->usesClaude());
    type(u"/kit"_s);
    QTRY_VERIFY(m_skills->isVisible());
    QCOMPARE(m_skills->objectName(), u"ai-development-claude-skill-menu"_s);
    QCOMPARE(m_skills->heading(), u"Claude Code skills"_s);
    QCOMPARE(m_skills->status(), u"Loading plugin skills…"_s);
    // Enter while the skills load neither sends nor breaks the line.
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    QVERIFY(!sent());
    QCOMPARE(m_chat->input, u"/kit"_s);
    // Four keys changed the query from "/" to "/kit", yet they share a single load.
    QCOMPARE(m_skillLoads, 1);

    // Completes the hour that heldSkills() waits for.
    m_clock->advance(1h);
    // Both names contain "kit". They keep the order of the load and are shown with the "/" that
    // would be typed.
    QTRY_COMPARE(rowTexts(m_skills), (QStringList{u"/kit:review"_s, u"/kit:release-notes"_s}));
    QCOMPARE(m_skills->rows().first()->content().detail,
             u"Reviews the change and lists what a reader would ask about it"_s);
    // The tooltip joins the title and the full description with a line break.
    QCOMPARE(m_skills->rows().first()->toolTip(),
             u"/kit:review\nReviews the change and lists what a reader would ask about it"_s);
    QVERIFY(m_skills->rows().at(1)->content().detail.isEmpty());
    QCOMPARE(m_skills->status(), QString());
    QTest::keyClick(m_composer->field(), Qt::Key_Down);
    QCOMPARE(highlightedRow(m_skills), 1);
    // Tab takes the highlighted skill; at the end of the text a space follows it.
    QTest::keyClick(m_composer->field(), Qt::Key_Tab);
    QCOMPARE(m_composer->field()->toPlainText(), u"/kit:release-notes "_s);
    // "/kit:release-notes" has 18 characters, and the added space puts the caret at 19.
    QCOMPARE(m_composer->field()->textCursor().position(), 19);
    QTRY_VERIFY(!m_skills->isVisible());
    QVERIFY(!sent());

    // The organisation's skills are cached: a new menu lists them at once, by pointer too.
    m_composer->field()->clear();
    // Matches inside the name, after the colon: "kit:review" contains "rev" and
    // "kit:release-notes" does not.
    type(u"/rev"_s);
    QTRY_COMPARE(rowTexts(m_skills), (QStringList{u"/kit:review"_s}));
    // The count is still 1, so these rows came from the earlier load.
    QCOMPARE(m_skillLoads, 1);
    DevelopmentSuggestionRow *row = m_skills->rows().first();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    QCOMPARE(m_composer->field()->toPlainText(), u"/kit:review "_s);
    QVERIFY(m_composer->field()->hasFocus());
}

void TestDevelopmentSuggestions::skillLoadFailure()
{
    makeWindow();
    m_state->selectModel(kClaude);
    // Must come before the "/" below, since the load reads the flag as it starts.
    m_skillsFail = true;
    type(u"/"_s);
    QTRY_VERIFY(m_skills->isVisible());
    // The failure is thrown only after the held hour has passed.
    m_clock->advance(1h);
    QTRY_COMPARE(m_skills->status(), u"Could not load plugin skills."_s);
    // A failed load leaves the status text and no rows, so Enter has nothing to take.
    QVERIFY(m_skills->rows().isEmpty());
    // After a failure Enter sends the draft as typed.
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    QTRY_VERIFY(sent());
}

void TestDevelopmentSuggestions::accessibility()
{
    makeWindow();
    type(u"@"_s);
    QTest::keyClick(m_composer->field(), Qt::Key_Down);
    DevelopmentSuggestionRow *second = m_mentions->rows().at(1);
    QAccessibleInterface *item = accessible(second);
    QVERIFY(item);
    QCOMPARE(item->role(), QAccessible::ListItem);
    QCOMPARE(item->text(QAccessible::Name), u"Images"_s);
    // The highlight is reported as the selected state, and it leaves the first row when it moves
    // to the second.
    QVERIFY(item->state().selected);
    QVERIFY(!accessible(m_mentions->rows().at(0))->state().selected);
    // For assistive tools the parent of a row is a list that carries the menu's heading as its
    // name.
    QAccessibleInterface *list = item->parent();
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), u"Add"_s);
    int items = 0;
    // Counts the list items alone, as the list may have children of other roles. Each comparison
    // adds 0 or 1.
    for (int index = 0; index < list->childCount(); ++index)
        items += list->child(index)->role() == QAccessible::ListItem;
    QCOMPARE(items, 3);

    // A screen reader's press on the third row does what a click does.
    QAccessibleInterface *folder = accessible(m_mentions->rows().at(2));
    QVERIFY(folder->actionInterface());
    QVERIFY(folder->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // Goes through the action interface with no mouse event and must still start the folder pick.
    folder->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(m_picked.size(), 1);
    QVERIFY(m_picked.first() == DevelopmentAttachmentKind::folder);
}

void TestDevelopmentSuggestions::screenshots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en light") << false << false;
    QTest::newRow("en dark") << false << true;
    QTest::newRow("zh light") << true << false;
    QTest::newRow("zh dark") << true << true;
}

// Saves pictures of four menu states for each language and brightness. It checks that they were
// written and compares them with nothing.
void TestDevelopmentSuggestions::screenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    makeWindow(chinese, dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // A fixed folder, so the pictures outlast the test, unlike the temporary project.
    const QString folder = u"/tmp/shots/dev_agent"_s;
    QDir().mkpath(folder);
    // Chinese and dark give "zh_dark", so the first picture is "mention_kinds_zh_dark.png" and no
    // row overwrites another's.
    const QString tag = u"%1_%2"_s.arg(chinese ? u"zh"_s : u"en"_s, dark ? u"dark"_s : u"light"_s);

    type(u"@"_s);
    QTest::keyClick(m_composer->field(), Qt::Key_Down);
    // Lets pending layout and repaint events run before the window is grabbed.
    QCoreApplication::processEvents();
    QVERIFY(m_theme->grab().save(folder + u"/mention_kinds_"_s + tag + u".png"_s));
    // Continues the "@" already in the field, so the query is "src".
    type(u"src"_s);
    waitForIndex();
    QTRY_VERIFY(!m_mentions->rows().isEmpty());
    QCoreApplication::processEvents();
    QVERIFY(m_theme->grab().save(folder + u"/mention_matches_"_s + tag + u".png"_s));
    QTest::keyClick(m_composer->field(), Qt::Key_Escape);

    // A skill command starts the draft, so the old mention text has to go first.
    m_composer->field()->clear();
    m_state->selectModel(kClaude);
    type(u"/"_s);
    QTRY_VERIFY(m_skills->isVisible());
    QCoreApplication::processEvents();
    // Grabbed before the clock moves, as the loading text is gone once the skills arrive.
    QVERIFY(m_theme->grab().save(folder + u"/mention_skills_loading_"_s + tag + u".png"_s));
    m_clock->advance(1h);
    QTRY_COMPARE(m_skills->rows().size(), 2);
    QCoreApplication::processEvents();
    QVERIFY(m_theme->grab().save(folder + u"/mention_skills_"_s + tag + u".png"_s));
}

// The tests show real widgets, so a full QApplication is needed.
QTEST_MAIN(TestDevelopmentSuggestions)
#include "tst_development_suggestions.moc"
