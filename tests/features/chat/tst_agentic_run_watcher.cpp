/*
 * Tests how the chat service turns a run's server-sent events into a sequence of messages, and
 * when it reconnects, ends or fails. The watcher cases script the events route with frames from
 * the helpers below, drain the generator through watchRun, and check the messages, the error and
 * the after value of each connection. A stream opens with a snapshot that names the run and a
 * cursor; numbered events then apply in order, and a new connection asks for what follows the last
 * one applied. The pauses between connections end at once on the fixture's clock. The later cases
 * cover resuming a thread's runs, replaying its history and limiting how many streams are open.
 */
#include "chat_service_fixture.h"

#include "features/chat/chat_type_error.h"
#include "features/chat/stream_slots.h"

#include "core/cancel_token.h"

#include "support/json_compare.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const char *kEventsPath = "/api/chat/runs/run-1/events";

Json j(const char *text)
{
    return Json::parse(text);
}

// The run as the service lists it, apart from its stream. Its creation time, participant and
// viewer feedback reach each message through the watcher, which repeatsAreDropped checks field by
// field. The id has to match the one in kEventsPath and in the default snapshot.
Json runObject(const char *status = "running")
{
    Json run = j(R"({"runId":"run-1","createdAt":"2026-01-01T10:00:00Z","participantId":"p-agent",
                     "viewerFeedback":{"reported":true,"rating":"up"}})");
    run["status"] = status;
    return run;
}

// The opening frame of a stream. The cursor tells the watcher how far the run had got: a watch
// that isn't live ends there, and a finished run's message stays in the streaming state until it
// is reached.
QByteArray snapshot(qint64 cursor, const char *status = "running", const char *runId = "run-1")
{
    Json data = Json::object();
    data["runId"] = runId;
    data["eventCursor"] = cursor;
    data["status"] = status;
    data["activity"] = "thinking";
    return FakeResponse::sseEvent("snapshot", toJsonBytes(data));
}

// One numbered event. Sequences start at 1 and must follow one another; the watcher drops a repeat
// and reconnects on a gap.
QByteArray runEvent(qint64 sequence, const char *type, const char *payload = "{}")
{
    Json data = Json::object();
    data["sequence"] = sequence;
    data["type"] = type;
    data["payload"] = Json::parse(payload);
    return FakeResponse::sseEvent("run_event", toJsonBytes(data));
}

QByteArray delta(qint64 sequence, const char *text)
{
    Json payload = Json::object();
    payload["delta"] = text;
    // Building the payload as JSON escapes the text. The pointer from c_str() stays valid because
    // the temporary string lives until the call has returned.
    return runEvent(sequence, "output_delta", payload.dump().c_str());
}

// What one watch produced. Messages received before a failure are kept beside it, and a null error
// means that the stream ended normally.
struct Watched
{
    QList<ChatMessage> messages;
    std::exception_ptr error;

    QString errorMessage() const
    {
        // Rethrowing is the only way to look inside an exception_ptr. An error that is not an
        // AppException passes on to the caller, and a null one gives an empty text.
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const AppException &failure) {
            return failure.message();
        }
        return {};
    }
};

using OnMessage = std::function<void(const ChatMessage &)>;

// Drains the generator into a Watched. It takes the generator by value so that the coroutine owns
// it across its suspensions. The callback runs after a message is stored and before the next one
// is requested, so a cancel made there takes effect before the generator resumes.
QCoro::Task<Watched> consume(QCoro::AsyncGenerator<ChatMessage> messages, OnMessage onMessage)
{
    Watched watched;
    try {
        QCORO_FOREACH(const ChatMessage &message, messages)
        {
            watched.messages.append(message);
            if (onMessage)
                onMessage(message);
        }
    } catch (...) {
        // Stored and not passed on, so that a test can look at the messages that came before the
        // failure.
        watched.error = std::current_exception();
    }
    co_return watched;
}

