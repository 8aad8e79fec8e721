/*
 * Drives a DevelopmentComposer with key, mouse, clipboard and input method events inside a themed
 * navigator window, and checks what reaches the page state and the project's workspace.
 * makeComposer() first prepares the state with fixed models, held turns and a clipboard callback,
 * opens a project, and then builds the widgets on top. Drafts and attachments are read back from
 * m_chat, and dictation comes from a fake speech engine that the tests control. Sending, pasting
 * and picking finish through the event loop, so their results are polled with the QTRY macros.
 * cleanup() takes everything down in a fixed order, widgets first.
 */
#include "core/cancel_token.h"
#include "core/preferences.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "development_page_fixture.h"
#include "features/dev_agent/engine/development_run_cancellation.h"
#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/project_workspace.h"
#include "features/dev_agent/view/development_attach_menu.h"
#include "features/dev_agent/view/development_composer.h"
#include "features/dev_agent/view/development_voice_button.h"
#include "platform/controls/composer_text_edit.h"
#include "platform/desktop/app_toast.h"
#include "platform/desktop/desktop_popover_barrier.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"
#include "platform/speech/fake_speech_engine.h"
#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using namespace DevelopmentPageFixture;

// Answers with two fixed models and gpt as the default. modelOptions() relies on "retired" not
// being among them.
QCoro::Task<DevelopmentAgent> catalogue(DevelopmentPreparation preparation)
{
    Q_UNUSED(preparation);
    DevelopmentAgent agent;
    agent.models = {{u"gpt"_s, u"GPT"_s}, {u"sonnet"_s, u"Sonnet"_s}};
    agent.claudeModels = {u"sonnet"_s};
    agent.defaultModel = u"gpt"_s;
    co_return agent;
}

bool pressAction(QAbstractButton *button)
{
    return ButtonDrive::drive(button, QStringLiteral("press action"));
}

} // namespace

class TestDevelopmentComposer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void enterKeys_data();
    void enterKeys();
    void enterDuringComposition();
    void sendRules();
    void pasteShortcutAttachesTheImage();
    void pasteShortcutFallsBackToText();
    void contextMenuHoldsOnePaste();
    void chipsAndLock();
    void dictation_data();
    void dictation();
    void dictationFailures_data();
    void dictationFailures();
    void lockingStopsDictation();
    void attachMenu();
    void attachMenuGeometry_data();
    void attachMenuGeometry();
    void attachMenuKeys_data();
    void attachMenuKeys();
    void modelOptions();
    void accessibleActions();
    void screenshots_data();
    void screenshots();

private:
    // The composer at the top of a page in a navigator, which shows the popovers.
    void makeComposer(bool chinese = false,
                      VantleBrightness brightness = VantleBrightness::Light,
                      QSize window = QSize(560, 420));
    QPushButton *attachRow(int index) const;
    QWidget *attachPanel() const;
    // Either list counts, so the check does not depend on whether the message became a turn at
    // once or was queued.
    bool sent() const { return !m_chat->turns.isEmpty() || !m_chat->queue.isEmpty(); }

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_folders;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<FakeSpeechEngine> m_speech;
    std::unique_ptr<AiDevelopmentPageState> m_state;
    std::unique_ptr<ThemeScope> m_theme;
    // These three are borrowed. The widgets hang below m_theme and go with it, so cleanup() clears
    // the pointers right after resetting it.
    AppStringsScope *m_strings = nullptr;
    AppNavigator *m_navigator = nullptr;
    DevelopmentComposer *m_composer = nullptr;
    std::shared_ptr<ProjectWorkspace> m_chat;
    // Read by the clipboard callback at the moment of a paste, so a test can set it after
    // makeComposer(). An optional that holds an empty array makes the paste shortcut fall back to
    // text.
    std::optional<QByteArray> m_clipboardImage;
};

void TestDevelopmentComposer::initTestCase()
{
    m_data = std::make_unique<QTemporaryDir>();
    // QStandardPaths takes its data location from this variable on Linux, so stored data lands in
    // a temporary folder and not in the user's own. It is set once, before any state is built, and
    // the folder is shared by all tests of the run.
    qputenv("XDG_DATA_HOME", m_data->path().toUtf8());
}

