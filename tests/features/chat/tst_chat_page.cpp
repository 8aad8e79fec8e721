/*
 * Drives the chat page through real widgets: keys and clicks go in, and the tests read back the
 * message list, the page state and the requests a fake HTTP service recorded. PageHarness builds
 * the signed-in session, the chat service and a widget tree of window, theme and navigator, and
 * show() puts a page on that navigator. Routes a test needs are registered before show(), because
 * the page starts loading as soon as it exists. Since replies arrive through the event loop, the
 * tests poll with the QTRY macros instead of checking once. The last test leaves show() aside and
 * measures heap growth over many short-lived pages.
 */
#include "features/chat/chat_send_shortcut.h"
#include "features/chat/chat_service.h"
#include "features/chat/page/chat_page.h"
#include "features/chat/page/chat_page_state.h"
#include "features/chat/view/chat_conversation_view.h"
#include "features/chat/view/chat_message_list_model.h"

#include "core/api/api_request_exception.h"
#include "core/auth/auth_session_controller.h"
#include "core/preferences.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/composer_text_edit.h"
#include "platform/controls/glyph_icon.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/dev_service/chat.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// The page in a window with the string table, the theme and a navigator for its dialogs.
struct PageHarness
{
    // Builds everything except the page, so a test can still add routes or a report scope before
    // show(). With devService set, the fixture data answers the chat requests and the three small
    // routes at the end are not registered.
    explicit PageHarness(const AppStrings &texts = AppStrings::english(),
                         VantleBrightness brightness = VantleBrightness::Light,
                         bool devService = false)
        : window(texts)
    {
        // Sign-in comes before the chat service and the page are created, so both start out on a
        // session that is already signed in.
        fixture.signIn();
        chat = std::make_unique<ChatService>(*fixture.client);
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(760, 640);
        if (devService) {
            // The chat area of the development service, as `make run` serves it.
            DevServiceFixtures all;
            // On failure the macro records the error and returns from the constructor only, so the
            // chat routes stay unregistered while the body of the test still goes on.
            QVERIFY2(all.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
                     qPrintable(all.error()));
            registerChatDevService(fixture.service, all.area(u"chat"));
            return;
        }
        // Agentic access is off by default here, so a page opened without a session id is a
        // classic chat unless the development service answers.
        fixture.service.route(
            "GET", "/api/chat/agentic-access", FakeResponse::json(j(R"({"enabled":false})")));
        fixture.service.route(
            "GET",
            "/api/models",
            FakeResponse::json(j(R"({"models":[{"name":"gpt-4o","is_default":true},
                                                {"name":"deepseek-chat"}]})")));
        // This route does not look at the session id, so every conversation opened on the default
        // harness has the same two messages. The row counts in the tests build on that: 2 after
        // loading, 4 after one question and its answer.
        fixture.service.route("GET", "/api/assistant/chat", FakeResponse::json(j(R"({"messages":[
                {"id":"u1","role":"user","content":"What can you do?"},
                {"id":"a1","role":"assistant","content":"I can answer questions and draft documents."}]})")));
    }

    // Wires the page to the harness and shows it. Passing std::nullopt opens a new conversation.
    // The page is handed to the navigator as a route, and the pointer returned is only for looking
    // at it.
    ChatPage *show(std::optional<QString> sessionId)
    {
        ChatPageInputs inputs;
        inputs.session = fixture.controller.get();
        inputs.chatService = chat.get();
        inputs.sendShortcut = &sendShortcut;
        // Billing is opened through a callback, so the test can count the calls instead of
        // following a real navigation.
        inputs.openBilling = [this] {
            ++openedBilling;
        };
        inputs.sessionId = std::move(sessionId);
        inputs.key = u"s-1:0"_s;
        auto *page = new ChatPage(std::move(inputs));
        // The page is pushed before the window is shown, so that the first layout already contains
        // it. Visibility checks in the tests mean something only after show(), because isVisible()
        // is false while a parent is hidden.
        navigator->push(AppRoute::page(page));
        window.show();
        return page;
    }

