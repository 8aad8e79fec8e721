// The answer actions as a user reaches them on the conversation screen: through clicks and a
// screen reader's actions, against the development service, with screenshots.
#include "features/chat/chat_service.h"
#include "features/chat/media/chat_image_preview_page.h"
#include "features/chat/media/chat_media_tile.h"
#include "features/chat/media/chat_run_media.h"
#include "features/chat/media/chat_zoom_view.h"
#include "features/chat/page/chat_page.h"
#include "features/chat/page/chat_page_state.h"
#include "features/chat/room/room_controls_page.h"
#include "features/chat/room/room_controls_state.h"
#include "features/chat/share/conversation_share_card.h"
#include "features/chat/view/chat_conversation_view.h"
#include "features/chat/view/chat_message_image.h"
#include "features/chat/view/chat_message_list_model.h"
#include "features/chat/view/chat_page_keys.h"

#include "core/auth/auth_session_controller.h"
#include "core/media/media_file_cache.h"
#include "core/preferences.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "features/chat/chat_send_shortcut.h"
#include "platform/controls/composer_text_edit.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/button_drive.h"
#include "support/dev_service/chat.h"
#include "support/dev_service_fixtures.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Folder for the PNG files. shot() creates it with mkpath before saving, while the share card at
// the end of screenshots() is written with a plain QFile, which creates no folders, so a shot has
// to come first.
const QString kShots = u"/tmp/shots/chat"_s;

// The page against the development service's chat area, in a window with strings, theme,
// a report scope and a navigator.
struct Harness
{
    // Signs in, builds the services, then nests the widgets: window, theme, report scope,
    // navigator. A page pushed on the navigator therefore sits inside all the scopes. Without
    // arguments the harness is English and light, which the tests that compare English text rely
    // on.
    explicit Harness(const AppStrings &texts = AppStrings::english(),
                     VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        fixture.signIn();
        // The application's client downloads run media through the media cache.
        mediaClient = std::make_unique<ApiClient>(
            *fixture.controller, fixture.config, fixture.apiTransport, &mediaCache);
        chat = std::make_unique<ChatService>(*mediaClient);
        DevServiceFixtures all;
        QVERIFY2(all.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
                 qPrintable(all.error()));
        // Only the chat area of the loaded fixtures is registered with the service.
        registerChatDevService(fixture.service, all.area(u"chat"));
        reports = std::make_unique<ReportedContentController>(
            *fixture.controller, fixture.config.apiBaseUrl, *fixture.preferences);
        theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        scope = new ContentReportScope(nullptr, reports.get());
        theme->setChild(scope);
        navigator = new AppNavigator;
        scope->setChild(navigator);
        window.resize(900, 900);
    }

    // Opens a conversation; nullopt starts a new chat. Each call pushes another page without
    // popping the one before, so after a second call use the returned pointer, because a name
    // looked up in the whole window may match either page.
    ChatPage *show(std::optional<QString> sessionId)
    {
        ChatPageInputs inputs;
        inputs.session = fixture.controller.get();
        inputs.chatService = chat.get();
        inputs.sendShortcut = &sendShortcut;
        inputs.sessionId = std::move(sessionId);
        inputs.key = u"s:0"_s;
        // Answers at once with a fixed address instead of asking the service. The lambda captures
        // nothing, so the coroutine doesn't depend on how long the lambda lives.
        inputs.loadShareUrl = []() -> QCoro::Task<QString> {
            co_return u"https://kestrin.invalid/invite/DEMO-2026"_s;
        };
        auto *page = new ChatPage(std::move(inputs));
        navigator->push(AppRoute::page(page));
        window.show();
        return page;
    }

    // Searches all descendants of the window, so it also finds controls in sheets and dialogs
    // placed inside it. The result is null when nothing matches yet, and the waits below use this
    // to see a widget appear or go away.
    template <typename T> T *find(const QString &name) const { return window.findChild<T *>(name); }

    void shot(const QString &name, const QString &suffix)
    {
        QDir().mkpath(kShots);
        // Lets the event loop run so pending layout and painting settle before the grab. With
        // "run-media" and "en-light" the file is run-media-en-light.png.
        QTest::qWait(150);
        QVERIFY(window.grab().save(kShots + u'/' + name + u'-' + suffix + u".png"_s));
    }