// Runs a watch to its end and returns everything it produced. By default it is live, without a
// cancel token or callback, on a run still marked as running.
Watched watchRun(ChatServiceFixture &fixture,
                 bool live = true,
                 std::shared_ptr<CancelToken> token = {},
                 OnMessage onMessage = {},
                 Json run = runObject())
{
    QCoro::AsyncGenerator<ChatMessage> messages =
        fixture.chat->watchAgenticRun(std::move(run), u"r1"_s, std::move(token), live);
    return awaitTask(consume(std::move(messages), std::move(onMessage)), 20000);
}

// One entry for each connection in the order they were made, so the size of the list is also the
// number of connections.
QStringList afterValues(const FakeService &service)
{
    QStringList values;
    for (const RecordedRequest &request : service.requests("GET", kEventsPath))
        values.append(request.queryValue(u"after"));
    return values;
}

// The message must have metadata, since it is read without a check.
QString statusOf(const ChatMessage &message)
{
    return JsonRead::string(*message.metadata, "status");
}

} // namespace

// Lets a FakeResponse be a column in a Qt Test data table, as endsAtOnce_data needs. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(FakeResponse)

class TestAgenticRunWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void repeatsAreDropped();
    void gapReconnectsAfterTheLastApplied();
    void threeClosesWithoutProgressInterrupt();
    void anAppliedEventRestartsTheCount();
    void droppedConnectionResumes();
    void snapshotsAloneDoNotResetTheCount();
    void errorFramesReconnect();
    void endsAtOnce_data();
    void endsAtOnce();
    void terminalStates_data();
    void terminalStates();
    void terminalStatusSticks();
    void outputReset();
    void notLiveEndsWhenCaughtUp();
    void liveReadsOnUntilTerminal();
    void cancelMidStream();
    void cancelWhileWaiting();
    void nothingHappensBeforeIteration();
    void watchMessagesResumesRunsInOrder();
    void historyReplaysFinishedRuns();
    void historyFailsWhenARunFails();
    void slotsLimitHolders();
};

// An event whose sequence was already applied changes nothing and yields no message. Five frames
// therefore give four messages: the snapshot, a, ab and the completion.
void TestAgenticRunWatcher::repeatsAreDropped()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET",
        kEventsPath,
        FakeResponse::eventStream(
            {snapshot(3), delta(1, "a"), delta(2, "b"), delta(2, "b"), runEvent(3, "completed")}));
    const Watched watched = watchRun(fixture);
    QVERIFY(!watched.error);
    QCOMPARE(watched.messages.size(), 4);
    // Applying the repeated event again would have made this abb.
    QCOMPARE(watched.messages[2].content, u"ab"_s);
    const ChatMessage &last = watched.messages.last();
    QCOMPARE(last.content, u"ab"_s);
    QVERIFY(!last.isStreaming);
    QVERIFY(!last.error);
    QCOMPARE(last.id, u"run-1"_s);
    QCOMPARE(last.createdAt, QDateTime(QDate(2026, 1, 1), QTime(10, 0), QTimeZone::utc()));
    // The metadata joins both sources: ids, participant and feedback come from the run object,
    // status and activity from the stream. The activity has moved on from the snapshot's thinking.
    QCOMPARE_JSON(*last.metadata, j(R"({"agentic_run_id":"run-1","agentic_room_id":"r1",
        "sender_participant_id":"p-agent","status":"completed","activity":"streaming",
        "viewer_reported":true,"viewer_rating":"up"})"));
    QVERIFY(watched.messages[0].isStreaming);
    // A single connection, reading from the beginning.
    QCOMPARE(afterValues(fixture.service), QStringList{u"0"_s});
}

// Event 4 arrives when 2 was the last applied, so 3 is missing. The watcher must not apply 4; it
// waits, asks again after 2, and gets 3 and 4 in order. Skipping ahead would have given abd.
void TestAgenticRunWatcher::gapReconnectsAfterTheLastApplied()
{
    ChatServiceFixture fixture;
    fixture.service.routeSequence(
        "GET",
        kEventsPath,
        {FakeResponse::eventStream({snapshot(4), delta(1, "a"), delta(2, "b"), delta(4, "d")}),
         FakeResponse::eventStream(
             {snapshot(4), delta(3, "c"), delta(4, "d"), runEvent(5, "completed")})});
    const Watched watched = watchRun(fixture);
    QVERIFY(!watched.error);
    QCOMPARE(afterValues(fixture.service), (QStringList{u"0"_s, u"2"_s}));
    // One gap costs one pause, recorded by the fixture's clock hook.
    QCOMPARE(fixture.waits, QList<std::chrono::milliseconds>{750ms});
    QCOMPARE(watched.messages.last().content, u"abcd"_s);
    QVERIFY(!watched.messages.last().isStreaming);
}