void TestDevelopmentComposer::init()
{
    m_folders = std::make_unique<QTemporaryDir>();
    m_clock = std::make_unique<ManualClock>();
    m_session = signedInSession();
    m_speech = std::make_unique<FakeSpeechEngine>();
    m_clipboardImage.reset();
}

void TestDevelopmentComposer::cleanup()
{
    AppToast::hide();
    // The widgets go first, because the composer was built on references to the state and the
    // speech engine, which have to outlive it.
    m_theme.reset();
    m_composer = nullptr;
    m_navigator = nullptr;
    m_chat.reset();
    // The state was given references to the session's controller and preferences and to the clock,
    // so it goes before them.
    m_state.reset();
    // The held turns end with the page; let them finish before the clock goes.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    m_speech.reset();
    m_session.reset();
    m_clock.reset();
    m_folders.reset();
}

// Call this once per test, before touching m_composer, m_state or m_chat. A failed check in here
// returns only from this helper, so the test function goes on with whatever was built so far.
void TestDevelopmentComposer::makeComposer(bool chinese, VantleBrightness brightness, QSize window)
{
    m_state = std::make_unique<AiDevelopmentPageState>(
        *m_session->controller, *m_session->preferences, *m_clock);
    m_state->setPrepare(catalogue);
    holdEveryTurn(*m_state, *m_clock);
    // The lambda reads the member when it is called and does not keep the value from this moment.
    m_state->setReadClipboardImage(
        [this]() -> QCoro::Task<std::optional<QByteArray>> { co_return m_clipboardImage; });
    // The state gets its strings separately from the widget scope below, since it produces texts
    // of its own such as error messages. Both have to be in the same language.
    m_state->setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
    // A zero step moves no time and is there for work that is due at once. The wait after it lets
    // the model load finish before a project is opened.
    m_clock->advance(0ms);
    QVERIFY(QTest::qWaitFor([this] { return !m_state->loadingModels(); }));
    const QString path = m_folders->filePath(u"project"_s);
    QDir().mkpath(path);
    AiDevelopmentPageState *state = m_state.get();
    // Blocks until the project is open, so the workspace read next is the one of this project.
    awaitTask(m_state->perform([state, path]() { return state->openProject(path); }));
    m_chat = m_state->workspace();

    m_theme = std::make_unique<ThemeScope>(VantleAppTheme::standard(brightness));
    m_strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
    // The nesting is theme, strings, navigator, page, composer. A popover opens as a route of the
    // navigator and so sits below both scopes as well.
    m_theme->setChild(m_strings);
    m_navigator = new AppNavigator;
    m_strings->setChild(m_navigator);
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_composer = new DevelopmentComposer(*m_state, m_chat, *m_speech);
    column->addWidget(m_composer);
    // Takes up the spare height, so the composer stays at the top and leaves room for the attach
    // menu below it.
    column->addStretch(1);
    m_navigator->push(AppRoute::page(page, u"page"_s));
    m_state->setViewContext(m_composer);
    m_theme->resize(window);
    m_theme->show();
    // Focus and simulated keys need a window that is on screen, so the field is focused only after
    // this.
    QVERIFY(QTest::qWaitForWindowExposed(m_theme.get()));
    m_composer->field()->setFocus();
}

void TestDevelopmentComposer::enterKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<QString>("draft");

    // The draft column holds the text expected after a key that does not send. Rows that send
    // leave it empty, as the input is cleared then.
    QTest::newRow("enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << QString();
    // Qt reports the numeric keypad's Enter with this modifier set, so a rule of "no modifiers at
    // all" would fail here.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << true << QString();
    QTest::newRow("shift enter breaks the line")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false
        << u"fix it\n"_s;
    // With Alt or Meta, Enter neither sends nor adds a line break, so the draft stays as typed.
    QTest::newRow("alt enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << false << u"fix it"_s;
    QTest::newRow("meta enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::MetaModifier)
                                << false << u"fix it"_s;
}

void TestDevelopmentComposer::enterKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, sends);
    QFETCH(QString, draft);

    makeComposer();
    QTest::keyClicks(m_composer->field(), u"fix it"_s);
    // Typing in the field is mirrored into the workspace's input at once, without waiting for the
    // event loop.
    QCOMPARE(m_chat->input, u"fix it"_s);
    QTest::keyClick(m_composer->field(), Qt::Key(key), modifiers);
    if (sends) {
        QTRY_VERIFY(sent());
        QCOMPARE(m_chat->input, QString());
        QCOMPARE(m_composer->field()->toPlainText(), QString());
    } else {
        QVERIFY(!sent());
        QCOMPARE(m_chat->input, draft);
    }
}