    // Looks a widget up by object name and type below the window. The result is null when there is
    // no match or when the type differs, which is why dialogs and sheets are polled for before
    // they are clicked.
    template <typename T> T *find(const QString &name) const { return window.findChild<T *>(name); }

    // Puts a report scope above the navigator, its hidden list read by load; before show().
    void addReportScope(ReportedContentController::LoadRemote load)
    {
        // The controller is owned by the harness while the scope gets a plain pointer, so the
        // controller has to outlive the widget tree. The member order sees to that: window is
        // declared later and therefore destroyed earlier.
        reports = std::make_unique<ReportedContentController>(
            *fixture.controller, fixture.config.apiBaseUrl, *fixture.preferences, std::move(load));
        auto *scope = new ContentReportScope(nullptr, reports.get());
        theme->setChild(scope);
        // The scope takes the place of the theme's child, so a new navigator is needed below it.
        // The member is pointed at the new one, and show() then pushes the page where it can find
        // the scope among its parents.
        navigator = new AppNavigator;
        scope->setChild(navigator);
    }

    // Counts the notices the user can see and not those that merely exist, since a hidden notice
    // keeps its widget and its name. isVisible() also demands that every parent is shown, so the
    // result is 0 before the window is up.
    int visiblePendingNotices() const
    {
        int shown = 0;
        for (const QWidget *notice :
             window.findChildren<QWidget *>(u"chat-page-pending-visibility"_s))
            shown += notice->isVisible() ? 1 : 0;
        return shown;
    }

    // Members are destroyed in reverse order, and that order matters. The window goes before the
    // shortcut, the chat service, the report controller and the session, so no widget outlives
    // what it points to.
    SessionFixture fixture;
    std::unique_ptr<ReportedContentController> reports;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    // Takes a plain pointer from preferences in its initialiser, so preferences must stay declared
    // above it.
    ChatSendShortcut sendShortcut{preferences.get()};
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    int openedBilling = 0;
};

} // namespace

// Each slot builds its own harness, so no routes, preferences or recorded requests carry over from
// one test to the next.
class TestChatPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typesSendsAndShowsTheAnswer();
    void billingDialogOpensBilling();
    void enterSendsAndNothingWhileTheReplyRuns();
    void sendShortcutChoiceSwapsTheKeys();
    void developmentServiceRoad();
    void developmentServiceAgentChat();
    void screenshots_data();
    void screenshots();
    void richConversationScreenshots_data();
    void richConversationScreenshots();
    void promptSampleFillsTheComposer();
    void connectionFailureReadsAsTheNetworkMessage_data();
    void connectionFailureReadsAsTheNetworkMessage();
    void firstSendAfterAnOutageShowsItsAnswer();
    void reopenedConversationsHoldSteady();
};