// Each connection closes after its snapshot without an event. The third such close gives up, so
// there are three requests with only two pauses between them.
void TestAgenticRunWatcher::threeClosesWithoutProgressInterrupt()
{
    ChatServiceFixture fixture;
    fixture.service.route("GET", kEventsPath, FakeResponse::eventStream({snapshot(2)}));
    const Watched watched = watchRun(fixture);
    try {
        std::rethrow_exception(watched.error);
    } catch (const ApiRequestException &error) {
        QCOMPARE(error.message(), u"agentic_chat_stream_interrupted"_s);
        // The connections themselves succeeded, so the error carries no HTTP status; its body
        // holds the run id and the last known status instead.
        QVERIFY(!error.statusCode());
        QCOMPARE_JSON(*error.body(), j(R"({"run_id":"run-1","status":"running"})"));
    }
    QCOMPARE(afterValues(fixture.service).size(), 3);
    QCOMPARE(fixture.waits.size(), 2);
}

// The first close counts 1. The second connection applies event 1, which sets the count back, and
// its own close counts 1 again. The third and fourth closes bring it to 3, so there are four
// requests, the last two asking after 1. The last answer in the list has to serve the fourth
// request as well.
void TestAgenticRunWatcher::anAppliedEventRestartsTheCount()
{
    ChatServiceFixture fixture;
    fixture.service.routeSequence("GET",
                                  kEventsPath,
                                  {FakeResponse::eventStream({snapshot(5)}),
                                   FakeResponse::eventStream({snapshot(5), delta(1, "a")}),
                                   FakeResponse::eventStream({snapshot(5)})});
    const Watched watched = watchRun(fixture);
    QCOMPARE(watched.errorMessage(), u"agentic_chat_stream_interrupted"_s);
    QCOMPARE(afterValues(fixture.service), (QStringList{u"0"_s, u"0"_s, u"1"_s, u"1"_s}));
}

// Event 1 was applied before the cut, so the next connection asks after 1 and its text is added to
// the a already held.
void TestAgenticRunWatcher::droppedConnectionResumes()
{
    ChatServiceFixture fixture;
    // The pause before the cut lets the client read the answer first; a connection that
    // closes before any byte is quietly sent again by Qt.
    fixture.service.routeSequence(
        "GET",
        kEventsPath,
        {FakeResponse::droppedAfter({snapshot(3), delta(1, "a")}, 300),
         FakeResponse::eventStream({snapshot(3), delta(2, "b"), runEvent(3, "completed")})});
    const Watched watched = watchRun(fixture);
    QVERIFY(!watched.error);
    QCOMPARE(watched.messages.last().content, u"ab"_s);
    QCOMPARE(afterValues(fixture.service).last(), u"1"_s);
}

void TestAgenticRunWatcher::snapshotsAloneDoNotResetTheCount()
{
    ChatServiceFixture fixture;
    fixture.service.route("GET", kEventsPath, FakeResponse::eventStream({snapshot(1)}));
    const Watched watched = watchRun(fixture);
    QCOMPARE(watched.errorMessage(), u"agentic_chat_stream_interrupted"_s);
    // Each of the three connections yields its snapshot as a message, yet none of them counts as
    // progress.
    QCOMPARE(watched.messages.size(), 3);
}

// An error frame with a text inside an open stream is treated like a lost connection: the watcher
// asks again and the run can still complete.
void TestAgenticRunWatcher::errorFramesReconnect()
{
    ChatServiceFixture fixture;
    fixture.service.routeSequence(
        "GET",
        kEventsPath,
        {FakeResponse::eventStream(
             {snapshot(1), FakeResponse::sseEvent("error", R"({"error":"busy"})")}),
         FakeResponse::eventStream({snapshot(1), runEvent(1, "completed")})});
    const Watched watched = watchRun(fixture);
    QVERIFY(!watched.error);
    QCOMPARE(afterValues(fixture.service).size(), 2);
    QCOMPARE(statusOf(watched.messages.last()), u"completed"_s);
}