// While an input method is composing, Enter belongs to it and must not send the half-written text.
// The test goes from preedit text to a commit and presses Enter in both phases.
void TestDevelopmentComposer::enterDuringComposition()
{
    makeComposer();
    QTest::keyClicks(m_composer->field(), u"fix"_s);
    QInputMethodEvent composing(u"ni"_s, {});
    QCoreApplication::sendEvent(m_composer->field(), &composing);
    QVERIFY(m_composer->field()->isComposing());
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    // Sending is asynchronous, so a wrongly started send gets a moment to show up before the
    // check.
    QTest::qWait(10);
    QVERIFY(!sent());
    // An event with a commit string and no preedit text ends the composition, after which Enter
    // sends again.
    QInputMethodEvent commit;
    commit.setCommitString(u"你"_s);
    QCoreApplication::sendEvent(m_composer->field(), &commit);
    QVERIFY(!m_composer->field()->isComposing());
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    QTRY_VERIFY(sent());
}

void TestDevelopmentComposer::sendRules()
{
    makeComposer();
    QToolButton *send = m_composer->sendButton();
    QVERIFY(!send->isEnabled());
    // Spaces alone do not count as a message.
    QTest::keyClicks(m_composer->field(), u"   "_s);
    QVERIFY(!send->isEnabled());
    // Enter is swallowed without sending.
    QTest::keyClick(m_composer->field(), Qt::Key_Return);
    QCOMPARE(m_chat->input, u"   "_s);
    QVERIFY(!sent());

    DevelopmentAttachment attachment;
    attachment.path = m_folders->filePath(u"project/a.txt"_s);
    attachment.name = u"a.txt"_s;
    QVERIFY(m_state->attach(m_chat, {attachment}));
    // The draft is still three spaces, so the attachment alone is what makes it sendable.
    QVERIFY(send->isEnabled());
    // While a paste is being read the message is not complete, so the button is off until the
    // paste ends.
    m_state->setPasting(true);
    QVERIFY(!send->isEnabled());
    m_state->setPasting(false);
    m_composer->setLocked(true);
    QVERIFY(!send->isEnabled());
    QVERIFY(!m_composer->field()->isEnabled());
    m_composer->setLocked(false);
    QTest::mouseClick(send, Qt::LeftButton);
    QTRY_VERIFY(sent());
    // Sending takes the attachments along and empties the list for the next message.
    QVERIFY(m_chat->attachments.isEmpty());
}

void TestDevelopmentComposer::pasteShortcutAttachesTheImage()
{
    makeComposer();
    // The clipboard offers both an image and text. The image wins, and the text must not land in
    // the field as well.
    m_clipboardImage = QByteArray("\x89PNG-data");
    QGuiApplication::clipboard()->setText(u"text"_s);
    QTest::keySequence(m_composer->field(), QKeySequence::Paste);
    QTRY_COMPARE(m_chat->attachments.size(), 1);
    QCOMPARE(m_chat->attachments.first().name, u"Pasted image 1.png"_s);
    QCOMPARE(m_composer->field()->toPlainText(), QString());
    const QList<QFrame *> chips = m_composer->findChildren<QFrame *>(u"ai-development-chip"_s);
    QCOMPARE(chips.size(), 1);
}

// An image reader that answers with an empty array counts as no image. The text is then inserted
// after that answer has arrived, which is why the field is polled.
void TestDevelopmentComposer::pasteShortcutFallsBackToText()
{
    makeComposer();
    m_clipboardImage = QByteArray();
    QGuiApplication::clipboard()->setText(u"from clipboard"_s);
    QTest::keySequence(m_composer->field(), QKeySequence::Paste);
    QTRY_COMPARE(m_composer->field()->toPlainText(), u"from clipboard"_s);
    QCOMPARE(m_chat->input, u"from clipboard"_s);
    QVERIFY(m_chat->attachments.isEmpty());
}