    // Counts the recorded requests whose path is exactly equal; a path that only starts or ends
    // the same way doesn't count.
    int requestsTo(const QString &path) const
    {
        int count = 0;
        for (const RecordedRequest &request : fixture.service.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The window below goes first, while the services its pages use still exist, and the
    // client and cache outlast the chat service.
    SessionFixture fixture;
    QTemporaryDir cacheFolder;
    // Needs cacheFolder declared above it for its path. On destruction the cache goes before the
    // temporary folder is removed.
    MediaFileCache mediaCache{cacheFolder.filePath(u"media"_s)};
    std::unique_ptr<ApiClient> mediaClient;
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<ReportedContentController> reports;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    // Takes the pointer from preferences while being initialised, so it has to stay below that
    // member.
    ChatSendShortcut sendShortcut{preferences.get()};
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    ContentReportScope *scope = nullptr;
    AppNavigator *navigator = nullptr;
};

} // namespace

// Each test function runs once per row of its _data function and builds its own Harness, so no
// page or recorded request carries over between rows. What does outlive a row is the default
// locale and the image files written by screenshots().
class TestChatAnswerPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accessibilityActions_data();
    void accessibilityActions();
    void answersWithoutMedia_data();
    void answersWithoutMedia();
    void screenshots_data();
    void screenshots();
};

// One row per pairing of control and way of operating it. With two press ways, for example, the
// first loop makes 14 rows from its seven controls. The like button is added apart because it runs
// through ways() instead of pressWays().
void TestChatAnswerPage::accessibilityActions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays()) {
        for (const char *control :
             {"attach", "quick-image", "model-picker", "send", "quote", "report", "copy"})
            QTest::newRow(qPrintable(QString::fromLatin1(control) + u", "_s + way))
                << QString::fromLatin1(control) << way;
    }
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(u"like, "_s + way)) << u"like"_s << way;
}

void TestChatAnswerPage::accessibilityActions()
{
    QFETCH(QString, control);
    QFETCH(QString, way);
    Harness h;
    ChatPage *page = h.show(u"demo-classic-1"_s);
    // The stored conversation holds a question and its answer, so index 1 is the answer whose id
    // names the message buttons below.
    QTRY_COMPARE_WITH_TIMEOUT(page->state().messages().size(), 2, 10000);
    const QString answer = page->state().messages().at(1)->id;
    auto *list = h.find<ChatConversationView>(u"chat-page-messages"_s);
    // The message buttons are looked up inside the list's rows, so wait until rows are bound, then
    // give them a moment to be laid out.
    QTRY_VERIFY(list->boundRowCount() > 0);
    QTest::qWait(50);
    const QMap<QString, QString> names{
        {u"attach"_s, u"chat-page-attach"_s},
        {u"quick-image"_s, u"chat-page-quick-image"_s},
        {u"model-picker"_s, u"chat-page-model-picker"_s},
        {u"send"_s, u"chat-page-send"_s},
        {u"quote"_s, ChatPageKeys::quoteMessage(answer)},
        {u"report"_s, ChatPageKeys::reportMessage(answer)},
        {u"copy"_s, ChatPageKeys::copyMessage(answer)},
        {u"like"_s, ChatPageKeys::likeMessage(answer)},
    };
    // Sending needs text in the composer, so type first and wait for the send button to show
    // before it is looked up and driven.
    if (control == u"send") {
        QTest::keyClicks(h.find<ComposerTextEdit>(u"chat-page-composer"_s), u"Hello"_s);
        QTRY_VERIFY(h.find<QAbstractButton>(u"chat-page-send"_s)->isVisible());
    }
    auto *button = h.find<QAbstractButton>(names.value(control));
    QVERIFY2(button, qPrintable(names.value(control)));
    QTRY_VERIFY(button->isVisible() && button->isEnabled());
    // A false result means the button doesn't offer this way at all, which is a different failure
    // from a press without effect, checked below.
    QVERIFY2(ButtonDrive::drive(button, way), "the control offers the way");
    // Each control is judged by its own visible effect, awaited because it may come after the
    // press returns. For send, more than 2 messages proves that something was added to the stored
    // pair. The quote text is English because the harness uses its default strings here.
    if (control == u"attach")
        QTRY_VERIFY(h.find<QWidget>(u"chat-page-attachment-sheet"_s));
    else if (control == u"quick-image")
        QTRY_VERIFY(!page->state().composerText().isEmpty());
    else if (control == u"model-picker")
        QTRY_VERIFY(h.find<QWidget>(u"chat-page-model-sheet"_s));
    else if (control == u"send")
        QTRY_VERIFY_WITH_TIMEOUT(page->state().messages().size() > 2, 10000);
    else if (control == u"quote")
        QTRY_VERIFY(page->state().composerText().startsWith(u"Ask again using this context:"_s));
    else if (control == u"report")
        QTRY_VERIFY(h.find<QWidget>(u"content-report-dialog"_s));
    else if (control == u"copy")
        QTRY_VERIFY(
            button->parentWidget()->findChild<QWidget *>(u"chat-bubble-copied"_s)->isVisible());
    else if (control == u"like")
        QTRY_COMPARE_WITH_TIMEOUT(h.requestsTo(u"/api/assistant/chat/feedback"_s), 1, 10000);
}

