/*
 * Runs the chat service against the development service's fixture data and checks what a caller
 * gets: lists and history, replayed and live runs, sending, a billing refusal, a model change and
 * an image job. Before each test init() builds a new ChatServiceFixture and loads the fixtures
 * into its service, which also records requests, so tests can check the calls made as well as the
 * results. awaitTask() turns a coroutine into a plain value, and streams are first drained by a
 * small coroutine. Expected ids and texts come from the fixtures, so a change there must be
 * matched here.
 */
#include "chat_service_fixture.h"

#include "core/cancel_token.h"

#include "support/dev_service_fixtures.h"
#include "support/json_compare.h"
#include "support/test_paths.h"

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

// The development service's chat fixtures, read by the chat service as the app would.
class TestChatDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void catalogueAndHistory();
    void agentRoomConfiguration();
    void historyReplayResumesACutStream();
    void liveRunStreamsToTheEnd();
    void teamRoomControls();
    void classicSendStreamsAnAnswer();
    void billingModelIsRefused();
    void newAgentChatRunsToTheEnd();
    void sessionModelChanges();
    void imageJobDeliversAPicture();

private:
    // Made anew in init() for each test. The exact request counts below rely on this, since calls
    // recorded by an earlier test would add to them.
    std::unique_ptr<ChatServiceFixture> m_fixture;
};

void TestChatDevService::init()
{
    m_fixture = std::make_unique<ChatServiceFixture>();
    DevServiceFixtures fixtures;
    // A failed check in init() makes QtTest skip the test function, so no test runs on half-loaded
    // data.
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

void TestChatDevService::catalogueAndHistory()
{
    const QList<ChatModelInfo> models = awaitTask(m_fixture->chat->loadModels());
    QCOMPARE(models.size(), 5);
    QCOMPARE(models.front().displayName, u"Auto (Free)"_s);
    QVERIFY(models[1].supportsImageInput);

    const QList<AssistantSessionSummary> sessions = awaitTask(m_fixture->chat->loadSessions());
    QStringList ids;
    for (const AssistantSessionSummary &session : sessions)
        ids.append(session.id);
    // The order is part of the check, with the two rooms first. A room's session id joins a fixed
    // prefix, the room id and the thread id with colons; the session-model request further down
    // uses the room part alone.
    QCOMPARE(ids,
             (QStringList{u"agentic:room-demo:thread-demo"_s,
                          u"agentic:room-team:thread-team"_s,
                          u"demo-classic-1"_s,
                          u"demo-classic-2"_s,
                          u"demo-rich"_s,
                          u"demo-long"_s}));
    QCOMPARE(sessions[2].title, u"Welcome to Kestrin"_s);

    const QList<ChatMessage> classic =
        awaitTask(m_fixture->chat->loadMessages(u"demo-classic-1"_s));
    QCOMPARE(classic.size(), 2);
    QCOMPARE(classic[1].role, ChatMessageRole::assistant);
}

void TestChatDevService::agentRoomConfiguration()
{
    const ChatConfiguration configuration =
        awaitTask(m_fixture->chat->loadConfiguration(u"agentic:room-demo:thread-demo"_s));
    QVERIFY(configuration.agentic && !configuration.team);
    QCOMPARE(configuration.logicalModelId, std::optional<QString>(u"kestrin-auto-free"_s));
    QCOMPARE(configuration.models.size(), 3);
    // Both rooms share the "agentic" prefix, so the team flag has to come from the loaded
    // configuration and not from the form of the id.
    QVERIFY(awaitTask(m_fixture->chat->loadConfiguration(u"agentic:room-team:thread-team"_s)).team);
}

void TestChatDevService::historyReplayResumesACutStream()
{
    // Loading this history also reads the event stream of run-demo-1 and goes back for the rest
    // after the cut, all within the one awaited call.
    const QList<ChatMessage> messages =
        awaitTask(m_fixture->chat->loadMessages(u"agentic:room-demo:thread-demo"_s), 30000);
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id);
    QCOMPARE(
        ids,
        (QStringList{
            u"room-note"_s, u"turn-msg-1"_s, u"run-demo-1"_s, u"turn-msg-2"_s, u"run-demo-2"_s}));
    // Indexes follow the id list above: 2 is run-demo-1, which has finished, and 4 is run-demo-2,
    // which is still running.
    const ChatMessage &finished = messages[2];
    QVERIFY(!finished.isStreaming);
    QVERIFY(finished.content.startsWith(u"Here is a short plan"));
    QVERIFY(finished.content.endsWith(u"```"));
    // The first stream of the finished run was cut; the watch went on after its last event.
    const QList<RecordedRequest> requests =
        m_fixture->service.requests("GET", "/api/chat/runs/run-demo-1/events");
    QCOMPARE(requests.size(), 2);
    // The second request must name the place to go on from; starting again from 0 would replay
    // events already read. toInt() also gives 0 for a missing value, so this proves that the
    // parameter was sent.
    QVERIFY(requests[1].queryValue(u"after").toInt() > 0);
    // The running run is replayed as far as its snapshot goes.
    QVERIFY(messages[4].isStreaming);
}