// Answers that end the watch at the first try. The message column holds the expected error text,
// except that 404 stands for a check of the status code; it stays empty where a ChatTypeError is
// expected.
void TestAgenticRunWatcher::endsAtOnce_data()
{
    QTest::addColumn<FakeResponse>("response");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("typeError");
    // The status is what counts; the stream's error body is not decoded.
    QTest::newRow("404") << FakeResponse::error(404, u"not_found"_s, u"Run not found"_s) << u"404"_s
                         << false;
    // The snapshot names run-2 while run-1 is being watched.
    QTest::newRow("another run") << FakeResponse::eventStream({snapshot(1, "running", "run-2")})
                                 << u"agentic_chat_projection_failed"_s << false;
    // The cursor is the text "1"; it is not converted to a number.
    QTest::newRow("cursor not an integer")
        << FakeResponse::eventStream(
               {FakeResponse::sseEvent("snapshot", R"({"runId":"run-1","eventCursor":"1"})")})
        << u"agentic_chat_projection_failed"_s << false;
    // The answer succeeds but is plain JSON, so there is no stream to read.
    QTest::newRow("not an event stream")
        << FakeResponse::json(j("{}")) << u"agentic_chat_projection_failed"_s << false;
    QTest::newRow("delta not text")
        << FakeResponse::eventStream({snapshot(1), runEvent(1, "output_delta", R"({"delta":5})")})
        << QString() << true;
    // Unlike the error frame in errorFramesReconnect, this one holds an object and not a text, so
    // it fails the watch and does not reconnect.
    QTest::newRow("error text not text")
        << FakeResponse::eventStream({FakeResponse::sseEvent("error", R"({"error":{"a":1}})")})
        << QString() << true;
    QTest::newRow("safe error message not text")
        << FakeResponse::eventStream(
               {snapshot(1), runEvent(1, "failed", R"({"safeError":{"message":false}})")})
        << QString() << true;
}

// Each row must fail after exactly one request and without a pause, which separates these lasting
// failures from the ones that reconnect.
void TestAgenticRunWatcher::endsAtOnce()
{
    QFETCH(FakeResponse, response);
    QFETCH(bool, typeError);
    ChatServiceFixture fixture;
    fixture.service.route("GET", kEventsPath, response);
    const Watched watched = watchRun(fixture);
    QVERIFY(watched.error);
    if (typeError) {
        QVERIFY_THROWS_EXCEPTION(ChatTypeError, std::rethrow_exception(watched.error));
    } else {
        // Read only in this branch, because the message has no meaning for type errors.
        QFETCH(QString, message);
        if (message == u"404") {
            try {
                std::rethrow_exception(watched.error);
            } catch (const ApiRequestException &error) {
                QCOMPARE(error.statusCode(), std::optional<int>(404));
            }
        } else {
            QCOMPARE(watched.errorMessage(), message);
        }
    }
    QCOMPARE(afterValues(fixture.service).size(), 1);
    QVERIFY(fixture.waits.isEmpty());
}

// The error column is a null string where the last message must carry no error at all.
void TestAgenticRunWatcher::terminalStates_data()
{
    QTest::addColumn<QByteArray>("terminal");
    QTest::addColumn<QString>("error");
    // Without a safe error message, the name of the terminal event becomes the error text.
    QTest::newRow("failed without a safe error") << runEvent(1, "failed") << u"failed"_s;
    QTest::newRow("completed") << runEvent(1, "completed") << QString();
    QTest::newRow("canceled with a message")
        << runEvent(1, "canceled", R"({"safeError":{"message":"Stopped by the owner"}})")
        << u"Stopped by the owner"_s;
    QTest::newRow("reconciliation")
        << runEvent(1, "reconciliation_required") << u"reconciliation_required"_s;
}