// The composer's menu has to swap the standard paste action for its own in the same place. The
// standard menu, made from the same field in the same state, supplies the expected length and
// position.
void TestDevelopmentComposer::contextMenuHoldsOnePaste()
{
    makeComposer();
    std::unique_ptr<QMenu> standard(m_composer->field()->createStandardContextMenu());
    const QList<QAction *> before = standard->actions();
    const auto index =
        std::find_if(before.begin(),
                     before.end(),
                     [](QAction *action) { return action->objectName() == u"edit-paste"_s; }) -
        before.begin();
    // find_if() gives end() when nothing matches, which makes the index equal to size(). The check
    // also keeps the later at(index) in range.
    QVERIFY(index < before.size());

    std::unique_ptr<QMenu> menu(m_composer->fieldMenu(QPoint(4, 4)));
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), before.size());
    // Both names are counted, so a sum of one shows that the standard action was replaced and not
    // merely joined by a second one.
    int pastes = 0;
    for (QAction *action : actions)
        pastes += action->objectName() == u"edit-paste"_s ||
                  action->objectName() == u"ai-development-paste"_s;
    QCOMPARE(pastes, 1);
    QCOMPARE(actions.at(index)->objectName(), u"ai-development-paste"_s);

    m_clipboardImage = QByteArray("image");
    actions.at(index)->trigger();
    QTRY_COMPARE(m_chat->attachments.size(), 1);
    // A pasted image has no file behind it, so it carries a numbered clipboard path instead.
    QCOMPARE(m_chat->attachments.first().path, u"clipboard:1"_s);
}

void TestDevelopmentComposer::chipsAndLock()
{
    makeComposer();
    QList<DevelopmentAttachment> attachments;
    for (const QString &name : {u"one.txt"_s, u"two.png"_s}) {
        DevelopmentAttachment attachment;
        attachment.path = u"/work/"_s + name;
        attachment.name = name;
        attachments.append(attachment);
    }
    QVERIFY(m_state->attach(m_chat, attachments));
    QList<QToolButton *> removes =
        m_composer->findChildren<QToolButton *>(u"ai-development-chip-remove"_s);
    QCOMPARE(removes.size(), 2);
    QCOMPARE(removes.first()->toolTip(), u"Remove attachment"_s);
    QTest::mouseClick(removes.first(), Qt::LeftButton);
    // The workspace changes during the click, while the chip widgets are polled below because a
    // removed one may remain a child until the event loop runs.
    QCOMPARE(m_chat->attachments.size(), 1);
    QCOMPARE(m_chat->attachments.first().name, u"two.png"_s);
    QTRY_COMPARE(m_composer->findChildren<QFrame *>(u"ai-development-chip"_s).size(), 1);
    QVERIFY(m_composer->findChild<QFrame *>(u"ai-development-chip"_s)->isVisible());

    m_composer->setLocked(true);
    // Locking keeps the chips on show but takes away their remove buttons, so the attachments can
    // be read and not changed.
    QVERIFY(m_composer->findChildren<QToolButton *>(u"ai-development-chip-remove"_s).isEmpty());
    QVERIFY(m_composer->findChild<QFrame *>(u"ai-development-chip"_s)->isVisible());
    QVERIFY(!m_composer->attachButton()->isEnabled());
    QVERIFY(!m_composer->voiceButton()->isEnabled());
}

void TestDevelopmentComposer::dictation_data()
{
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // The trailing spaces shrink to a single separator: "fix   " and "hello" give "fix hello". An
    // empty draft gets no separator, so "hello" stands alone.
    QTest::newRow("after three trailing spaces")
        << u"fix   "_s << u"fix hello"_s << u"fix hello world"_s;
    QTest::newRow("into an empty draft") << QString() << u"hello"_s << u"hello world"_s;
}