void TestChatDevService::liveRunStreamsToTheEnd()
{
    QCoro::AsyncGenerator<ChatWatchItem> items = m_fixture->chat->watchMessages(
        u"agentic:room-demo:thread-demo"_s, CancelToken::create(), {});
    // The generator is taken by value, so the coroutine's frame owns it while it runs. The lambda
    // captures nothing, so the frame holds no reference back into it.
    const auto last = [](QCoro::AsyncGenerator<ChatWatchItem> items) -> QCoro::Task<ChatMessage> {
        ChatMessage message;
        QCORO_FOREACH(const ChatWatchItem &item, items)
        {
            // A watch reports failure as an item instead of throwing. Rethrowing passes it on
            // through the task, and the message is read only once the error is ruled out.
            if (item.error)
                std::rethrow_exception(item.error);
            // Each item holds the message as it stands so far, so the newest replaces the one
            // before and nothing is joined together.
            message = *item.message;
        }
        co_return message;
    };
    const ChatMessage message = awaitTask(last(std::move(items)), 30000);
    QCOMPARE(message.id, u"run-demo-2"_s);
    QVERIFY(!message.isStreaming);
    QCOMPARE(
        message.content,
        u"Streaming this answer word by word, so that the page can follow a live run and resume it."_s);
}

void TestChatDevService::teamRoomControls()
{
    const Json controls =
        awaitTask(m_fixture->chat->loadRoomControls(u"agentic:room-team:thread-team"_s));
    QCOMPARE(controls["roster"].size(), size_t(4));
    QCOMPARE(controls["turns"].size(), size_t(1));
}

namespace {

// What a stream gave until it ended. Events that came before an error are kept, and failure is
// null when the stream ended without one.
struct Streamed
{
    QList<ChatStreamEvent> events;
    std::exception_ptr failure;
};

// Takes the generator by value so that the coroutine owns it while it runs. A thrown error ends
// the loop and is stored instead of passed on, so a test can look at both the events and the
// failure.
QCoro::Task<Streamed> consume(QCoro::AsyncGenerator<ChatStreamEvent> events)
{
    Streamed streamed;
    try {
        QCORO_FOREACH(const ChatStreamEvent &event, events)
        {
            streamed.events.append(event);
        }
    } catch (...) {
        streamed.failure = std::current_exception();
    }
    co_return streamed;
}

// Takes the request by value, because it puts a new cancel token into its own copy and leaves the
// caller's as it was.
Streamed send(ChatServiceFixture &fixture, ChatSendRequest request)
{
    request.cancelToken = CancelToken::create();
    return awaitTask(consume(fixture.chat->sendMessageStream(std::move(request))), 30000);
}

} // namespace