// The plain path from typing to the finished answer. The reply streams one piece and then a final
// message with a longer text, so the test also shows that the final text takes the place of the
// streamed one.
void TestChatPage::typesSendsAndShowsTheAnswer()
{
    PageHarness h;
    h.fixture.service.route(
        "POST",
        "/api/assistant/chat",
        FakeResponse::eventStream(
            {FakeResponse::sseEvent("delta", R"({"content":"Sure"})"),
             FakeResponse::sseEvent("done", R"({"message":{"id":"a2","content":"Sure thing."}})")},
            30));
    ChatPage *page = h.show(u"s-1"_s);
    QCOMPARE(page->objectName(), u"chat-page"_s);
    QCOMPARE(page->property("key").toString(), u"s-1:0"_s);
    auto *list = h.find<ChatConversationView>(u"chat-page-messages"_s);
    QTRY_COMPARE(list->model()->rowCount(), 2);
    auto *field = h.find<ComposerTextEdit>(u"chat-page-composer"_s);
    auto *send = h.find<QToolButton>(u"chat-page-send"_s);
    // The send button is hidden while the composer is empty. A test therefore has to type before
    // it clicks, as the mouse event is meant for a visible button.
    QVERIFY(!send->isVisible());
    QTest::keyClicks(field, u"Write a haiku"_s);
    QVERIFY(send->isVisible() && send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    // Two rows of history, the question at index 2 and the answer at index 3 make four.
    QTRY_COMPARE(list->model()->rowCount(), 4);
    // This has to poll, because the row exists while it still reads "Sure" and changes to "Sure
    // thing." only with the done event.
    QTRY_COMPARE(list->model()->index(3, 0).data().toString(), u"Sure thing."_s);
    QCOMPARE(list->model()->index(2, 0).data().toString(), u"Write a haiku"_s);
    QCOMPARE(field->toPlainText(), QString());
    QTRY_VERIFY(!page->state().isSending());
    QVERIFY(!h.find<QToolButton>(u"chat-page-stop"_s)->isVisible());
}

// A 402 answer has to lead to the billing dialog, and its second button to the billing callback.
// The typed text comes back into the composer, so the user can send it again after paying.
void TestChatPage::billingDialogOpensBilling()
{
    PageHarness h;
    h.fixture.service.route(
        "POST", "/api/assistant/chat", FakeResponse::error(402, u"billing_required"_s, u"Pay"_s));
    ChatPage *page = h.show(u"s-1"_s);
    // Waiting for the configuration makes sure the model is known before the send. Otherwise the
    // click could meet a page that is still being set up.
    QTRY_VERIFY(page->state().configuration().has_value());
    QTest::keyClicks(h.find<ComposerTextEdit>(u"chat-page-composer"_s), u"Hello"_s);
    QTest::mouseClick(h.find<QToolButton>(u"chat-page-send"_s), Qt::LeftButton);
    QTRY_VERIFY(h.find<QWidget>(u"chat-page-billing-dialog"_s));
    QCOMPARE(h.find<QLabel>(u"chat-page-billing-dialog-title"_s)->text(), u"Billing required"_s);
    QTest::mouseClick(h.find<QPushButton>(u"chat-page-billing-dialog-second"_s), Qt::LeftButton);
    QTRY_COMPARE(h.openedBilling, 1);
    QTRY_VERIFY(!page->state().isSending());
    QCOMPARE(h.find<ComposerTextEdit>(u"chat-page-composer"_s)->toPlainText(), u"Hello"_s);
}

// With the default shortcut, Enter sends and Shift+Enter breaks the line. While a reply runs,
// Enter must neither send nor clear the draft. The 200 ms between the events keeps the reply open
// long enough to type the next text.
void TestChatPage::enterSendsAndNothingWhileTheReplyRuns()
{
    PageHarness h;
    h.fixture.service.route(
        "POST",
        "/api/assistant/chat",
        FakeResponse::eventStream(
            {FakeResponse::sseEvent("delta", R"({"content":"Fine"})"),
             FakeResponse::sseEvent("done", R"({"message":{"id":"a2","content":"Fine."}})")},
            200));
    ChatPage *page = h.show(u"s-1"_s);
    QTRY_VERIFY(page->state().configuration().has_value());
    auto *field = h.find<ComposerTextEdit>(u"chat-page-composer"_s);
    field->setFocus();
    QTest::keyClicks(field, u"first"_s);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, u"second"_s);
    QCOMPARE(page->state().composerText(), u"first\nsecond"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(page->state().isSending());
    QCOMPARE(field->toPlainText(), QString());
    // Typing stays possible during a reply. Only the sending is held back, so "next" is still in
    // the field after Enter, and the request count at the end remains 1.
    QTest::keyClicks(field, u"next"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->toPlainText(), u"next"_s);
    QTRY_VERIFY(!page->state().isSending());
    QCOMPARE(h.fixture.service.requests("POST", "/api/assistant/chat").size(), 1);
}

// Changes the shortcut through the menu as a user would, then checks three places: the shared
// shortcut object, the stored preference and the field. After that the two key combinations must
// have swapped their roles in the composer.
void TestChatPage::sendShortcutChoiceSwapsTheKeys()
{
    PageHarness h;
    h.fixture.service.route(
        "POST",
        "/api/assistant/chat",
        FakeResponse::eventStream(
            {FakeResponse::sseEvent("done", R"({"message":{"id":"a2","content":"Fine."}})")}, 10));
    ChatPage *page = h.show(u"s-1"_s);
    QTRY_VERIFY(page->state().configuration().has_value());
    auto *choice = h.find<ModalSelectField>(u"chat-page-send-shortcut-field"_s);
    QCOMPARE(choice->valueAs<bool>(), std::optional<bool>(false));
    QTest::mouseClick(choice, Qt::LeftButton);
    QTRY_VERIFY(choice->menu());
    QListView *options = choice->menu()->optionList();
    QCOMPARE(options->model()->index(1, 0).data().toString(), u"Shift+Enter to send"_s);
    // An item view receives mouse events on its viewport, and its rows are not widgets. The click
    // is therefore aimed at the centre of the rectangle of row 1, which is the Shift+Enter choice.
    QTest::mouseClick(options->viewport(),
                      Qt::LeftButton,
                      {},
                      options->visualRect(options->model()->index(1, 0)).center());
    QTRY_VERIFY(h.sendShortcut.sendWithShiftEnter());
    QCOMPARE(h.preferences->boolean(u"chat.sendWithShiftEnter"_s), std::optional<bool>(true));
    QCOMPARE(choice->valueAs<bool>(), std::optional<bool>(true));

    auto *field = h.find<ComposerTextEdit>(u"chat-page-composer"_s);
    field->setFocus();
    QTest::keyClicks(field, u"one"_s);
    // Enter now breaks the line, giving "one\ntwo", and the check that nothing is being sent shows
    // that it did not submit as well.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, u"two"_s);
    QCOMPARE(field->toPlainText(), u"one\ntwo"_s);
    QVERIFY(!page->state().isSending());
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(h.fixture.service.requests("POST", "/api/assistant/chat").size(), 1);
}

namespace {

// Text of the newest message, or an empty string when there is none. The empty case matters
// because callers poll this while the conversation may still be loading.
QString lastContent(ChatPage *page)
{
    const ChatMessageList &messages = page->state().messages();
    return messages.isEmpty() ? QString() : messages.constLast()->content;
}

// Typing comes first because the send button only appears once there is text. The function returns
// right after the click, so the caller waits for whatever the send leads to.
void typeAndSend(PageHarness &h, const QString &text)
{
    QTest::keyClicks(h.find<ComposerTextEdit>(u"chat-page-composer"_s), text);
    QTest::mouseClick(h.find<QToolButton>(u"chat-page-send"_s), Qt::LeftButton);
}

} // namespace

// Walks one classic conversation through a full answer, a stopped one, an image and a refused
// model. The steps share one page, so each of them waits until sending has ended before the next
// begins. The timeouts are longer than the default because the answers are streamed in pieces.
void TestChatPage::developmentServiceRoad()
{
    PageHarness h(AppStrings::english(), VantleBrightness::Light, true);
    ChatPage *page = h.show(u"demo-classic-1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(page->state().messages().size(), 2, 10000);
    QVERIFY(!page->state().isAgentic());

    // A streamed classic answer.
    typeAndSend(h, u"Plan the week"_s);
    // The opening words are visible while isSending() still holds, which shows that the text is
    // displayed as it arrives and not only at the end.
    QTRY_VERIFY_WITH_TIMEOUT(lastContent(page).startsWith(u"Here is"_s), 10000);
    QVERIFY(page->state().isSending());
    QTRY_VERIFY_WITH_TIMEOUT(!page->state().isSending(), 20000);
    QVERIFY(lastContent(page).endsWith(u"answer them quickly."_s));

    // Stopped while it streams.
    typeAndSend(h, u"Once more"_s);
    QTRY_VERIFY_WITH_TIMEOUT(lastContent(page).startsWith(u"Here is"_s), 10000);
    auto *stop = h.find<QToolButton>(u"chat-page-stop"_s);
    QTRY_VERIFY(stop->isVisible());
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page->state().isSending(), 10000);
    // The closing words must be missing. Had the stop come too late, the answer would be complete
    // and this check would fail. The part already received stays, marked as canceled in its
    // metadata.
    QVERIFY(!lastContent(page).endsWith(u"answer them quickly."_s));
    QCOMPARE(JsonRead::string(*page->state().messages().constLast()->metadata, "response_status"),
             u"canceled"_s);

    // An image asked of a text model goes to the image model.
    typeAndSend(h, u"Draw a lighthouse at dusk"_s);
    // Both conditions are polled together: the send has to be over and the last message has to be
    // the picture, given as Markdown with the image data inside the link.
    QTRY_VERIFY_WITH_TIMEOUT(
        !page->state().isSending() &&
            lastContent(page).startsWith(u"![Generated image](data:image/png"_s),
        20000);
    QVERIFY(page->state().routingNotice()->startsWith(u"Text model selected; images will use "_s));

    // A model that needs billing.
    awaitTask(page->state().selectModel(u"deepseek-chat"_s));
    typeAndSend(h, u"Hello"_s);
    QTRY_VERIFY_WITH_TIMEOUT(h.find<QWidget>(u"chat-page-billing-dialog"_s), 10000);
    QTest::mouseClick(h.find<QPushButton>(u"chat-page-billing-dialog-second"_s), Qt::LeftButton);
    QTRY_COMPARE(h.openedBilling, 1);
    QTRY_VERIFY(!page->state().isSending());
}

// Starts without a session id on a service that allows agent chats. The first send creates the
// room and thread, and the page then takes on a session id made of both.
void TestChatPage::developmentServiceAgentChat()
{
    PageHarness h(AppStrings::english(), VantleBrightness::Light, true);
    ChatPage *page = h.show(std::nullopt);
    // isAgentic() is read only after the configuration is there, since the kind of a new chat
    // depends on what the service answers.
    QTRY_VERIFY_WITH_TIMEOUT(page->state().configuration().has_value(), 10000);
    QVERIFY(page->state().isAgentic());
    typeAndSend(h, u"Plan the launch"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
        page->state().sessionId().value_or(QString()), u"agentic:room-new:thread-new"_s, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!page->state().isSending(), 30000);
    QVERIFY(lastContent(page).startsWith(u"I have read the brief."_s));
    QVERIFY(lastContent(page).endsWith(u"draft all three next."_s));
    // The finished answer carries the id of its run, not one made up on the client. After this
    // first turn the configuration is sealed.
    QCOMPARE(page->state().messages().constLast()->id, u"run-live-1"_s);
    QVERIFY(page->state().configuration()->sealed);
}

// Four rows, every pairing of language and brightness. Two other data functions call this one, so
// a new row or column here reaches their tests as well.
void TestChatPage::screenshots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en-light") << false << false;
    QTest::newRow("en-dark") << false << true;
    QTest::newRow("zh-light") << true << false;
    QTest::newRow("zh-dark") << true << true;
}