void TestDevelopmentComposer::dictation()
{
    QFETCH(QString, draft);
    QFETCH(QString, first);
    QFETCH(QString, second);

    makeComposer();
    QTest::keyClicks(m_composer->field(), draft);
    DevelopmentVoiceButton *voice = m_composer->voiceButton();
    QCOMPARE(voice->toolTip(), u"Voice input"_s);
    QTest::mouseClick(voice, Qt::LeftButton);
    QVERIFY(voice->isListening());
    QCOMPARE(voice->toolTip(), u"Stop voice input"_s);
    // The engine is started asynchronously, although the button already shows that it is
    // listening.
    QTRY_COMPARE(m_speech->listenCalls(), 1);
    m_speech->emitResult(u"hello"_s);
    QTRY_COMPARE(m_composer->field()->toPlainText(), first);
    QCOMPARE(m_chat->input, first);
    // Each result carries the whole phrase so far and replaces the previous one after the original
    // draft. Appending instead would give "fix hellohello world". A result marked true does not
    // end the run, as the click below is still what stops it.
    m_speech->emitResult(u"hello world"_s, true);
    QTRY_COMPARE(m_composer->field()->toPlainText(), second);
    // The cursor sits behind the dictated words, so typing continues from there.
    QCOMPARE(m_composer->field()->textCursor().position(), second.size());

    QTest::mouseClick(voice, Qt::LeftButton);
    QVERIFY(!voice->isListening());
    QTRY_COMPARE(m_speech->stopCalls(), 1);
    // A result of the stopped run changes nothing.
    m_speech->emitResult(u"late"_s);
    QTest::qWait(10);
    QCOMPARE(m_composer->field()->toPlainText(), second);
    // Stopping by hand is not a failure and must leave no error behind.
    QVERIFY(!m_state->error());
}

void TestDevelopmentComposer::dictationFailures_data()
{
    QTest::addColumn<bool>("unavailable");
    QTest::newRow("an error while listening") << false;
    QTest::newRow("start answers false") << true;
}

void TestDevelopmentComposer::dictationFailures()
{
    QFETCH(bool, unavailable);
    makeComposer();
    // Set before the click, as the engine is asked to start when the button is pressed.
    m_speech->setAvailable(!unavailable);
    DevelopmentVoiceButton *voice = m_composer->voiceButton();
    QTest::mouseClick(voice, Qt::LeftButton);
    // Only a run that really starts can deliver words before it fails; the unavailable engine goes
    // straight to the checks below.
    if (!unavailable) {
        QTRY_COMPARE(m_speech->listenCalls(), 1);
        m_speech->emitResult(u"kept"_s);
        QTRY_COMPARE(m_composer->field()->toPlainText(), u"kept"_s);
        m_speech->emitError(u"error_audio"_s);
    }
    QTRY_VERIFY(!voice->isListening());
    // Both failures show the same message, so the engine's own code "error_audio" does not reach
    // the user.
    QCOMPARE(m_state->error(), std::optional(u"Could not start voice input"_s));
    // Words dictated before the error stay in the draft.
    QCOMPARE(m_composer->field()->toPlainText(), unavailable ? QString() : u"kept"_s);
}

// Locking has to end a running dictation as a click on the button would. Otherwise a late result
// could still change the draft of a locked composer.
void TestDevelopmentComposer::lockingStopsDictation()
{
    makeComposer();
    DevelopmentVoiceButton *voice = m_composer->voiceButton();
    QTest::mouseClick(voice, Qt::LeftButton);
    QTRY_COMPARE(m_speech->listenCalls(), 1);
    m_composer->setLocked(true);
    QVERIFY(!voice->isListening());
    QTRY_COMPARE(m_speech->stopCalls(), 1);
    m_speech->emitResult(u"late"_s);
    QTest::qWait(10);
    QCOMPARE(m_composer->field()->toPlainText(), QString());
}

// Gives null while the menu is closed or when it has too few rows, so callers can poll it while
// the menu opens. The rows are files, images and folder, in this order.
QPushButton *TestDevelopmentComposer::attachRow(int index) const
{
    DevelopmentAttachMenu *menu = m_composer->attachMenu();
    return menu && index < menu->rows().size() ? menu->rows().at(index) : nullptr;
}