void TestChatDevService::classicSendStreamsAnAnswer()
{
    ChatSendRequest request;
    request.content = u"Plan the launch"_s;
    request.sessionId = u"native-1"_s;
    request.isNewSession = true;
    request.model = u"gpt-4o"_s;
    const Streamed streamed = send(*m_fixture, request);
    QVERIFY(!streamed.failure);
    // More than ten events show that the answer came in pieces, not as one delta followed by done.
    QVERIFY(streamed.events.size() > 10);
    QCOMPARE(streamed.events.first().type, ChatStreamEventType::delta);
    QCOMPARE(streamed.events.last().type, ChatStreamEventType::done);
    // The done event carries the complete message, so the deltas need not be joined to check the
    // text.
    QVERIFY(streamed.events.last().response->message.content.startsWith(u"Here is a short plan"_s));
    const QList<RecordedRequest> posts = m_fixture->service.requests("POST", "/api/assistant/chat");
    // One send makes two posts to the same path, and the second must carry the prepare token.
    QCOMPARE(posts.size(), 2);
    QCOMPARE_JSON(posts[1].json()["prepare_token"], Json("prepare-demo"));
}

void TestChatDevService::billingModelIsRefused()
{
    ChatSendRequest request;
    request.content = u"Hello"_s;
    request.sessionId = u"demo-classic-1"_s;
    request.model = u"deepseek-chat"_s;
    const Streamed streamed = send(*m_fixture, request);
    // Has to come first: rethrow_exception() needs a pointer that is not null, and QVERIFY leaves
    // the test if there is none.
    QVERIFY(streamed.failure);
    // The exception's type is the check. A billing exception is caught and passes; anything else
    // fails the test.
    try {
        std::rethrow_exception(streamed.failure);
    } catch (const ApiBillingRequiredException &) {
    } catch (...) {
        QFAIL("not a billing failure");
    }
}

void TestChatDevService::newAgentChatRunsToTheEnd()
{
    ChatSendRequest request;
    request.agentic = true;
    request.content = u"Plan the launch"_s;
    request.sessionId = u"native-2"_s;
    request.model = u"gpt-4o"_s;
    const Streamed streamed = send(*m_fixture, request);
    QVERIFY(!streamed.failure);
    // An agent chat opens with a pending event, which already names the session the service gave
    // it. That id differs from the "native-2" in the request, so a caller that goes on with the
    // chat needs this one.
    QCOMPARE(streamed.events.first().type, ChatStreamEventType::pending);
    QCOMPARE_JSON(streamed.events.first().data->at("session_id"),
                  Json("agentic:room-new:thread-new"));
    QCOMPARE(streamed.events.last().type, ChatStreamEventType::done);
    // Checking both the start and the end of the text shows that the run was followed through, not
    // cut short.
    QVERIFY(
        streamed.events.last().response->message.content.startsWith(u"I have read the brief."_s));
    QVERIFY(streamed.events.last().response->message.content.endsWith(u"draft all three next."_s));
}

void TestChatDevService::sessionModelChanges()
{
    const QString session = awaitTask(m_fixture->chat->selectSessionModel(
        u"agentic:room-demo:thread-demo"_s, u"claude-sonnet-4-5"_s));
    // The call returns a session id, which here is the same one that was passed in.
    QCOMPARE(session, u"agentic:room-demo:thread-demo"_s);
    QCOMPARE(m_fixture->service.requests("PUT", "/api/chat/rooms/room-demo/session-model").size(),
             1);
}

void TestChatDevService::imageJobDeliversAPicture()
{
    const ChatImageGenerationResult result =
        awaitTask(m_fixture->chat->generateImage(u"gemini-2.5-flash-image"_s, u"a dusk sky"_s));
    QCOMPARE(result.jobId, u"image-job-demo"_s);
    // The job is read twice, so generateImage() keeps asking and returns once there is a picture
    // to give.
    QCOMPARE(m_fixture->service.requests("GET", "/api/media/generations/image-job-demo").size(), 2);
    QCOMPARE(result.imageUrls.size(), 1);
    const QString prefix = u"data:image/png;base64,"_s;
    QVERIFY(result.imageUrls[0].startsWith(prefix));
    // Only the part after the data URL's head is Base64. An image that cannot be decoded is null
    // and has size 0 × 0, so the size check below also proves that the PNG could be read.
    const QImage picture = QImage::fromData(
        QByteArray::fromBase64(result.imageUrls[0].mid(prefix.size()).toLatin1()), "PNG");
    QCOMPARE(picture.size(), QSize(512, 384));
}

QTEST_MAIN(TestChatDevService)
#include "tst_chat_dev_service.moc"
