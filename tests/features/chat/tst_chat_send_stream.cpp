/*
 * Drives the sending side of the chat service against a fake HTTP service and checks the requests
 * it makes as well as the events it yields. sendTurn runs one send to its end and collects the
 * outcome in a Streamed, which the tests hold against the requests the service recorded. A classic
 * turn is one post to kChatPath, preceded by a preparing post in a new chat; an agent turn goes
 * through a room, a posted turn and the event stream of a run. Other tests cover the model of a
 * room and image jobs, whose pauses run on the fixture's clock.
 */
#include "chat_service_fixture.h"

#include "features/chat/chat_operation_id.h"

#include "core/cancel_token.h"

#include "support/json_compare.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Preparing and streaming posts share this path, so the tests tell them apart by the keys in the
// body.
const char *kChatPath = "/api/assistant/chat";

Json j(const char *text)
{
    return Json::parse(text);
}

// The outcome of one send. Events that arrived before a failure are kept, so a test can see how
// far the send got. An error that the stream reports as an event stays among the events; the error
// field is only filled by a thrown exception.
struct Streamed
{
    QList<ChatStreamEvent> events;
    QString error;
    // Set only for an ApiRequestException; other failures leave it empty.
    std::optional<Json> errorBody;
};

// Takes the generator by value, so that it lives in the coroutine's frame for as long as events
// are awaited.
QCoro::Task<Streamed> consume(QCoro::AsyncGenerator<ChatStreamEvent> events)
{
    Streamed streamed;
    try {
        QCORO_FOREACH(const ChatStreamEvent &event, events)
        {
            streamed.events.append(event);
        }
    } catch (const ApiRequestException &failure) {
        // This handler stands before the broader one, so a failed request reaches the place that
        // also keeps its body.
        streamed.error = failure.message();
        streamed.errorBody = failure.body();
    } catch (const AppException &failure) {
        streamed.error = failure.message();
    }
    co_return streamed;
}

// The request is a copy, so the token can be added without changing the caller's. A token that is
// already there is kept, which cancelledTokenSendsNothing relies on.
Streamed sendTurn(ChatServiceFixture &fixture, ChatSendRequest request)
{
    if (!request.cancelToken)
        request.cancelToken = CancelToken::create();
    return awaitTask(consume(fixture.chat->sendMessageStream(std::move(request))), 20000);
}

QList<ChatStreamEventType> typesOf(const Streamed &streamed)
{
    QList<ChatStreamEventType> types;
    for (const ChatStreamEvent &event : streamed.events)
        types.append(event.type);
    return types;
}

// Gives the keys in the order in which the object holds them. The expected lists, such as
// session_id, content, prepare_only, are not alphabetical, so these checks also fix the order of
// the fields in the body.
QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (const auto &[key, value] : object.items())
        keys.append(QString::fromStdString(key));
    return keys;
}

// Two deltas, "Hel" and "lo", then a done event that repeats the whole text, so a test can tell
// the final message from the pieces.
FakeResponse classicStream()
{
    return FakeResponse::eventStream({
        FakeResponse::sseEvent("delta", R"({"content":"Hel"})"),
        FakeResponse::sseEvent("delta", R"({"content":"lo"})"),
        FakeResponse::sseEvent("done",
                               R"({"message":{"id":"m-1","role":"assistant","content":"Hello"}})"),
    });
}

// An agent room with the given roster and session model.
Json room(const char *roster, const char *sessionModel = "{}")
{
    // The space in the room id makes escaping visible: "r 1" has to go out as r%201 in the
    // address. The version 7 comes back as expectedRoomVersion when the model is changed.
    Json value = j(R"({"roomId":"r 1","activeThreadId":"t1","version":7})");
    value["roster"] = Json::parse(roster);
    value["sessionModel"] = Json::parse(sessionModel);
    return value;
}

// The user is listed first, so taking the first entry of the roster would give the wrong target.
const char *kOneAgent = R"([{"participantId":"p-user","kind":"user"},
                            {"participantId":"p-agent","kind":"agent"}])";

QByteArray runSnapshot(const char *status)
{
    Json data = j(R"({"runId":"run-1","eventCursor":2,"activity":"replying"})");
    data["status"] = status;
    return FakeResponse::sseEvent("snapshot", toJsonBytes(data));
}

// Wraps one event of a run the way the run stream sends it. The payload is parsed here, so it has
// to be valid JSON or the helper throws.
QByteArray runEvent(qint64 sequence, const char *type, const char *payload)
{
    Json data = Json::object();
    data["sequence"] = sequence;
    data["type"] = type;
    data["payload"] = Json::parse(payload);
    return FakeResponse::sseEvent("run_event", toJsonBytes(data));
}