void TestChatPage::screenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    PageHarness h(chinese ? AppStrings::chinese() : AppStrings::english(),
                  dark ? VantleBrightness::Dark : VantleBrightness::Light);
    h.fixture.service.route("POST",
                            "/api/assistant/chat",
                            FakeResponse::eventStream({FakeResponse::sseEvent(
                                "error", R"({"error":"The model is busy"})")}));
    ChatPage *page = h.show(u"s-1"_s);
    QTRY_COMPARE(h.find<ChatConversationView>(u"chat-page-messages"_s)->model()->rowCount(), 2);
    QTest::keyClicks(h.find<ComposerTextEdit>(u"chat-page-composer"_s), u"Draw a lighthouse"_s);
    // The error is set directly on the state, so the picture shows the error line together with a
    // typed draft and no request has to fail for it.
    page->state().setInlineError(u"Connection lost"_s);
    QTest::qWait(50);
    const QString folder = QDir::temp().filePath(u"chat2-shots"_s);
    QDir().mkpath(folder);
    // The row decides the name: Chinese and dark gives chat-page-zh-dark.png. Distinct names keep
    // the four rows from overwriting each other.
    const QString path = folder + u"/chat-page-"_s + (chinese ? u"zh"_s : u"en"_s) +
                         (dark ? u"-dark"_s : u"-light"_s) + u".png"_s;
    QVERIFY(h.window.grab().save(path));
    qInfo("screenshot: %s", qPrintable(path));
    // The texts follow the language of the window.
    QCOMPARE(h.find<QToolButton>(u"chat-page-send"_s)->toolTip(), chinese ? u"发送"_s : u"Send"_s);
}