// A run that failed is still a watch that worked: the outcome is reported in the last message and
// nothing is thrown.
void TestAgenticRunWatcher::terminalStates()
{
    QFETCH(QByteArray, terminal);
    QFETCH(QString, error);
    ChatServiceFixture fixture;
    fixture.service.route("GET", kEventsPath, FakeResponse::eventStream({snapshot(1), terminal}));
    const Watched watched = watchRun(fixture);
    QVERIFY(!watched.error);
    const ChatMessage &last = watched.messages.last();
    QVERIFY(!last.isStreaming);
    QCOMPARE(last.error.value_or(QString()), error);
    // A null and an empty QString compare equal, so the check above can't tell a missing error
    // from an empty one. This one can.
    QCOMPARE(last.error.has_value(), !error.isNull());
}

// The run completes at event 1 while the cursor is 2, so the watcher reads on and the message is
// still streaming. Event 2 then claims the status is running, but a terminal status is not undone,
// and with the cursor reached the message is final.
void TestAgenticRunWatcher::terminalStatusSticks()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET",
        kEventsPath,
        FakeResponse::eventStream({snapshot(2),
                                   runEvent(1, "completed"),
                                   runEvent(2, "note", R"({"status":"running","activity":"x"})")}));
    const Watched watched = watchRun(fixture);
    QCOMPARE(watched.messages.size(), 3);
    QVERIFY(watched.messages[1].isStreaming);
    QCOMPARE(statusOf(watched.messages[2]), u"completed"_s);
    QVERIFY(!watched.messages[2].isStreaming);
}

// With one message for the snapshot and one for each event, the index of a message equals the
// sequence of its event. The reset has to clear both the text and the progress, or the last
// message would read draftfinal.
void TestAgenticRunWatcher::outputReset()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET",
        kEventsPath,
        FakeResponse::eventStream(
            {snapshot(5),
             runEvent(1, "accepted"),
             runEvent(2, "output_delta", R"({"delta":"draft","progress":{"step":1}})"),
             runEvent(3, "output_reset"),
             delta(4, "final"),
             runEvent(5, "completed")}));
    const Watched watched = watchRun(fixture);
    // An accepted event is reported as the status queued.
    QCOMPARE(statusOf(watched.messages[1]), u"queued"_s);
    QCOMPARE_JSON((*watched.messages[2].metadata)["progress"], j(R"({"step":1})"));
    QCOMPARE(watched.messages[3].content, QString());
    QVERIFY(!watched.messages[3].metadata->contains("progress"));
    QCOMPARE(JsonRead::string(*watched.messages[3].metadata, "activity"), u"replying"_s);
    QCOMPARE(watched.messages.last().content, u"final"_s);
}

// A watch that isn't live only catches up to the snapshot's cursor. With a cursor of 0 there is
// nothing to catch up on, so it ends after the snapshot's own message and the delta is never
// yielded.
void TestAgenticRunWatcher::notLiveEndsWhenCaughtUp()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", kEventsPath, FakeResponse::eventStream({snapshot(0), delta(1, "late")}));
    const Watched watched = watchRun(fixture, false);
    QVERIFY(!watched.error);
    QCOMPARE(watched.messages.size(), 1);
    // Caught up but not finished: still streaming.
    QVERIFY(watched.messages[0].isStreaming);
}

// The cursor is 0 again, but a live watch reads past it until a terminal event. The delta that
// follows the completion is not delivered.
void TestAgenticRunWatcher::liveReadsOnUntilTerminal()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET",
        kEventsPath,
        FakeResponse::eventStream(
            {snapshot(0), delta(1, "x"), runEvent(2, "completed"), delta(3, "ignored")}));
    const Watched watched = watchRun(fixture, true);
    QCOMPARE(watched.messages.size(), 3);
    QCOMPARE(watched.messages.last().content, u"x"_s);
}

// Cancelling ends the watch normally, without an error, a further message or another connection.
void TestAgenticRunWatcher::cancelMidStream()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET",
        kEventsPath,
        FakeResponse::eventStream(
            {snapshot(3), delta(1, "a"), delta(2, "b"), runEvent(3, "completed")}, 300));
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    const Watched watched = watchRun(fixture, true, token, [&](const ChatMessage &message) {
        // The snapshot's message has no text yet, so this first matches after event 1. The
        // generator is then waiting to be resumed and b has not been yielded.
        if (message.content == u"a")
            token->cancel();
    });
    QVERIFY(!watched.error);
    QCOMPARE(watched.messages.last().content, u"a"_s);
    QCOMPARE(afterValues(fixture.service).size(), 1);
}