// Sets up the whole way of an agent turn: reading a room, creating the default room, changing its
// model, posting the turn and following the run. New and existing chats get the same routes, so a
// test has to check the recorded requests to learn which way was taken.
void routeAgentRoom(FakeService &service,
                    const Json &roomValue,
                    const char *finalType = "completed")
{
    service.route("GET", "/api/chat/rooms/r 1", FakeResponse::json(roomValue));
    Json posted = Json::object();
    // Creating a room answers with the room inside a "room" field, while reading one answers with
    // the bare room.
    posted["room"] = roomValue;
    service.route("POST", "/api/chat/rooms/default", FakeResponse::json(posted));
    service.route("PUT", "/api/chat/rooms/r 1/session-model", FakeResponse::json(Json::object()));
    service.route("POST",
                  "/api/chat/rooms/r 1/threads/t1/turns",
                  FakeResponse::json(j(R"({"runs":[{"runId":"run-1","status":"queued",
                                          "createdAt":"2026-01-01T10:00:00Z"}]})")));
    // A run that does not complete carries a message in its last event.
    // agentFailedRunEndsWithAcceptedError expects that text to come out of the stream.
    const char *payload = std::string_view(finalType) == "completed"
                              ? "{}"
                              : R"({"safeError":{"message":"The agent failed"}})";
    service.route("GET",
                  "/api/chat/runs/run-1/events",
                  FakeResponse::eventStream({runSnapshot("running"),
                                             runEvent(1, "output_delta", R"({"delta":"Hi"})"),
                                             runEvent(2, finalType, payload)}));
}

// Describes a turn with fixed text and a fixed operation id, so that the posted body can be
// compared as a whole. Leaving out the model means that no model is asked for.
ChatSendRequest agentRequest(const QString &sessionId, std::optional<QString> model = {})
{
    ChatSendRequest request;
    request.agentic = true;
    request.content = u"Plan the launch"_s;
    request.sessionId = sessionId;
    request.model = std::move(model);
    request.clientOperationId = u"app-turn:request-1"_s;
    return request;
}

} // namespace

Q_DECLARE_METATYPE(ChatStreamEventType)

class TestChatSendStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void operationIdIsVersionFour();
    void newClassicChatPreparesFirst();
    void existingSessionOrRegenerateStreamsOnly_data();
    void existingSessionOrRegenerateStreamsOnly();
    void attachmentsTravelWithoutPrepareToken();
    void preparationWithoutThreadFails();
    void plainJsonAnswerIsOneDone();
    void eventTable_data();
    void eventTable();
    void agentNewChatPostsDefaultRoomAndTurn();
    void agentTarget_data();
    void agentTarget();
    void agentModelPut_data();
    void agentModelPut();
    void agentSealedRoomRefusesOtherModel();
    void agentFailedRunEndsWithAcceptedError();
    void agentRefusesAttachmentsAndRegenerate();
    void cancelledTokenSendsNothing();
    void selectSessionModel_data();
    void selectSessionModel();
    void selectSessionModelChecksAnswer();
    void imageJobPollsEveryTwoSeconds();
    void imageJobTimesOut();
    void imageJobFailures_data();
    void imageJobFailures();
};