// Gives the popover's panel only if the current route is a barrier that contains this composer's
// menu. Until the menu has been placed there the answer is null, which lets the geometry test poll
// it.
QWidget *TestDevelopmentComposer::attachPanel() const
{
    DevelopmentAttachMenu *menu = m_composer->attachMenu();
    auto *barrier = m_navigator->currentRoute()
                        ? qobject_cast<DesktopPopoverBarrier *>(m_navigator->currentRoute()->widget)
                        : nullptr;
    return menu && barrier && barrier->isAncestorOf(menu) ? barrier->panel() : nullptr;
}

void TestDevelopmentComposer::attachMenu()
{
    makeComposer();
    QList<DevelopmentAttachmentKind> asked;
    m_state->setPickAttachments(
        [&asked](DevelopmentAttachmentKind kind, QString) -> QCoro::Task<QStringList> {
            asked.append(kind);
            // The name is chosen so that the kind has to come from the file's extension, in any
            // letter case: the "Files" row is pressed, yet the attachment must become an image.
            co_return QStringList{u"/work/Shot.GIF"_s};
        });
    QVERIFY(!m_composer->attachMenu());
    QTest::mouseClick(m_composer->attachButton(), Qt::LeftButton);
    QTRY_VERIFY(m_composer->attachMenu());
    QVERIFY(m_composer->attachMenu()->isVisible());
    QStringList labels;
    for (QPushButton *row : m_composer->attachMenu()->rows())
        labels.append(row->text());
    // The order matters to the keyboard test, which picks rows by index.
    QCOMPARE(labels, (QStringList{u"Files"_s, u"Images"_s, u"Folder"_s}));
    for (QPushButton *row : m_composer->attachMenu()->rows()) {
        QVERIFY(row->height() >= 48);
        QVERIFY(!row->icon().isNull());
        QCOMPARE(row->iconSize(), QSize(20, 20));
    }
    QTest::mouseClick(attachRow(0), Qt::LeftButton);
    QVERIFY(!m_composer->attachMenu());
    QTRY_COMPARE(m_chat->attachments.size(), 1);
    QVERIFY(m_chat->attachments.first().kind == DevelopmentAttachmentKind::image);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.first() == DevelopmentAttachmentKind::file);

    // A press beside the menu closes it; so does a press on its button (the barrier takes it).
    QTest::mouseClick(m_composer->attachButton(), Qt::LeftButton);
    QTRY_VERIFY(m_composer->attachMenu());
    const QPoint button = m_composer->attachButton()->mapTo(m_navigator, QPoint(4, 4));
    // The barrier lies over the whole page, so the press goes to it at the button's position. It
    // must close the menu without opening it again.
    QTest::mouseClick(m_navigator->currentRoute()->widget, Qt::LeftButton, {}, button);
    QVERIFY(!m_composer->attachMenu());
    // Closing this way picks nothing, so the only request is still the one from before.
    QCOMPARE(asked.size(), 1);
}

void TestDevelopmentComposer::attachMenuGeometry_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<bool>("below");

    // The height limit is 0.55 of the window height but at most 320. A height of 420 gives 231,
    // while 900 would give 495 and is cut to 320. The width is 184 unless the window is narrower,
    // as in the 150 row.
    QTest::newRow("roomy window") << QSize(560, 420) << 184 << 231 << true;
    QTest::newRow("tall window caps at 320") << QSize(560, 900) << 184 << 320 << true;
    QTest::newRow("narrow window") << QSize(150, 420) << 150 << 231 << true;
    // 0.55 x 180 leaves less than the three rows: they scroll, and the menu goes above.
    QTest::newRow("short window") << QSize(560, 180) << 184 << 99 << false;
}

