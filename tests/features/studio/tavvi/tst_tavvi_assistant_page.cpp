/*
 * Drives the assistant page in a real window against a fake service, mostly by mouse clicks and
 * accessible press actions. Results are read from the page's state, from the list of applied
 * answers and from the count of connections the service saw dropped. Order matters: stored
 * conversations and history are set before the page opens, and a stream is set before Send is
 * pressed. The last test instead starts from a workspace page on a dev account and follows an
 * answer into that workspace's draft.
 */
#include "features/studio/tavvi/tavvi_assistant_page.h"

#include "tavvi_assistant_fixture.h"
#include "tavvi_dev_account.h"

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/tavvi/tavvi_assistant_stream_card.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_scoped_authoring.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "support/button_drive.h"
#include "support/dev_service/tavvi.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;
using namespace TavviFixedTexts;

namespace {

using TavviAssistantFixture::sse;
// An absolute path, so the images land in one place whatever the working directory; a later run
// replaces files of the same name.
const QString kShots = u"/tmp/shots/tavvi-assistant"_s;

const QByteArray kDocument = R"({"episodeNumber":1,"title":"Lantern","script":"Mei runs.",
"characters":[{"id":"mei","name":"Mei"}],"scenes":[],"shots":[{"id":1,"name":"Dock"}],
"settings":{},"webDetails":{}})";

// Holds no done event, so a test can stop or close the page while the answer is unfinished. Each
// delta adds 18 characters, which is what the size checks on streaming() count in.
QList<QByteArray> slowDeltas(int count)
{
    QList<QByteArray> chunks;
    for (int i = 0; i < count; ++i)
        chunks.append(sse("delta", R"({"content":"The ferry leaves. "})"));
    return chunks;
}

// The page over the fake service in a window, its answers applied to a list.
struct Harness
{
    // Builds the tree from the outside in: window, theme, navigator. The history is set first
    // because the page reads it while opening.
    explicit Harness(bool chinese = false, bool dark = false)
        : window(chinese ? AppStrings::chinese() : AppStrings::english())
    {
        // The one assistant message here is the source of the single Apply button that several
        // tests count. A test that wants an empty conversation calls history("[]") before open().
        history(R"([{"role":"user","content":"Write the opening"},
                    {"role":"assistant","content":"Night falls on the river."}])");
        theme = new ThemeScope(
            VantleAppTheme::standard(dark ? VantleBrightness::Dark : VantleBrightness::Light));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(900, 1000);
        // A blank page lies at the bottom, so popping the assistant leaves the navigator with
        // something to show.
        navigator->push(AppRoute::page(new QWidget));
        window.show();
        // setFocus() on a child takes effect only within the active window.
        QApplication::setActiveWindow(&window);
    }

    void history(const char *messages) { TavviAssistantFixture::history(f.service, messages); }

    void stream(const QList<QByteArray> &chunks, int delayMs = 0)
    {
        TavviAssistantFixture::stream(f.service, chunks, delayMs);
    }

    // Returns once the page has finished loading, so tests can press its controls straight away. A
    // QVERIFY cannot be used here because it returns without a value, hence the qFatal after five
    // seconds.
    TavviAssistantPage &open()
    {
        TavviAssistantPageState::Inputs inputs = TavviAssistantFixture::inputs(
            j(kDocument), [] { return true; }, applied);
        page = new TavviAssistantPage(std::move(inputs),
                                      f.tavvi->authoring(),
                                      *f.preferences,
                                      TavviStrings(window.appStrings()));
        navigator->push(AppRoute::page(page));
        if (!QTest::qWaitFor([this] { return !page->state().isBusy(); }, 5000))
            qFatal("the assistant stayed busy");
        return *page;
    }

    // Pending events run first so that layout and repaint requests are settled before the grab. A
    // failed save marks the test as failed but returns from this method only, so the calling test
    // goes on.
    void shoot(const QString &name)
    {
        QDir().mkpath(kShots);
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(kShots + u'/' + name + u".png"_s));
    }

    // Declared before the window and so destroyed after it: the page is handed the authoring
    // service and the preferences held here.
    TavviServiceFixture f;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    // Turns null when the page is deleted, which lets a test wait for the deletion.
    QPointer<TavviAssistantPage> page;
    // An entry is the answer's target as JSON, a space, then the text, as in "{} Night falls on
    // the river."
    QList<QByteArray> applied;
};