void TestChatSendStream::operationIdIsVersionFour()
{
    // The third group must begin with 4, the version, and the fourth with 8, 9, a or b, the
    // variant. Only lower-case digits are accepted.
    static const QRegularExpression shape(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newChatOperationId();
        QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    // A repeated id would have been merged in the set, so a size of 200 means that they were all
    // different.
    QCOMPARE(seen.size(), 200);
}

void TestChatSendStream::newClassicChatPreparesFirst()
{
    ChatServiceFixture fixture;
    // This route answers only posts whose body has prepare_only. The post that follows lacks the
    // key and gets the plain route with the stream.
    FakeRouteMatch prepare;
    prepare.bodyKeys = {u"prepare_only"_s};
    fixture.service.route(
        "POST",
        kChatPath,
        prepare,
        FakeResponse::json(j(R"({"group_id":"g1","thread_id":"t1","prepare_token":"tok"})")));
    fixture.service.route("POST", kChatPath, classicStream());

    ChatSendRequest request;
    request.content = u"Hello?"_s;
    request.model = u"gpt-4o"_s;
    request.isNewSession = true;
    request.sessionId = u"native-1"_s;
    const Streamed streamed = sendTurn(fixture, request);
    QCOMPARE(streamed.error, QString());

    const QList<RecordedRequest> calls = fixture.service.requests("POST", kChatPath);
    QCOMPARE(calls.size(), 2);
    // The preparing post already names the model but leaves out execution_mode, which goes only
    // with the streaming post.
    QCOMPARE(keysOf(calls[0].json()),
             QStringList({u"session_id"_s, u"content"_s, u"prepare_only"_s, u"model"_s}));
    QCOMPARE_JSON(calls[0].json()["prepare_only"], Json(true));
    QCOMPARE(
        keysOf(calls[1].json()),
        QStringList(
            {u"session_id"_s, u"content"_s, u"model"_s, u"execution_mode"_s, u"prepare_token"_s}));
    // The token from the first answer has to come back in the second post, which is what links the
    // two.
    QCOMPARE_JSON(calls[1].json()["prepare_token"], Json("tok"));
    QCOMPARE_JSON(calls[1].json()["execution_mode"], Json("smart"));
    QVERIFY(!calls[0].header("x-client-request-id").isEmpty());
    // Both posts belong to one send and share its request id. The check above rules out that they
    // are equal just because both are empty.
    QCOMPARE(calls[0].header("x-client-request-id"), calls[1].header("x-client-request-id"));
    QCOMPARE(calls[1].header("accept"), QByteArray("text/event-stream"));
    QCOMPARE(
        typesOf(streamed),
        QList<ChatStreamEventType>(
            {ChatStreamEventType::delta, ChatStreamEventType::delta, ChatStreamEventType::done}));
    // The text comes from the message of the done event, not from joined deltas.
    QCOMPARE(streamed.events[2].response->message.content, u"Hello"_s);
}

void TestChatSendStream::existingSessionOrRegenerateStreamsOnly_data()
{
    QTest::addColumn<bool>("isNewSession");
    QTest::addColumn<bool>("regenerate");
    QTest::newRow("existing session") << false << false;
    QTest::newRow("regenerate in a new session") << true << true;
}

void TestChatSendStream::existingSessionOrRegenerateStreamsOnly()
{
    QFETCH(bool, isNewSession);
    QFETCH(bool, regenerate);
    ChatServiceFixture fixture;
    fixture.service.route("POST", kChatPath, classicStream());
    ChatSendRequest request;
    request.content = u"Hello"_s;
    request.sessionId = u"s-1"_s;
    request.isNewSession = isNewSession;
    // The second row sets this together with isNewSession: regenerating a message must win, so
    // that nothing is prepared.
    if (regenerate)
        request.regenerateMessageId = u"m-0"_s;
    const Streamed streamed = sendTurn(fixture, request);
    QCOMPARE(streamed.error, QString());
    const QList<RecordedRequest> calls = fixture.service.requests("POST", kChatPath);
    QCOMPARE(calls.size(), 1);
    QVERIFY(!calls[0].json().contains("prepare_only"));
    // A request without a model leaves the key out of the body altogether.
    QVERIFY(!calls[0].json().contains("model"));
    QCOMPARE_JSON(calls[0].json().contains("regenerate_message_id"), regenerate);
}

void TestChatSendStream::attachmentsTravelWithoutPrepareToken()
{
    ChatServiceFixture fixture;
    FakeRouteMatch prepare;
    prepare.bodyKeys = {u"prepare_only"_s};
    fixture.service.route(
        "POST",
        kChatPath,
        prepare,
        FakeResponse::json(j(R"({"group_id":"g1","thread_id":"t1","prepare_token":"tok"})")));
    fixture.service.route("POST", kChatPath, classicStream());
    ChatSendRequest request;
    request.content = u"Look"_s;
    request.isNewSession = true;
    request.sessionId = u"native-2"_s;
    request.attachments = {ChatRequestAttachment::fromBytes(
        "abc", u"attachment-1-0"_s, ChatRequestAttachmentKind::image, u"image/png"_s, u"a.png"_s)};
    // The returned events do not matter here; the test looks at the recorded posts only.
    sendTurn(fixture, request);
    const QList<RecordedRequest> calls = fixture.service.requests("POST", kChatPath);
    QCOMPARE(calls.size(), 2);
    const Json body = calls[1].json();
    // The preparing answer does offer a token, yet with attachments it must not appear in the
    // second post. In its place the body has the attachments and supports_rich_content.
    QCOMPARE(keysOf(body),
             QStringList({u"session_id"_s,
                          u"content"_s,
                          u"attachments"_s,
                          u"supports_rich_content"_s,
                          u"execution_mode"_s}));
    // The three bytes "abc" give size_bytes 3 and the base64 text YWJj inside the data address.
    QCOMPARE_JSON(
        body["attachments"],
        j(R"([{"id":"attachment-1-0","name":"a.png","mime_type":"image/png","size_bytes":3,
                    "kind":"image","data_url":"data:image/png;base64,YWJj"}])"));
}

void TestChatSendStream::preparationWithoutThreadFails()
{
    ChatServiceFixture fixture;
    // The answer lacks a thread id, so the preparation counts as failed although the request
    // itself succeeded.
    fixture.service.route("POST", kChatPath, FakeResponse::json(j(R"({"group_id":"g1"})")));
    ChatSendRequest request;
    request.content = u"Hello"_s;
    request.isNewSession = true;
    request.sessionId = u"native-3"_s;
    const Streamed streamed = sendTurn(fixture, request);
    QCOMPARE(streamed.error, u"assistant_prepare_failed"_s);
    // The one request is the preparing post; the streaming post must not follow a failed
    // preparation.
    QCOMPARE(fixture.service.requests("POST", kChatPath).size(), 1);
}