void TestChatPage::richConversationScreenshots_data()
{
    screenshots_data();
}

// Photographs a longer conversation at its end and at its top, then the attachment sheet and the
// model sheet. Besides the pictures it checks that picking a model in the sheet really changes the
// selection.
void TestChatPage::richConversationScreenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    PageHarness h(chinese ? AppStrings::chinese() : AppStrings::english(),
                  dark ? VantleBrightness::Dark : VantleBrightness::Light,
                  true);
    h.window.resize(900, 900);
    ChatPage *page = h.show(u"demo-rich"_s);
    QTRY_COMPARE_WITH_TIMEOUT(page->state().messages().size(), 8, 10000);
    auto *list = h.find<ChatConversationView>(u"chat-page-messages"_s);
    // Loaded messages are not yet visible rows. Waiting for bound rows keeps the first picture
    // from being taken of an empty list.
    QTRY_VERIFY(list->boundRowCount() > 0);
    const QString folder = u"/tmp/shots/chat"_s;
    QDir().mkpath(folder);
    const QString suffix = (chinese ? u"zh"_s : u"en"_s) + (dark ? u"-dark"_s : u"-light"_s);
    QTest::qWait(200);
    QVERIFY(h.window.grab().save(folder + u"/rich-end-"_s + suffix + u".png"_s));
    // Scrolls to the message with this id at offset 0, which brings the start of the conversation
    // into view for the second picture.
    list->restoreAnchor({u"rich-u1"_s, 0, false});
    QTest::qWait(100);
    QVERIFY(h.window.grab().save(folder + u"/rich-top-"_s + suffix + u".png"_s));
    // The code answer and the tool answer: the tool lines are not shown.
    QVERIFY(!page->state().messages().at(7)->content.isEmpty());
    QTest::mouseClick(h.find<QToolButton>(u"chat-page-attach"_s), Qt::LeftButton);
    QTRY_VERIFY(h.find<QWidget>(u"chat-page-attachment-sheet"_s));
    QTest::qWait(100);
    QVERIFY(h.window.grab().save(folder + u"/attachment-sheet-"_s + suffix + u".png"_s));
    // The sheet lies on the navigator, so pop() closes it. The wait that follows matters, because
    // the click on the model picker must not happen while the sheet still covers the page.
    h.navigator->pop();
    QTRY_VERIFY(!h.find<QWidget>(u"chat-page-attachment-sheet"_s));
    QTest::mouseClick(h.find<QWidget>(u"chat-page-model-picker"_s), Qt::LeftButton);
    QTRY_VERIFY(h.find<QWidget>(u"chat-page-model-sheet"_s));
    QTest::qWait(300);
    QVERIFY(h.window.grab().save(folder + u"/model-sheet-"_s + suffix + u".png"_s));
    QVERIFY(h.find<QWidget>(u"chat-page-model-option-gpt-4o"_s));
    QTest::mouseClick(h.find<QWidget>(u"chat-page-model-option-deepseek-chat"_s), Qt::LeftButton);
    QTRY_COMPARE(page->state().selectedModelId().value_or(QString()), u"deepseek-chat"_s);
}