void TestDevelopmentComposer::attachMenuGeometry()
{
    QFETCH(QSize, window);
    QFETCH(int, width);
    QFETCH(int, maxHeight);
    QFETCH(bool, below);

    makeComposer(false, VantleBrightness::Light, window);
    QTest::mouseClick(m_composer->attachButton(), Qt::LeftButton);
    QTRY_VERIFY(attachPanel());
    QWidget *panel = attachPanel();
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->width(), width);
    QVERIFY2(panel->height() <= maxHeight, qPrintable(QString::number(panel->height())));
    const QRect button(m_composer->attachButton()->mapTo(m_navigator, QPoint(0, 0)),
                       m_composer->attachButton()->size());
    // Button and panel are both measured in the navigator's coordinates, so they can be compared
    // directly.
    if (below) {
        // Under the button's leading edge, pushed inside the window when it does not fit.
        const QPoint under(std::min(button.left(), window.width() - width),
                           button.bottom() + 1 + 6);
        // QRect::bottom() is the last pixel row inside the button, so adding 1 steps past it and 6
        // is the gap. In the 150 wide window the menu takes the full width, so the left edge is
        // limited to 150 - 150 = 0.
        QCOMPARE(panel->geometry().topLeft(), under);
        // Three rows of 48 need 144, which fits under the limits of 231 and 320.
        QVERIFY(panel->height() >= 3 * 48);
    } else {
        // Here the limit of 99 is less than the 144 the rows need, so the panel takes all of it
        // and the rest is reached by scrolling.
        QCOMPARE(panel->height(), maxHeight);
        QVERIFY(!panel->geometry().intersects(button));
        auto *scroll = m_composer->attachMenu()->findChild<QScrollArea *>();
        QVERIFY(scroll && scroll->verticalScrollBar()->maximum() > 0);
    }
}

void TestDevelopmentComposer::attachMenuKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("chosen");

    // The focus starts on row 0. Three times down goes 1, 2 and back to 0, and one step up from 0
    // goes to 2. A chosen value of -1 means that no picker is opened.
    QTest::newRow("enter on the first") << QList<int>{Qt::Key_Return} << 0;
    QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << 2;
    QTest::newRow("down wraps to the first")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 0;
    QTest::newRow("up wraps to the last") << QList<int>{Qt::Key_Up, Qt::Key_Return} << 2;
    QTest::newRow("escape closes") << QList<int>{Qt::Key_Escape} << -1;
}

void TestDevelopmentComposer::attachMenuKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, chosen);

    makeComposer();
    QList<DevelopmentAttachmentKind> asked;
    m_state->setPickAttachments(
        [&asked](DevelopmentAttachmentKind kind, QString) -> QCoro::Task<QStringList> {
            asked.append(kind);
            co_return QStringList{};
        });
    m_composer->attachButton()->setFocus(Qt::TabFocusReason);
    // Opening by keyboard has to put the focus on the first row, as the arrow keys start from
    // there.
    QTest::keyClick(m_composer->attachButton(), Qt::Key_Space);
    QTRY_VERIFY(m_composer->attachMenu());
    QCOMPARE(QApplication::focusWidget(), attachRow(0));
    // The focused widget is looked up anew for each key, because the arrow keys move the focus
    // from row to row.
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(!m_composer->attachMenu());
    // Matches the order of the rows, so the chosen index leads to the kind the picker must be
    // asked for.
    const QList<DevelopmentAttachmentKind> kinds{DevelopmentAttachmentKind::file,
                                                 DevelopmentAttachmentKind::image,
                                                 DevelopmentAttachmentKind::folder};
    if (chosen < 0) {
        // Picking is asynchronous, so an unwanted request gets a moment to arrive before the list
        // is checked.
        QTest::qWait(10);
        QVERIFY(asked.isEmpty());
        // The focus goes back to the button that opened the menu.
        QCOMPARE(QApplication::focusWidget(), m_composer->attachButton());
    } else {
        QTRY_COMPARE(asked.size(), 1);
        QVERIFY(asked.first() == kinds.at(chosen));
    }
}

// A selected model that the catalogue does not list must stay selected and visible, and the field
// must remain usable so that another one can be chosen. The retry button stays hidden, since the
// models did load.
void TestDevelopmentComposer::modelOptions()
{
    makeComposer();
    ModalSelectField *model = m_composer->modelSelect();
    QVERIFY(!m_composer->retryButton()->isVisible());
    m_state->selectModel(u"retired"_s);
    QTRY_COMPARE(m_state->selectedModel(), u"retired"_s);
    QCOMPARE(model->value().toString(), u"retired"_s);
    QVERIFY(model->isEnabled());
    ModalSelectField *access = m_composer->accessSelect();
    QCOMPARE(access->label(), u"Access permissions"_s);
    QCOMPARE(model->label(), u"KESTRIN plan models"_s);
}