// A service may answer with plain JSON instead of an event stream. The stream then yields a single
// done event, so callers need no second way of reading an answer.
void TestChatSendStream::plainJsonAnswerIsOneDone()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "POST",
        kChatPath,
        FakeResponse::json(j(R"({"message":{"id":"m-9","role":"assistant","content":"Plain"}})")));
    ChatSendRequest request;
    request.content = u"Hello"_s;
    request.sessionId = u"s-1"_s;
    const Streamed streamed = sendTurn(fixture, request);
    QCOMPARE(typesOf(streamed), QList<ChatStreamEventType>({ChatStreamEventType::done}));
    QCOMPARE(streamed.events[0].response->message.id, u"m-9"_s);
    // The event also keeps the raw body next to the decoded response.
    QCOMPARE_JSON(streamed.events[0].data->value("message", Json())["content"], Json("Plain"));
}

void TestChatSendStream::eventTable_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<ChatStreamEventType>("type");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("error");

    using T = ChatStreamEventType;
    QTest::newRow("pending") << QByteArray("pending") << QByteArray("{}") << T::pending << QString()
                             << QString();
    QTest::newRow("heartbeat") << QByteArray("heartbeat") << QByteArray("{}") << T::heartbeat
                               << QString() << QString();
    QTest::newRow("run") << QByteArray("run") << QByteArray(R"({"runId":"r"})") << T::run
                         << QString() << QString();
    QTest::newRow("delta") << QByteArray("delta") << QByteArray(R"({"content":"x"})") << T::delta
                           << u"x"_s << QString();
    // Data that is no JSON is not an error for a delta: the text itself becomes the content.
    QTest::newRow("delta raw") << QByteArray("delta") << QByteArray("not json") << T::delta
                               << u"not json"_s << QString();
    QTest::newRow("progress") << QByteArray("progress") << QByteArray(R"({"content":"p"})")
                              << T::progress << u"p"_s << QString();
    QTest::newRow("reset") << QByteArray("reset") << QByteArray("{}") << T::reset << QString()
                           << QString();
    QTest::newRow("artifact_ready") << QByteArray("artifact_ready") << QByteArray("{}")
                                    << T::artifactReady << QString() << QString();
    // Two event names lead to the same type, so a caller handles artifacts and files alike.
    QTest::newRow("file_ready") << QByteArray("file_ready") << QByteArray("{}") << T::artifactReady
                                << QString() << QString();
    QTest::newRow("error text") << QByteArray("error") << QByteArray(R"({"error":"boom"})")
                                << T::error << QString() << u"boom"_s;
    // An error that is no text cannot be shown directly, so the whole data of the event is used as
    // the message.
    QTest::newRow("error number") << QByteArray("error") << QByteArray(R"({"error":5})") << T::error
                                  << QString() << uR"({"error":5})"_s;
    QTest::newRow("unnamed") << QByteArray() << QByteArray("{}") << T::unknown << QString()
                             << QString();
    // Names are compared with their case, so "Delta" is unknown and not a delta.
    QTest::newRow("case matters") << QByteArray("Delta") << QByteArray("{}") << T::unknown
                                  << QString() << QString();
}

void TestChatSendStream::eventTable()
{
    QFETCH(QByteArray, event);
    QFETCH(QByteArray, data);
    QFETCH(ChatStreamEventType, type);
    QFETCH(QString, content);
    QFETCH(QString, error);
    ChatServiceFixture fixture;
    fixture.service.route(
        "POST", kChatPath, FakeResponse::eventStream({FakeResponse::sseEvent(event, data)}));
    ChatSendRequest request;
    request.content = u"Hello"_s;
    request.sessionId = u"s-1"_s;
    const Streamed streamed = sendTurn(fixture, request);
    // Even the error rows end without an exception: an error event is handed on as an event, and
    // its text is found there.
    QCOMPARE(streamed.error, QString());
    // Exactly one event means that no done is made up when the stream ends without one.
    QCOMPARE(streamed.events.size(), 1);
    QCOMPARE(streamed.events[0].type, type);
    QCOMPARE(streamed.events[0].content.value_or(QString()), content);
    QCOMPARE(streamed.events[0].error.value_or(QString()), error);
    // The data is present in all rows, including the one whose text is no JSON and the one without
    // a name.
    QVERIFY(streamed.events[0].data.has_value());
}