// Opens the menu through the accessible action, then picks the row with the mouse. The row must
// already be in view, since nothing here scrolls the list.
void choose(ModalSelectField *field, const QString &value)
{
    QVERIFY(ButtonDrive::drive(field, u"press action"_s));
    QTRY_VERIFY(field->menu());
    QListView *list = field->menu()->optionList();
    int row = -1;
    // An index in options() serves as the row in the list, so both must keep the same order. With
    // duplicate values the last match wins.
    for (int i = 0; i < field->options().size(); ++i) {
        if (field->options().at(i).value.toString() == value)
            row = i;
    }
    QVERIFY(row >= 0);
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // visualRect() is in viewport coordinates, so the click has to go to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Null until the confirmation is on screen, so callers wait for it before pressing.
QPushButton *confirmButton(const AppNavigator *navigator)
{
    return navigator->findChild<QPushButton *>(u"tavvi-confirm-accept"_s);
}

} // namespace

class TestTavviAssistantPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shots_data();
    void shots();
    void drivenByAccessibility();
    void busyWhileStreaming();
    void fullInstructionTakesNoNewLine();
    void closingPageClosesConnection();
    void reviewAnswerHasNoApplyButton();
    void devServiceAnswerAppliesToTheDraft();
};

// The tag matches the file suffix shots() builds, "zh dark" giving "-zh-dark", so no row
// overwrites the images of another.
void TestTavviAssistantPage::shots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en light") << false << false;
    QTest::newRow("en dark") << false << true;
    QTest::newRow("zh light") << true << false;
    QTest::newRow("zh dark") << true << true;
}

// Saves five images per row, from one page taken through its states in turn; each step starts from
// what the one before left behind.
void TestTavviAssistantPage::shots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    const QString suffix = (chinese ? u"-zh"_s : u"-en"_s) + (dark ? u"-dark"_s : u"-light"_s);
    Harness h(chinese, dark);
    h.history("[]");
    // Must be stored before open(), so the conversation menu in the last image has titles to list.
    h.f.preferences->setString(
        u"kestrin-comic-chat:u1:org-1:p1:sessions"_s,
        uR"([{"id":"s1","title":"Opening of episode 1"},{"id":"s2","title":"Mei's costume"}])"_s);
    TavviAssistantPage &page = h.open();
    h.shoot(u"empty"_s + suffix);

    h.stream(slowDeltas(60), 60);
    page.inputEditor()->setPlainText(u"Continue the scene"_s);
    QTest::mouseClick(page.sendButton(), Qt::LeftButton);
    // Two deltas give 36 characters and fall short; the third gives 54 and lets the shot go ahead.
    QTRY_VERIFY(page.state().streaming().size() > 40);
    h.shoot(u"streaming"_s + suffix);
    QTest::mouseClick(page.stopButton(), Qt::LeftButton);
    QTRY_VERIFY(!page.state().isBusy());
    QVERIFY(page.state().notice().value_or(QString()).endsWith(tavviFixedText(kChatResendWarning)));
    h.shoot(u"failure"_s + suffix);

    // A done event alone carries a whole answer; no delta has to come before it.
    h.stream(
        {sse("done", R"({"message":{"content":"Mei boards the ferry as the lantern glows."}})")});
    page.inputEditor()->setPlainText(u"Polish it"_s);
    QTest::mouseClick(page.sendButton(), Qt::LeftButton);
    QTRY_VERIFY(!page.state().isBusy());
    // The history was empty and the stopped answer earned no button, so this one belongs to the
    // new answer.
    QCOMPARE(page.applyButtons().size(), 1);
    h.shoot(u"answer"_s + suffix);

    QTest::mouseClick(page.conversationField(), Qt::LeftButton);
    QTRY_VERIFY(page.conversationField()->menu());
    h.shoot(u"conversations"_s + suffix);
}