// An empty session stands for a new chat. The second column is the exact number of requests
// expected on paths ending in /artifacts.
void TestChatAnswerPage::answersWithoutMedia_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<int>("mediaRequests");
    // A classic answer is no agent run: its media are never asked for.
    QTest::newRow("classic answer") << u"demo-classic-1"_s << 0;
    // A new chat is an agent room; its finished run has no deliverables.
    QTest::newRow("new agent chat") << QString() << 1;
}

// A sent answer ends without a media row or its retry button.
void TestChatAnswerPage::answersWithoutMedia()
{
    QFETCH(QString, session);
    QFETCH(int, mediaRequests);
    Harness h;
    ChatPage *page = h.show(session.isEmpty() ? std::nullopt : std::optional<QString>(session));
    // Wait for the history to finish loading before counting; otherwise stored messages arriving
    // late would be mistaken for the new question and answer.
    QTRY_VERIFY_WITH_TIMEOUT(page->state().configuration() && !page->state().isLoadingMessages(),
                             10000);
    const qsizetype before = page->state().messages().size();
    QTest::keyClicks(h.find<ComposerTextEdit>(u"chat-page-composer"_s), u"Plan the launch"_s);
    auto *send = h.find<QAbstractButton>(u"chat-page-send"_s);
    QTRY_VERIFY(send->isVisible() && send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    // Sending adds a question and an answer, so demo-classic-1 goes from 2 messages to 4. The size
    // check comes first, so constLast() is never called on an empty list, and the other two
    // conditions hold back until the answer is complete.
    QTRY_VERIFY_WITH_TIMEOUT(page->state().messages().size() == before + 2 &&
                                 !page->state().isSending() &&
                                 !page->state().messages().constLast()->isStreaming,
                             20000);
    // An absent request can't be waited for, so leave time for a late one to be recorded before
    // counting.
    QTest::qWait(300);
    int asked = 0;
    for (const RecordedRequest &request : h.fixture.service.requests())
        asked += request.path.endsWith(u"/artifacts") ? 1 : 0;
    QCOMPARE(asked, mediaRequests);
    QVERIFY(!page->findChild<QWidget *>(u"chat-run-media-retry"_s));
    QVERIFY(!page->state().inlineError());
}

void TestChatAnswerPage::screenshots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en-light") << false << false;
    QTest::newRow("en-dark") << false << true;
    QTest::newRow("zh-light") << true << false;
    QTest::newRow("zh-dark") << true << true;
}