void TestChatSendStream::agentNewChatPostsDefaultRoomAndTurn()
{
    ChatServiceFixture fixture;
    routeAgentRoom(fixture.service, room(kOneAgent));
    // The id native-5 is not of the agentic form, so the chat has no room yet and the default room
    // is created first.
    const Streamed streamed = sendTurn(fixture, agentRequest(u"native-5"_s, u"gpt-4o"_s));
    QCOMPARE(streamed.error, QString());

    const QList<RecordedRequest> rooms =
        fixture.service.requests("POST", "/api/chat/rooms/default");
    QCOMPARE(rooms.size(), 1);
    // The operation id is built from the local chat id, so sending again from the same chat would
    // give the same id.
    QCOMPARE_JSON(rooms[0].json(),
                  j(R"({"clientOperationId":"newchat-room:native-5","logicalModelId":"gpt-4o"})"));
    const QList<RecordedRequest> turns =
        fixture.service.requests("POST", "/api/chat/rooms/r 1/threads/t1/turns");
    QCOMPARE(turns.size(), 1);
    // The lookup above uses the plain path with its space; target holds the address as it went
    // over the wire.
    QCOMPARE(turns[0].target, QByteArray("/api/chat/rooms/r%201/threads/t1/turns"));
    // The turn names its target explicitly, by the id of the participant that is the agent, and
    // passes on the caller's operation id unchanged.
    QCOMPARE_JSON(turns[0].json(), j(R"({"content":"Plan the launch","targetMode":"explicit",
                   "targetParticipantIds":["p-agent"],"clientOperationId":"app-turn:request-1"})"));
    // An empty session model asks for no change.
    QCOMPARE(fixture.service.requests("PUT", "/api/chat/rooms/r 1/session-model").size(), 0);

    const QList<ChatStreamEventType> types = typesOf(streamed);
    QCOMPARE(types.first(), ChatStreamEventType::pending);
    // The first event already carries the new session id, put together as agentic, room id and
    // thread id. A caller can thus switch to the room before the run has produced anything.
    QCOMPARE_JSON(streamed.events[0].data->at("session_id"), Json("agentic:r 1:t1"));
    QCOMPARE(types.at(1), ChatStreamEventType::run);
    QCOMPARE_JSON(streamed.events[1].data->at("model_sealed"), Json(true));
    QCOMPARE_JSON(streamed.events[1].data->at("runId"), Json("run-1"));
    QCOMPARE(types.last(), ChatStreamEventType::done);
    // The output_delta of the run arrives as a progress event, and its text "Hi" is the content of
    // the final message.
    QCOMPARE(types.at(types.size() - 2), ChatStreamEventType::progress);
    const ChatStreamEvent &done = streamed.events.last();
    QCOMPARE(done.response->message.content, u"Hi"_s);
    QVERIFY(!done.response->message.isStreaming);
    // The data says that the turn was accepted and by which run, so the caller can tell this end
    // from a send that never reached a run.
    QCOMPARE_JSON(*done.data, j(R"({"accepted":true,"run_id":"run-1"})"));
}

void TestChatSendStream::agentTarget_data()
{
    QTest::addColumn<QByteArray>("roomExtras");
    QTest::addColumn<QByteArray>("roster");
    QTest::addColumn<QString>("target");

    // Two agents, neither marked, so a target is only found through the extra fields of the room.
    const QByteArray two = R"([{"participantId":"p-a","kind":"agent","agent":{"agentId":"a"}},
                               {"participantId":"p-b","kind":"agent","agent":{"agentId":"b"}}])";
    QTest::newRow("single agent") << QByteArray("{}") << QByteArray(kOneAgent) << u"p-agent"_s;
    QTest::newRow("last target") << QByteArray(R"({"lastTargetParticipantId":"p-b"})") << two
                                 << u"p-b"_s;
    // This rule names an agent, not a participant: agent id b has to be looked up in the roster to
    // arrive at p-b, while the row above gives the participant id directly.
    QTest::newRow("creator agent") << QByteArray(R"({"creatorAgentId":"b"})") << two << u"p-b"_s;
    QTest::newRow("default agent")
        << QByteArray("{}") << QByteArray(R"([{"participantId":"p-a","kind":"agent"},
                          {"participantId":"p-b","kind":"agent","isDefaultAgent":true}])")
        << u"p-b"_s;
    // With two agents and nothing to choose by, no guess is made; an empty target stands for a
    // refused send.
    QTest::newRow("two agents, no rule") << QByteArray("{}") << two << QString();
    QTest::newRow("no agent") << QByteArray("{}")
                              << QByteArray(R"([{"participantId":"p","kind":"user"}])")
                              << QString();
}

void TestChatSendStream::agentTarget()
{
    QFETCH(QByteArray, roomExtras);
    QFETCH(QByteArray, roster);
    QFETCH(QString, target);
    ChatServiceFixture fixture;
    Json value = room(roster.constData());
    const Json extras = Json::parse(roomExtras.toStdString());
    // Lays the row's extra fields over the basic room before the routes are set, since the routes
    // answer with the room as it is at that moment.
    for (const auto &[key, extra] : extras.items())
        value[key] = extra;
    routeAgentRoom(fixture.service, value);
    const Streamed streamed = sendTurn(fixture, agentRequest(u"agentic:r 1:t1"_s));
    const QList<RecordedRequest> turns =
        fixture.service.requests("POST", "/api/chat/rooms/r 1/threads/t1/turns");
    if (target.isEmpty()) {
        QCOMPARE(streamed.error, u"target_agent_missing"_s);
        // The missing target has to be noticed before the turn is posted, so the room is left
        // without a stray message.
        QCOMPARE(turns.size(), 0);
        return;
    }
    QCOMPARE(streamed.error, QString());
    QCOMPARE(turns.size(), 1);
    QCOMPARE_JSON(turns[0].json()["targetParticipantIds"], Json::array({target}));
    // An existing room is loaded, not created.
    QCOMPARE(fixture.service.requests("POST", "/api/chat/rooms/default").size(), 0);
    // The thread comes from the last part of the session id and is passed along when the room is
    // read.
    QCOMPARE(
        fixture.service.requests("GET", "/api/chat/rooms/r 1").constFirst().queryValue(u"threadId"),
        u"t1"_s);
}