// Goes from the attach button through "draft content" to one of the ready prompts. The chosen
// prompt replaces "old text" instead of being added to it, and the caret lands behind the last
// character so that typing can go on there.
void TestChatPage::promptSampleFillsTheComposer()
{
    PageHarness h;
    ChatPage *page = h.show(std::nullopt);
    QTRY_VERIFY(page->state().isFreshConversation());
    QTest::keyClicks(h.find<ComposerTextEdit>(u"chat-page-composer"_s), u"old text"_s);
    QTest::mouseClick(h.find<QToolButton>(u"chat-page-attach"_s), Qt::LeftButton);
    QTRY_VERIFY(h.find<QWidget>(u"chat-page-draft-content"_s));
    QTest::mouseClick(h.find<QPushButton>(u"chat-page-draft-content"_s), Qt::LeftButton);
    QTRY_VERIFY(h.find<QWidget>(u"chat-page-prompt-draft-2"_s));
    QTest::mouseClick(h.find<QPushButton>(u"chat-page-prompt-draft-2"_s), Qt::LeftButton);
    auto *field = h.find<ComposerTextEdit>(u"chat-page-composer"_s);
    QTRY_COMPARE(field->toPlainText(), u"Write an FAQ based on the attached document"_s);
    QCOMPARE(field->textCursor().position(), field->toPlainText().size());
    QTRY_VERIFY(h.find<QToolButton>(u"chat-page-send"_s)->isVisible());
}