// Every button is pressed through its accessible action; the one mouse click is on the menu row
// inside choose().
void TestTavviAssistantPage::drivenByAccessibility()
{
    Harness h;
    TavviAssistantPage &page = h.open();
    choose(page.targetField(), u"book"_s);
    QTRY_COMPARE(page.state().targetId(), u"book"_s);

    h.stream(slowDeltas(60), 60);
    page.inputEditor()->setPlainText(u"Tighten the book"_s);
    QVERIFY(ButtonDrive::drive(page.sendButton(), u"press action"_s));
    QTRY_VERIFY(page.state().isWaiting());
    // Some text must have arrived before Stop, so that the service has an open answer to see
    // abandoned.
    QTRY_VERIFY(!page.state().streaming().isEmpty());
    QVERIFY(ButtonDrive::drive(page.stopButton(), u"press action"_s));
    QTRY_VERIFY(!page.state().isBusy());
    // The service notices the closed connection in its own time, so the count is polled.
    QTRY_COMPARE(h.f.service.abandonedAnswers(), 1);
    QVERIFY(page.state().notice().value_or(QString()).endsWith(tavviFixedText(kChatResendWarning)));

    // The answer from the history applies to the current episode.
    QCOMPARE(page.applyButtons().size(), 1);
    QVERIFY(ButtonDrive::drive(page.applyButtons().constFirst(), u"press action"_s));
    QTRY_VERIFY(confirmButton(h.navigator));
    QVERIFY(ButtonDrive::drive(confirmButton(h.navigator), u"press action"_s));
    // The history message names no target, so {} is recorded although the book was chosen above.
    QTRY_COMPARE(h.applied, QList<QByteArray>{QByteArray("{} Night falls on the river.")});
}

// The instruction lives in the state's document; the field still holds it to its limit.
void TestTavviAssistantPage::fullInstructionTakesNoNewLine()
{
    Harness h;
    TavviAssistantPage &page = h.open();
    QPlainTextEdit *editor = page.inputEditor();
    // Fills the field to exactly its limit; the Return below would make 60001 characters.
    editor->setPlainText(QString(60000, u'a'));
    editor->moveCursor(QTextCursor::End);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(page.state().input()->toPlainText().size(), 60000);
}

void TestTavviAssistantPage::busyWhileStreaming()
{
    Harness h;
    TavviAssistantPage &page = h.open();
    // Taken before sending, to show later that the card kept this document and did not swap it.
    QTextDocument *streamed = page.streamCard()->document();
    h.stream(slowDeltas(60), 60);
    page.inputEditor()->setPlainText(u"Go on"_s);
    QTest::mouseClick(page.sendButton(), Qt::LeftButton);
    QTRY_VERIFY(page.state().streaming().size() > 20);
    QVERIFY(!page.sendButton()->isEnabled());
    QVERIFY(!page.targetField()->isEnabled());
    QVERIFY(!page.modelField()->isEnabled());
    QVERIFY(!page.conversationField()->isEnabled());
    QVERIFY(!page.applyButtons().constFirst()->isEnabled());
    QVERIFY(page.stopButton()->isVisible());
    QVERIFY(page.stopButton()->isEnabled());
    // The card grows in place: the same document, holding what has arrived.
    QCOMPARE(page.streamCard()->document(), streamed);
    // No event loop runs between the two reads, so no delta can slip in and make them differ.
    QCOMPARE(page.streamCard()->text(), page.state().streaming());
    // Stops through the state and not the button, so the page has to follow a change it did not
    // start.
    page.state().stopWaiting();
    QTRY_VERIFY(!page.state().isBusy());
    QVERIFY(page.sendButton()->isEnabled());
    QVERIFY(!page.stopButton()->isVisible());
    // What arrived before the stop stays in view.
    QCOMPARE(page.streamCard()->text(), page.state().streaming());
}