void TestChatSendStream::agentModelPut_data()
{
    QTest::addColumn<QByteArray>("sessionModel");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("put");
    QTest::newRow("other model") << QByteArray(R"({"logicalModelId":"a","revision":4})") << u"b"_s
                                 << true;
    QTest::newRow("same model") << QByteArray(R"({"logicalModelId":"b","revision":4})") << u"b"_s
                                << false;
    QTest::newRow("no model asked")
        << QByteArray(R"({"logicalModelId":"a","revision":4})") << QString() << false;
    // A room that reports no model of its own gets no change, even though the request asks for
    // one.
    QTest::newRow("no session model") << QByteArray("{}") << u"b"_s << false;
}

void TestChatSendStream::agentModelPut()
{
    QFETCH(QByteArray, sessionModel);
    QFETCH(QString, model);
    QFETCH(bool, put);
    ChatServiceFixture fixture;
    routeAgentRoom(fixture.service, room(kOneAgent, sessionModel.constData()));
    const Streamed streamed =
        sendTurn(fixture,
                 agentRequest(u"agentic:r 1:t1"_s,
                              model.isEmpty() ? std::nullopt : std::optional<QString>(model)));
    QCOMPARE(streamed.error, QString());
    const QList<RecordedRequest> puts =
        fixture.service.requests("PUT", "/api/chat/rooms/r 1/session-model");
    QCOMPARE(puts.size(), put ? 1 : 0);
    if (put) {
        // The change states what it is based on: version 7 from the room and revision 4 from its
        // session model. These are the values the room was read with.
        QCOMPARE_JSON(puts[0].json(), j(R"({"logicalModelId":"b","expectedRoomVersion":7,
                       "expectedSelectionRevision":4})"));
        QCOMPARE(puts[0].target, QByteArray("/api/chat/rooms/r%201/session-model"));
    }
}

void TestChatSendStream::agentSealedRoomRefusesOtherModel()
{
    ChatServiceFixture fixture;
    // A sealed room keeps its model. Asking for b in a room sealed to a ends the send, with
    // neither a model change nor a turn.
    routeAgentRoom(fixture.service,
                   room(kOneAgent, R"({"logicalModelId":"a","revision":1,"sealed":true})"));
    const Streamed streamed = sendTurn(fixture, agentRequest(u"agentic:r 1:t1"_s, u"b"_s));
    QCOMPARE(streamed.error, u"agentic_chat_session_model_sealed"_s);
    QCOMPARE(fixture.service.requests("PUT", "/api/chat/rooms/r 1/session-model").size(), 0);
    QCOMPARE(fixture.service.requests("POST", "/api/chat/rooms/r 1/threads/t1/turns").size(), 0);
    // The pending event went out before the refusal.
    QCOMPARE(typesOf(streamed), QList<ChatStreamEventType>({ChatStreamEventType::pending}));
}

void TestChatSendStream::agentFailedRunEndsWithAcceptedError()
{
    ChatServiceFixture fixture;
    routeAgentRoom(fixture.service, room(kOneAgent), "failed");
    const Streamed streamed = sendTurn(fixture, agentRequest(u"agentic:r 1:t1"_s));
    // A run that fails after it was accepted does not throw. Its failure is the last event of the
    // stream, with the message from the run.
    QCOMPARE(streamed.error, QString());
    const ChatStreamEvent &last = streamed.events.last();
    QCOMPARE(last.type, ChatStreamEventType::error);
    QCOMPARE(last.error.value_or(QString()), u"The agent failed"_s);
    QCOMPARE_JSON(*last.data, j(R"({"accepted":true,"run_id":"run-1"})"));
}

void TestChatSendStream::agentRefusesAttachmentsAndRegenerate()
{
    ChatServiceFixture fixture;
    routeAgentRoom(fixture.service, room(kOneAgent));
    ChatSendRequest withAttachment = agentRequest(u"agentic:r 1:t1"_s);
    withAttachment.attachments = {ChatRequestAttachment::fromBytes(
        "x", u"a"_s, ChatRequestAttachmentKind::file, u"text/plain"_s, u"a.txt"_s)};
    QCOMPARE(sendTurn(fixture, withAttachment).error, u"agentic_chat_unsupported_request"_s);
    ChatSendRequest regenerate = agentRequest(u"agentic:r 1:t1"_s);
    // With the flag off, the agentic form of the session id is still enough for the rules of agent
    // chats to apply.
    regenerate.agentic = false;
    regenerate.regenerateMessageId = u"m"_s;
    QCOMPARE(sendTurn(fixture, regenerate).error, u"agentic_chat_unsupported_request"_s);
    // Both requests are refused before the room is even read.
    QCOMPARE(fixture.service.requestCount(), 0);
}