void TestChatPage::connectionFailureReadsAsTheNetworkMessage_data()
{
    screenshots_data();
}

// Drops the connection during the send. The message must then carry the translated text for an
// unreachable service, not the technical error, and this is checked in both languages.
void TestChatPage::connectionFailureReadsAsTheNetworkMessage()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    const AppStrings &texts = chinese ? AppStrings::chinese() : AppStrings::english();
    PageHarness h(texts, dark ? VantleBrightness::Dark : VantleBrightness::Light);
    h.fixture.service.route("POST", "/api/assistant/chat", FakeResponse::dropped());
    ChatPage *page = h.show(u"s-1"_s);
    QTRY_VERIFY(page->state().configuration().has_value());
    QTest::keyClicks(h.find<ComposerTextEdit>(u"chat-page-composer"_s), u"Hello"_s);
    QTest::mouseClick(h.find<QToolButton>(u"chat-page-send"_s), Qt::LeftButton);
    // Waiting for the start first is needed. Without it, the next line could succeed before the
    // send has even begun, and the error would be read too early.
    QTRY_VERIFY(page->state().isSending());
    QTRY_VERIFY(!page->state().isSending());
    QCOMPARE(page->state().messages().last()->error, std::optional(texts.cannotConnectMessage()));
    QTest::qWait(50);
    const QString folder = QDir::temp().filePath(u"chat-unreachable-shots"_s);
    QDir().mkpath(folder);
    QVERIFY(h.window.grab().save(folder + u'/' + QString::fromLatin1(QTest::currentDataTag()) +
                                 u".png"_s));
}