void TestTavviAssistantPage::closingPageClosesConnection()
{
    Harness h;
    TavviAssistantPage &page = h.open();
    h.stream(slowDeltas(60), 60);
    page.inputEditor()->setPlainText(u"Go on"_s);
    QTest::mouseClick(page.sendButton(), Qt::LeftButton);
    QTRY_VERIFY(!page.state().streaming().isEmpty());
    // The local reference may dangle after this, so the checks below ask h.page instead.
    h.navigator->pop();
    QTRY_VERIFY(h.page.isNull());
    QTRY_COMPARE(h.f.service.abandonedAnswers(), 1);
}

void TestTavviAssistantPage::reviewAnswerHasNoApplyButton()
{
    Harness h;
    TavviAssistantPage &page = h.open();
    QCOMPARE(page.applyButtons().size(), 1);
    h.stream({sse("done", R"({"message":{"content":"The pacing drags in the middle."}})")});
    // Supplies the instruction along with the target, which is why nothing is typed before Send.
    page.state().useQuick(TavviAssistantPageState::Quick::Review);
    QTest::mouseClick(page.sendButton(), Qt::LeftButton);
    QTRY_VERIFY(!page.state().isBusy());
    // Two messages from the history plus the instruction and its answer; the button count stays at
    // one.
    QCOMPARE(page.state().messages().size(), size_t(4));
    QCOMPARE(page.applyButtons().size(), 1);
}

void TestTavviAssistantPage::devServiceAnswerAppliesToTheDraft()
{
    TavviDevAccount account;
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    window.setChild(theme);
    auto *navigator = new AppNavigator;
    theme->setChild(navigator);
    window.resize(1280, 900);
    navigator->push(AppRoute::page(new QWidget));
    window.show();
    TavviWorkspacePage *workspace = account.openWorkspace(navigator, u"dev-tavvi-lantern"_s);

    auto *open = workspace->findChild<QToolButton *>(u"tavvi-assistant"_s);
    QVERIFY(open);
    QTest::mouseClick(open, Qt::LeftButton);
    QTRY_VERIFY(navigator->findChild<TavviAssistantPage *>());
    TavviAssistantPage *page = navigator->findChild<TavviAssistantPage *>();
    // Wrapped, so an account change shows the notice instead.
    QVERIFY(navigator->findChild<TavviScopedAuthoring *>());
    QTRY_VERIFY(!page->state().isBusy());
    page->inputEditor()->setPlainText(u"Rewrite the opening"_s);
    QTest::mouseClick(page->sendButton(), Qt::LeftButton);
    // Both conditions are needed: a button could come from an earlier answer while the new one is
    // still arriving.
    QTRY_VERIFY_WITH_TIMEOUT(page->applyButtons().size() >= 1 && !page->state().isBusy(), 10000);
    QVERIFY(!page->state().notice());
    QTest::mouseClick(page->applyButtons().constLast(), Qt::LeftButton);
    QTRY_VERIFY(confirmButton(navigator));
    QTest::mouseClick(confirmButton(navigator), Qt::LeftButton);
    QTRY_VERIFY(JsonRead::string(workspace->state().draft(), "script")
                    .startsWith(u"Dusk. Mei reaches the dock"_s));
    // Applying changes the draft and leaves it marked as unsaved.
    QVERIFY(workspace->state().documentDirty());
}

QTEST_MAIN(TestTavviAssistantPage)
#include "tst_tavvi_assistant_page.moc"