void TestChatSendStream::cancelledTokenSendsNothing()
{
    ChatServiceFixture fixture;
    routeAgentRoom(fixture.service, room(kOneAgent));
    fixture.service.route("POST", kChatPath, classicStream());
    // Agent and classic sends take different ways, so both are tried, each with the routes in
    // place that would let it succeed.
    for (const bool agentic : {true, false}) {
        ChatSendRequest request = agentRequest(u"native-6"_s);
        request.agentic = agentic;
        request.isNewSession = true;
        request.cancelToken = CancelToken::create();
        // Cancelled before the send begins, so the first request already has to look at the token.
        request.cancelToken->cancel();
        const Streamed streamed = sendTurn(fixture, request);
        QVERIFY(streamed.events.isEmpty());
    }
    QCOMPARE(fixture.service.requestCount(), 0);
}

void TestChatSendStream::selectSessionModel_data()
{
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<QByteArray>("sessionModel");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("post");
    QTest::addColumn<bool>("put");
    // A new chat needs both steps: the post creates the room, and since its answer still names
    // model a, the put then changes it to b.
    QTest::newRow("new chat") << u"native-7"_s << QByteArray(R"({"logicalModelId":"a"})")
                              << QString() << true << true;
    QTest::newRow("room, other model")
        << u"agentic:r 1:t1"_s << QByteArray(R"({"logicalModelId":"a","revision":2})") << QString()
        << false << true;
    // The room already has the wanted model, so the put is saved.
    QTest::newRow("room, same model")
        << u"agentic:r 1:t1"_s << QByteArray(R"({"logicalModelId":"b"})") << QString() << false
        << false;
    QTest::newRow("sealed") << u"agentic:r 1:t1"_s
                            << QByteArray(R"({"logicalModelId":"a","sealed":true})")
                            << u"agentic_chat_session_model_sealed"_s << false << false;
}