// The list of hidden content cannot be read at first, so a notice stands in the conversation. Once
// the service is back, a normal send must show its answer and the notice must go away.
void TestChatPage::firstSendAfterAnOutageShowsItsAnswer()
{
    PageHarness h;
    bool serviceDown = true;
    // The loader reads the flag by reference on each call, so flipping the variable later is
    // enough to bring the service back. The exception thrown in the coroutine reaches whoever
    // awaits the task.
    h.addReportScope([&serviceDown]() -> QCoro::Task<QStringList> {
        if (serviceDown) {
            throw ApiRequestException(
                u"Connection refused"_s,
                std::nullopt,
                std::nullopt,
                {},
                HttpException(
                    HttpFailureKind::connectionError, "GET", QUrl(), u"Connection refused"_s));
        }
        co_return QStringList();
    });
    h.fixture.service.route("POST",
                            "/api/assistant/chat",
                            FakeResponse::eventStream({FakeResponse::sseEvent(
                                "done", R"({"message":{"id":"a2","content":"Back."}})")}));
    ChatPage *page = h.show(u"s-1"_s);
    auto *list = h.find<ChatConversationView>(u"chat-page-messages"_s);
    QTRY_COMPARE(list->model()->rowCount(), 2);
    QTRY_VERIFY(!h.reports->isLoading());
    // Not loading and not loaded together mean that the attempt has ended in failure, which is the
    // state in which the notice is expected.
    QVERIFY(!h.reports->isLoaded());
    QTRY_COMPARE(h.visiblePendingNotices(), 1);

    serviceDown = false;
    QTest::keyClicks(h.find<ComposerTextEdit>(u"chat-page-composer"_s), u"Hello again"_s);
    QTest::mouseClick(h.find<QToolButton>(u"chat-page-send"_s), Qt::LeftButton);
    QTRY_COMPARE(list->model()->rowCount(), 4);
    QTRY_VERIFY(!page->state().isSending());
    QCOMPARE(list->model()->index(3, 0).data().toString(), u"Back."_s);
    QTRY_COMPARE(h.visiblePendingNotices(), 0);
}

// 50 conversations opened 20 times over: what a page leaves behind once it is gone stays as
// it was after the second round (a fresh icon per page once left Qt's pixmap cache a picture
// and a key each, about 27 KB a page).
void TestChatPage::reopenedConversationsHoldSteady()
{
    constexpr int kConversations = 50;
    constexpr int kRounds = 20;
    PageHarness h;
    // What the fake keeps of each request is not the page's.
    h.fixture.service.setRecording(false);
    h.window.show();
    // Objects given to deleteLater() are still alive until their event is handled. Those events
    // are delivered first, so that such objects are not counted as heap in use.
    const auto heapInUse = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qint64(mallinfo2().uordblks);
    };
    qint64 heapAtSecond = 0;
    int iconsAtSecond = 0;
    for (int round = 1; round <= kRounds; ++round) {
        for (int i = 0; i < kConversations; ++i) {
            ChatPageInputs inputs;
            inputs.session = h.fixture.controller.get();
            inputs.chatService = h.chat.get();
            inputs.sendShortcut = &h.sendShortcut;
            inputs.sessionId = u"churn-"_s + QString::number(i);
            inputs.key = *inputs.sessionId + u":0"_s;
            // The page gets the navigator as its parent but is not pushed as a route. It can
            // therefore be deleted directly at the end of the pass, and no navigation entry adds
            // to the measured heap.
            auto *page = new ChatPage(std::move(inputs), h.navigator);
            page->resize(h.navigator->size());
            page->show();
            QElapsedTimer waited;
            waited.start();
            // Runs the event loop in short slices until the history has arrived or 5 seconds are
            // over. Deleting the page earlier would measure pages that never showed a message.
            while ((page->state().isLoadingMessages() || page->state().messages().size() != 2) &&
                   waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCOMPARE(page->state().messages().size(), 2);
            delete page;
        }
        // By the end of the second round each conversation has been opened twice, so first-time
        // allocations are already part of the baseline and only repeated growth shows later.
        if (round == 2) {
            heapAtSecond = heapInUse();
            iconsAtSecond = GlyphIcon::cachedIconCount();
        }
    }
    const qint64 grown = heapInUse() - heapAtSecond;
    QCOMPARE(GlyphIcon::cachedIconCount(), iconsAtSecond);
    // Well under the 27 KB a page once kept; allocator noise stays below this.
    const qint64 perPage = grown / ((kRounds - 2) * kConversations);
    qInfo("heap kept per page reopened: %lld bytes", perPage);
    QVERIFY2(perPage < 2048, qPrintable(u"%1 bytes kept per page"_s.arg(perPage)));
}

// Supplies main() with an application object for the widgets. The moc file has to be included
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestChatPage)
#include "tst_chat_page.moc"