// The fixture calls onWait before it queues the clock's advance, so the token is cancelled inside
// the first pause. Without it, this route would lead to three requests and two pauses, as
// threeClosesWithoutProgressInterrupt shows.
void TestAgenticRunWatcher::cancelWhileWaiting()
{
    ChatServiceFixture fixture;
    fixture.service.route("GET", kEventsPath, FakeResponse::eventStream({snapshot(2)}));
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    fixture.onWait = [&] {
        token->cancel();
    };
    const Watched watched = watchRun(fixture, true, token);
    QVERIFY(!watched.error);
    QCOMPARE(fixture.waits.size(), 1);
    QCOMPARE(afterValues(fixture.service).size(), 1);
}

// The generator is lazy: creating it sends no request. The short wait runs the event loop, so a
// request sent too early would be recorded, and the block ends the generator's life unread.
void TestAgenticRunWatcher::nothingHappensBeforeIteration()
{
    ChatServiceFixture fixture;
    fixture.service.route("GET", kEventsPath, FakeResponse::eventStream({snapshot(0)}));
    {
        QCoro::AsyncGenerator<ChatMessage> unused =
            fixture.chat->watchAgenticRun(runObject(), u"r1"_s, {}, true);
        QTest::qWait(50);
    }
    QCOMPARE(fixture.service.requestCount(), 0);
}

// Watches the runs of a thread in the order of its turns. A finished run is skipped unless its id
// is among those passed in: done is skipped, shown is watched. The failure of one run becomes an
// item of its own and does not stop the runs after it.
void TestAgenticRunWatcher::watchMessagesResumesRunsInOrder()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/rooms/r1/threads/t1/turns", FakeResponse::json(j(R"({"turns":[
        {"runs":[{"runId":"done","status":"completed","createdAt":"2026-01-01T00:00:00Z"},
                 {"runId":"shown","status":"completed","createdAt":"2026-01-01T00:00:00Z"}]},
        {"runs":[{"runId":"broken","status":"running","createdAt":"2026-01-01T00:00:00Z"},
                 {"runId":"live","status":"running","createdAt":"2026-01-01T00:00:00Z"}]}]})")));
    fixture.service.route(
        "GET",
        "/api/chat/runs/shown/events",
        FakeResponse::eventStream(
            {FakeResponse::sseEvent("snapshot",
                                    R"({"runId":"shown","eventCursor":1,"status":"running"})"),
             FakeResponse::sseEvent("run_event", R"({"sequence":1,"type":"completed"})")}));
    // Placed before the live run, so that reaching live proves the watch goes on after a failure.
    fixture.service.route(
        "GET", "/api/chat/runs/broken/events", FakeResponse::error(404, u"gone"_s, u"Gone"_s));
    // The snapshot's cursor is 1 but the run completes at 2, so it is only seen to finish if it is
    // watched live.
    fixture.service.route(
        "GET",
        "/api/chat/runs/live/events",
        FakeResponse::eventStream(
            {FakeResponse::sseEvent("snapshot",
                                    R"({"runId":"live","eventCursor":1,"status":"running"})"),
             FakeResponse::sseEvent(
                 "run_event", R"({"sequence":1,"type":"output_delta","payload":{"delta":"hi"}})"),
             FakeResponse::sseEvent("run_event", R"({"sequence":2,"type":"completed"})")}));

    // Flattens the items into short texts, id and status or the word error, so that one comparison
    // covers both content and order. It captures nothing, so the suspended coroutine does not
    // depend on the lambda object.
    const auto collect =
        [](QCoro::AsyncGenerator<ChatWatchItem> items) -> QCoro::Task<QStringList> {
        QStringList seen;
        QCORO_FOREACH(const ChatWatchItem &item, items)
        {
            if (item.error)
                seen.append(u"error"_s);
            else
                seen.append(item.message->id + u':' + statusOf(*item.message));
        }
        co_return seen;
    };
    // The session id names room r1 and thread t1, which is how the turns route above is reached.
    QCoro::AsyncGenerator<ChatWatchItem> items =
        fixture.chat->watchMessages(u"agentic:r1:t1"_s, CancelToken::create(), {u"shown"_s});
    const QStringList seen = awaitTask(collect(std::move(items)), 20000);
    // Two messages from shown, one error for broken, and three from live: its snapshot, its delta
    // and its completion.
    QCOMPARE(seen,
             (QStringList{u"shown:running"_s,
                          u"shown:completed"_s,
                          u"error"_s,
                          u"live:running"_s,
                          u"live:running"_s,
                          u"live:completed"_s}));
    QVERIFY(fixture.service.requests("GET", "/api/chat/runs/done/events").isEmpty());

    // A classic session has nothing to resume.
    QCoro::AsyncGenerator<ChatWatchItem> none =
        fixture.chat->watchMessages(u"s1"_s, CancelToken::create(), {});
    QVERIFY(awaitTask(collect(std::move(none))).isEmpty());
}