void TestChatSendStream::selectSessionModel()
{
    QFETCH(QString, sessionId);
    QFETCH(QByteArray, sessionModel);
    QFETCH(QString, error);
    QFETCH(bool, post);
    QFETCH(bool, put);
    ChatServiceFixture fixture;
    routeAgentRoom(fixture.service, room(kOneAgent, sessionModel.constData()));
    // Takes the place of the empty object that routeAgentRoom answers with, because the answer to
    // a model change is checked for its fields.
    fixture.service.route(
        "PUT",
        "/api/chat/rooms/r 1/session-model",
        FakeResponse::json(j(R"({"roomId":"r 1","logicalModelId":"b","roomVersion":8,
                                 "revision":3,"sealed":false})")));
    QString result;
    QString failure;
    try {
        // Returns the session id to go on with. For a new chat that is the id of the room just
        // created, no longer native-7.
        result = awaitTask(fixture.chat->selectSessionModel(sessionId, u"b"_s));
    } catch (const ApiRequestException &e) {
        failure = e.message();
    }
    QCOMPARE(failure, error);
    if (error.isEmpty())
        QCOMPARE(result, u"agentic:r 1:t1"_s);
    const QList<RecordedRequest> posts =
        fixture.service.requests("POST", "/api/chat/rooms/default");
    QCOMPARE(posts.size(), post ? 1 : 0);
    // The operation id has the same form as that of the first send in a new chat, so choosing a
    // model and sending a message name the room's creation alike.
    if (post)
        QCOMPARE_JSON(posts[0].json(),
                      j(R"({"clientOperationId":"newchat-room:native-7","logicalModelId":"b"})"));
    QCOMPARE(fixture.service.requests("PUT", "/api/chat/rooms/r 1/session-model").size(),
             put ? 1 : 0);
}

void TestChatSendStream::selectSessionModelChecksAnswer()
{
    ChatServiceFixture fixture;
    routeAgentRoom(fixture.service, room(kOneAgent, R"({"logicalModelId":"a","revision":2})"));
    // Compared with the accepted answer in selectSessionModel, the room version is the text "8"
    // instead of a number. Numbers in texts are not converted, so the whole answer is refused.
    fixture.service.route(
        "PUT",
        "/api/chat/rooms/r 1/session-model",
        FakeResponse::json(j(R"({"roomId":"r 1","logicalModelId":"b","roomVersion":"8",
                                 "revision":3,"sealed":false})")));
    QCOMPARE(apiFailureOf(fixture.chat->selectSessionModel(u"agentic:r 1:t1"_s, u"b"_s)).message(),
             u"agentic_chat_projection_failed"_s);
}

void TestChatSendStream::imageJobPollsEveryTwoSeconds()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "POST", "/api/media/generations", FakeResponse::json(j(R"({"id":"job 1"})")));
    // Two unfinished states, then a result with three entries. The first holds base64 data, the
    // last an address, both with blanks around them, and the middle one has neither.
    fixture.service.routeSequence(
        "GET",
        "/api/media/generations/job 1",
        {FakeResponse::json(j(R"({"status":"queued"})")),
         FakeResponse::json(j(R"({"status":"running"})")),
         FakeResponse::json(j(R"({"status":"succeeded","data":[{"b64_json":" QUJD "},{"nothing":1},
                                                  {"url":" https://x/y.png "}]})"))});
    const ChatImageGenerationResult result =
        awaitTask(fixture.chat->generateImage(u"flux"_s, u"a cat"_s));
    QCOMPARE(result.jobId, u"job 1"_s);
    // The blanks are trimmed, the base64 data becomes a data address of type image/png, and the
    // entry without an image is skipped. The order of the others is kept.
    QCOMPARE(result.imageUrls,
             QList<QString>({u"data:image/png;base64,QUJD"_s, u"https://x/y.png"_s}));
    // Three pauses for three polls: the pause comes before each poll, the first included.
    QCOMPARE(fixture.waits, QList<std::chrono::milliseconds>({2000ms, 2000ms, 2000ms}));
    QCOMPARE_JSON(fixture.service.requests("POST", "/api/media/generations").constFirst().json(),
                  j(R"({"model":"flux","prompt":"a cat"})"));
    // The space in the job id has to be escaped, as with the room id above.
    QCOMPARE(fixture.service.requests("GET", "/api/media/generations/job 1").constFirst().target,
             QByteArray("/api/media/generations/job%201"));
    // A blank line between the images puts each in a paragraph of its own.
    QCOMPARE(
        ChatImageGenerationResult::markdown(result.imageUrls),
        u"![Generated image](data:image/png;base64,QUJD)\n\n![Generated image](https://x/y.png)"_s);
}

void TestChatSendStream::imageJobTimesOut()
{
    ChatServiceFixture fixture;
    fixture.service.route("POST", "/api/media/generations", FakeResponse::json(j(R"({"id":"j"})")));
    fixture.service.route(
        "GET", "/api/media/generations/j", FakeResponse::json(j(R"({"status":"queued"})")));
    // After 90 polls the clock stands at 180 s, which still lets one more pause begin; at 182 s
    // the next one is refused and the job is given up.
    QCOMPARE(apiFailureOf(fixture.chat->generateImage(u"flux"_s, u"a cat"_s)).message(),
             u"Image generation timed out"_s);
    // Polls at 2 s, 4 s ... 182 s: the limit is tested before each wait.
    QCOMPARE(fixture.service.requests("GET", "/api/media/generations/j").size(), 91);
}

void TestChatSendStream::imageJobFailures_data()
{
    QTest::addColumn<QByteArray>("created");
    QTest::addColumn<QByteArray>("polled");
    QTest::addColumn<QString>("message");
    // Without a usable id there is nothing to poll, so the failure comes from the first answer and
    // the polled column plays no part.
    QTest::newRow("no id") << QByteArray(R"({"id":""})") << QByteArray("{}")
                           << u"Image generation failed"_s;
    // The service's own error text is passed on in place of the general message.
    QTest::newRow("failed with error")
        << QByteArray(R"({"id":"j"})") << QByteArray(R"({"status":"failed","error":"nsfw"})")
        << u"nsfw"_s;
    // This state ends the job at once as a failure, unlike queued and running, which are polled
    // again. As there is no error text, the general message is used.
    QTest::newRow("reconciling") << QByteArray(R"({"id":"j"})")
                                 << QByteArray(R"({"status":"reconciling"})")
                                 << u"Image generation failed"_s;
    // A job can succeed and still be of no use: with no image among its data it is a failure with
    // a message of its own.
    QTest::newRow("no image") << QByteArray(R"({"id":"j"})")
                              << QByteArray(R"({"status":"succeeded","data":[{}]})")
                              << u"No image returned"_s;
}

void TestChatSendStream::imageJobFailures()
{
    QFETCH(QByteArray, created);
    QFETCH(QByteArray, polled);
    QFETCH(QString, message);
    ChatServiceFixture fixture;
    fixture.service.route(
        "POST", "/api/media/generations", FakeResponse::json(Json::parse(created.toStdString())));
    fixture.service.route(
        "GET", "/api/media/generations/j", FakeResponse::json(Json::parse(polled.toStdString())));
    const ApiRequestException failure =
        apiFailureOf(fixture.chat->generateImage(u"flux"_s, u"a cat"_s));
    QCOMPARE(failure.message(), message);
    // The failure keeps a body in each row, so a caller can look at more than the message.
    QVERIFY(failure.body().has_value());
}

// No widgets are used here, so the test runs on a core application and needs no display.
QTEST_GUILESS_MAIN(TestChatSendStream)
#include "tst_chat_send_stream.moc"