void TestChatAnswerPage::screenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    // QLocale objects made by default take this value when constructed, so it is set before the
    // harness builds any widget. It applies to the whole process, and both branches set it so no
    // row inherits the previous one's locale.
    if (chinese)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    else
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Harness h(chinese ? AppStrings::chinese() : AppStrings::english(),
              dark ? VantleBrightness::Dark : VantleBrightness::Light);
    const QString suffix = (chinese ? u"zh"_s : u"en"_s) + (dark ? u"-dark"_s : u"-light"_s);

    // The demo room: its finished run's picture and clip turn ready.
    ChatPage *page = h.show(u"agentic:room-demo:thread-demo"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!page->state().messages().isEmpty(), 10000);
    auto *list = h.find<ChatConversationView>(u"chat-page-messages"_s);
    // Anchors the list at the first message, whose id exists because of the wait above, before
    // looking for the run's media.
    list->restoreAnchor({page->state().messages().constFirst()->id, 0, false});
    // First the tile for the image has to exist, then an image widget, so the shot isn't taken
    // before the picture has its place.
    QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget *>(u"chat-media-tile-del-image"_s), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QWidget *>(u"chat-media-image"_s), 20000);
    h.shot(u"run-media"_s, suffix);

    // Models and tasks.
    auto *tasks = h.find<QAbstractButton>(u"chat-page-models-and-tasks"_s);
    QTRY_VERIFY(tasks->isVisible());
    QVERIFY(ButtonDrive::drive(tasks, u"press action"_s));
    QTRY_VERIFY(h.find<RoomControlsPage>(u"room-controls-page"_s));
    auto *room = h.find<RoomControlsPage>(u"room-controls-page"_s);
    // The page exists before its data does; wait for the data so the shot shows the loaded
    // controls.
    QTRY_VERIFY_WITH_TIMEOUT(room->state().data().has_value(), 10000);
    h.shot(u"room-controls"_s, suffix);
    h.navigator->pop();
    // Wait until the popped page is really gone, as its removal may need the event loop.
    QTRY_VERIFY(!h.find<RoomControlsPage>(u"room-controls-page"_s));

    // An answer's image in the preview.
    ChatPage *rich = h.show(u"demo-rich"_s);
    // The full history of 8 messages also guarantees the indexes 0 and 1 read for the share card.
    QTRY_COMPARE_WITH_TIMEOUT(rich->state().messages().size(), 8, 10000);
    // A plain blue picture is drawn in memory, encoded as PNG and handed over as a data URI, so
    // the preview needs no download. A new QImage holds undefined pixels until it is filled.
    QImage picture(480, 320, QImage::Format_ARGB32);
    picture.fill(QColor(0x2e, 0x6f, 0xd8));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ChatImagePreviewPage::Inputs inputs;
    inputs.uri = u"data:image/png;base64,"_s + QString::fromLatin1(bytes.toBase64());
    inputs.visibilityKey = u"message:demo-rich:rich-a3"_s;
    auto *preview = new ChatImagePreviewPage(std::move(inputs));
    h.navigator->push(AppRoute::page(preview));
    QTRY_VERIFY(!preview->zoomView()->image().isNull());
    h.shot(u"image-preview"_s, suffix);
    QVERIFY(ButtonDrive::drive(preview->findChild<QToolButton *>(u"chat-image-preview-close"_s),
                               u"press action"_s));
    QTRY_VERIFY(!h.find<ChatImagePreviewPage>(u"chat-image-preview"_s));

    // The share card of the rich answer.
    ConversationShareData share;
    share.fileNameStem = u"Kestrin"_s;
    share.footerLabel = chinese ? u"与Kestrin的对话"_s : u"Chat with Kestrin"_s;
    share.question = rich->state().messages().at(0)->content;
    share.answer = rich->state().messages().at(1)->content;
    share.shareUrl = QUrl(u"https://kestrin.invalid/invite/DEMO-2026"_s);
    share.createdAt = rich->state().messages().at(1)->createdAt;
    share.strings = chinese ? &AppStrings::chinese() : &AppStrings::english();
    // Runs the coroutine to its end and returns the encoded card, which is never shown in the
    // window, so it is written to disk directly rather than through shot().
    const QByteArray png = awaitTask(ConversationShareCard::generatePng(share, nullptr));
    QFile file(kShots + u"/share-card-"_s + suffix + u".png"_s);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(png);
}

QTEST_MAIN(TestChatAnswerPage)
#include "tst_chat_answer_page.moc"