void TestDevelopmentComposer::accessibleActions()
{
    makeComposer();
    QTest::keyClicks(m_composer->field(), u"go"_s);
    DevelopmentVoiceButton *voice = m_composer->voiceButton();
    QVERIFY(pressAction(voice));
    QVERIFY(voice->isListening());
    QVERIFY(pressAction(voice));
    QVERIFY(!voice->isListening());
    QVERIFY(pressAction(m_composer->attachButton()));
    QTRY_VERIFY(m_composer->attachMenu());
    // The action goes to the button itself and not through the barrier above it, so the button has
    // to close its own open menu.
    QVERIFY(pressAction(m_composer->attachButton()));
    QVERIFY(!m_composer->attachMenu());
    QList<DevelopmentAttachmentKind> asked;
    m_state->setPickAttachments(
        [&asked](DevelopmentAttachmentKind kind, QString) -> QCoro::Task<QStringList> {
            asked.append(kind);
            co_return QStringList{};
        });
    QVERIFY(pressAction(m_composer->attachButton()));
    QTRY_VERIFY(attachRow(1));
    // The second row asks for images. The picker answers with an empty list, so the later send
    // carries just the typed "go".
    QVERIFY(pressAction(attachRow(1)));
    // A push button's press action animates the click first.
    QTRY_VERIFY(!m_composer->attachMenu());
    QTRY_COMPARE(asked.size(), 1);
    QVERIFY(asked.first() == DevelopmentAttachmentKind::image);
    QVERIFY(pressAction(m_composer->sendButton()));
    QTRY_VERIFY(sent());
}

void TestDevelopmentComposer::screenshots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en light") << false << false;
    QTest::newRow("en dark") << false << true;
    QTest::newRow("zh light") << true << false;
    QTest::newRow("zh dark") << true << true;
}

// Saves three pictures for each language and brightness: the filled composer, the window with the
// open menu, and the locked composer. Nothing is compared with a reference, so the test fails only
// when a step or a save fails.
void TestDevelopmentComposer::screenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    makeComposer(chinese, dark ? VantleBrightness::Dark : VantleBrightness::Light);
    QList<DevelopmentAttachment> attachments;
    for (const auto &[name, kind] :
         {std::pair{u"main.cpp"_s, DevelopmentAttachmentKind::file},
          std::pair{u"a-rather-long-screenshot-name-from-the-desktop.png"_s,
                    DevelopmentAttachmentKind::image},
          std::pair{u"src"_s, DevelopmentAttachmentKind::folder}}) {
        DevelopmentAttachment attachment;
        attachment.path = u"/work/"_s + name;
        attachment.name = name;
        attachment.kind = kind;
        attachments.append(attachment);
    }
    QVERIFY(m_state->attach(m_chat, attachments));
    QTest::keyClicks(m_composer->field(), u"Add a test for the parser"_s);
    // Lets the chips and the text settle in the layout before the picture is taken.
    QCoreApplication::processEvents();
    const QString folder = u"/tmp/shots/dev_agent"_s;
    QDir().mkpath(folder);
    // The tag keeps the rows from overwriting each other, as in composer_zh_dark.png.
    const QString tag = u"%1_%2"_s.arg(chinese ? u"zh"_s : u"en"_s, dark ? u"dark"_s : u"light"_s);
    QVERIFY(m_composer->grab().save(folder + u"/composer_"_s + tag + u".png"_s));
    QTest::mouseClick(m_composer->attachButton(), Qt::LeftButton);
    QTRY_VERIFY(attachPanel());
    QCoreApplication::processEvents();
    // The window, so the menu shows where it opens.
    QVERIFY(m_theme->grab().save(folder + u"/composer_menu_"_s + tag + u".png"_s));
    // The menu is the top route, so popping it closes the menu before the composer is locked for
    // the last picture.
    m_navigator->pop();
    m_composer->setLocked(true);
    QVERIFY(m_composer->grab().save(folder + u"/composer_locked_"_s + tag + u".png"_s));
}

// Widgets, focus and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestDevelopmentComposer)
#include "tst_development_composer.moc"