// Loading a thread's history replays each run's stream into one finished message and merges the
// results with the user messages and the thread's plain messages.
void TestAgenticRunWatcher::historyReplaysFinishedRuns()
{
    ChatServiceFixture fixture;
    // Two turns; the second has five runs, more than the streams the replay opens at once.
    Json turns = j(R"({"turns":[
        {"message":{"messageId":"u1","content":"first","createdAt":"2026-01-01T00:00:00Z"},
         "runs":[{"runId":"a0","status":"completed","createdAt":"2026-01-01T00:00:01Z"}]},
        {"message":{"messageId":"u2","content":"second","createdAt":"2026-01-02T00:00:00Z"},
         "runs":[]}]})");
    // The runs are created one second apart, which gives b1 to b5 a definite order even though
    // their streams may finish in another.
    for (int i = 1; i <= 5; ++i) {
        Json run = Json::object();
        run["runId"] = u"b%1"_s.arg(i);
        run["status"] = "completed";
        run["createdAt"] = u"2026-01-02T00:00:0%1Z"_s.arg(i);
        turns["turns"][1]["runs"].push_back(run);
    }
    fixture.service.route("GET", "/api/chat/rooms/r1/threads/t1/turns", FakeResponse::json(turns));
    fixture.service.route("GET", "/api/chat/runs/*", [](const RecordedRequest &request) {
        // For /api/chat/runs/a0/events the parts split at the slashes are an empty one, api, chat,
        // runs and a0, so part 4 is the run id.
        const QString runId = request.path.section(u'/', 4, 4);
        Json snapshotData = Json::object();
        snapshotData["runId"] = runId;
        // The cursor covers both events, the text and the completion, so the replay has to read
        // the two of them.
        snapshotData["eventCursor"] = 2;
        snapshotData["status"] = "completed";
        Json deltaData = j(R"({"sequence":1,"type":"output_delta","payload":{}})");
        deltaData["payload"]["delta"] = (u"answer "_s + runId).toStdString();
        return FakeResponse::eventStream(
            {FakeResponse::sseEvent("snapshot", toJsonBytes(snapshotData)),
             FakeResponse::sseEvent("run_event", toJsonBytes(deltaData)),
             FakeResponse::sseEvent("run_event", R"({"sequence":2,"type":"completed"})")},
            20);
    });
    // The note belongs to no turn and is placed by its time, between a0 and u2. The second entry
    // repeats u1 and is marked as agentic; the turn already supplies that message, so it must not
    // appear twice.
    fixture.service.route(
        "GET", "/api/chat/groups/r1/threads/t1/messages", FakeResponse::json(j(R"({"messages":[
                              {"id":"note","content":"pinned","created_at":"2026-01-01T12:00:00Z"},
                              {"id":"u1","metadata":{"agenticChat":true}}]})")));

    const QList<ChatMessage> messages =
        awaitTask(fixture.chat->loadMessages(u"agentic:r1:t1"_s), 20000);
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids.append(message.id);
    // Ordered by time across all sources, with each run after the user message of its turn.
    QCOMPARE(
        ids,
        (QStringList{
            u"u1"_s, u"a0"_s, u"note"_s, u"u2"_s, u"b1"_s, u"b2"_s, u"b3"_s, u"b4"_s, u"b5"_s}));
    QCOMPARE(messages[1].content, u"answer a0"_s);
    QVERIFY(!messages[1].isStreaming);
    QCOMPARE(messages[0].role, ChatMessageRole::user);
    QCOMPARE(messages[0].content, u"first"_s);
}

// History is all or nothing: one run that can't be replayed fails the whole load with that run's
// own error, although the other run succeeds.
void TestAgenticRunWatcher::historyFailsWhenARunFails()
{
    ChatServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/chat/rooms/r1/threads/t1/turns", FakeResponse::json(j(R"({"turns":[
        {"message":{"messageId":"u1","content":"first","createdAt":"2026-01-01T00:00:00Z"},
         "runs":[{"runId":"ok","createdAt":"2026-01-01T00:00:01Z"},
                 {"runId":"gone","createdAt":"2026-01-01T00:00:02Z"}]}]})")));
    fixture.service.route(
        "GET",
        "/api/chat/runs/ok/events",
        FakeResponse::eventStream(
            {FakeResponse::sseEvent("snapshot",
                                    R"({"runId":"ok","eventCursor":0,"status":"completed"})")},
            50));
    fixture.service.route(
        "GET", "/api/chat/runs/gone/events", FakeResponse::error(404, u"gone"_s, u"Gone"_s));
    QCOMPARE(apiFailureOf(fixture.chat->loadMessages(u"agentic:r1:t1"_s)).statusCode(),
             std::optional<int>(404));

    // A turn without its user message text fails the history as a whole.
    fixture.service.route(
        "GET", "/api/chat/rooms/r1/threads/t1/turns", FakeResponse::json(j(R"({"turns":[
        {"message":{"messageId":"u1","content":"","createdAt":"2026-01-01T00:00:00Z"},"runs":[]}]})")));
    QCOMPARE(apiFailureOf(fixture.chat->loadMessages(u"agentic:r1:t1"_s)).message(),
             u"agentic_chat_projection_failed"_s);
}

// Checks that at most two leases are out at once, that later callers wait, and that a returned
// slot goes to the one waiting longest.
void TestAgenticRunWatcher::slotsLimitHolders()
{
    StreamSlots slots(2);
    QList<int> order;
    // A lease occupies its slot for as long as it exists, so removing it from here is what frees
    // the slot.
    std::vector<StreamSlots::Lease> held;
    // The coroutine reaches its captures through this lambda object, so the object has to stay
    // alive until all four tasks are done.
    const auto take = [&](int index) -> QCoro::Task<> {
        StreamSlots::Lease lease = co_await slots.acquire();
        order.append(index);
        held.push_back(std::move(lease));
    };
    // QCoro tasks start running when they are created. The first two get a slot and finish at
    // once; the third and fourth suspend inside acquire().
    QCoro::Task<> first = take(1);
    QCoro::Task<> second = take(2);
    QCoro::Task<> third = take(3);
    QCoro::Task<> fourth = take(4);
    QCOMPARE(order, (QList<int>{1, 2}));
    QCOMPARE(slots.freeCount(), 0);
    // Erasing the first element moves the second lease over it, so the lease's move assignment has
    // to give back the slot it held before. One slot becomes free, and only the third task may
    // take it.
    held.erase(held.begin());
    awaitTask(std::move(third));
    QCOMPARE(order, (QList<int>{1, 2, 3}));
    // Frees the leases of the second and third tasks, so the fourth can go on.
    held.clear();
    awaitTask(std::move(fourth));
    QCOMPARE(order, (QList<int>{1, 2, 3, 4}));
    held.clear();
    // With every lease gone, the full capacity is available again.
    QCOMPARE(slots.freeCount(), 2);
    awaitTask(std::move(first));
    awaitTask(std::move(second));
}

// These tests use no widgets, so a core application with an event loop is enough.
QTEST_GUILESS_MAIN(TestAgenticRunWatcher)
#include "tst_agentic_run_watcher.moc"
