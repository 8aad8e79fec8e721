/*
 * Tests the state behind the chat page without any widgets. Harness supplies a signed-in session,
 * a fake service with canned routes, a manual clock for the text throttle and counters for the
 * callbacks and hooks the state calls. A test registers its routes first, creates the state with
 * make(), which waits until loading is over, and then sends, stops, switches or regenerates.
 * Results are read from the message list, the flags of the state and the recorded requests. Two
 * kinds of session appear: classic ones, whose answer streams back from the POST itself, and agent
 * rooms, where a turn creates a run whose events are read separately.
 */
#include "features/chat/chat_service.h"
#include "features/chat/page/chat_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/cancel_token.h"
#include "core/strings/app_strings.h"
#include "platform/speech/chat_speech_input.h"

#include "support/await_task.h"
#include "support/json_compare.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const char *kChatPath = "/api/assistant/chat";
const char *kTurnsPath = "/api/chat/rooms/r1/threads/t1/turns";
// The id of an agent session joins room and thread, here room r1 and thread t1. It has to agree
// with the ids in kTurnsPath and in routeRoom(), or the state would ask for paths that have no
// route.
const QString kRoomSession = u"agentic:r1:t1"_s;

Json j(const char *text)
{
    return Json::parse(text);
}

QByteArray sse(const char *event, const char *data)
{
    return FakeResponse::sseEvent(event, data);
}

// Like sse(), but for data that is put together as JSON in the test.
QByteArray runFrame(const char *event, const Json &data)
{
    return FakeResponse::sseEvent(event, toJsonBytes(data));
}

// The first frame of a run's event stream. Its cursor is 0, so the run events that the tests
// number from 1 all come after it.
QByteArray runSnapshot(const char *status)
{
    Json data = j(R"({"runId":"run-1","eventCursor":0,"activity":"replying"})");
    data["status"] = status;
    return runFrame("snapshot", data);
}

// One numbered event of a run. The tests count the sequence up from 1 behind the snapshot. The
// payload is JSON text and is parsed here, so it must be valid even when it is empty, as in "{}".
QByteArray runEvent(qint64 sequence, const char *type, const char *payload)
{
    Json data = Json::object();
    data["sequence"] = sequence;
    data["type"] = type;
    data["payload"] = Json::parse(payload);
    return runFrame("run_event", data);
}

// A signed-in session, a chat service on it and the state under test, whose throttle runs on
// a manual clock (moved on at once unless the test drives it).
struct Harness
{
    // With autoAdvance, each timer started on the clock is answered by moving the clock on by
    // exactly its delay. Pass false to hold the throttle still and move the time by hand.
    explicit Harness(bool autoAdvance = true)
    {
        fixture.signIn();
        chat = std::make_unique<ChatService>(*fixture.client);
        if (autoAdvance) {
            clock.setTimerStartedHook([this](std::chrono::milliseconds delay) {
                // The clock is advanced through the event loop, not inside the hook, so the code
                // that starts the timer can finish first. With context as the receiver, calls
                // still queued are dropped when context is destroyed.
                QMetaObject::invokeMethod(
                    &context, [this, delay] { clock.advance(delay); }, Qt::QueuedConnection);
            });
        }
        fixture.service.route(
            "GET", "/api/chat/agentic-access", FakeResponse::json(j(R"({"enabled":false})")));
        // The three models differ in a way the tests rely on: gpt-4o is the default and reads
        // images, claude names no image input, and flux makes images. Sends that need the wrong
        // ability are refused or routed by these entries.
        fixture.service.route("GET", "/api/models", FakeResponse::json(j(R"({"models":[
                {"name":"gpt-4o","is_default":true,"model_type":"chat",
                 "provider_config":{"modalities":{"input":["text","image"]}}},
                {"name":"claude","model_type":"chat"},
                {"name":"flux","model_type":"image"}]})")));
    }

    // Creates the state, installs the hooks, starts it and waits until it is idle. Routes and
    // speechFactory must be set before this call. A second call replaces the former state, so
    // references to that one become invalid.
    ChatPageState &make(std::optional<QString> sessionId)
    {
        ChatPageInputs inputs;
        inputs.session = fixture.controller.get();
        inputs.chatService = chat.get();
        inputs.clock = &clock;
        inputs.openLogin = [this] {
            ++openedLogin;
        };
        inputs.openRegister = [this] {
            ++openedRegister;
        };
        inputs.openBilling = [this] {
            ++openedBilling;
        };
        inputs.conversationChanged = [this] {
            ++conversationChanges;
        };
        inputs.sessionId = std::move(sessionId);
        inputs.speechInputFactory = speechFactory;
        state = std::make_unique<ChatPageState>(std::move(inputs));
        ChatPageHooks hooks;
        hooks.askLogin = [this]() -> QCoro::Task<ChatLoginChoice> {
            ++loginAsked;
            co_return loginAnswer;
        };
        hooks.askBilling = [this]() -> QCoro::Task<bool> {
            ++billingAsked;
            co_return true;
        };
        hooks.showErrorToast = [this](const QString &message) {
            toasts.append(message);
        };
        // The hooks are in place before start(), so anything the state wants to ask or report
        // while loading already finds them.
        state->setHooks(std::move(hooks));
        state->start();
        waitReady();
        return *state;
    }

    // A timeout here marks the test as failed but returns only from this helper, so make() still
    // hands out the state.
    void waitReady()
    {
        QTRY_VERIFY_WITH_TIMEOUT(state->configuration().has_value(), 10000);
        // A resumed run counts as sending, so opening a session with a running run through make()
        // waits until that run is over. Tests that want to see the run in progress call
        // make(std::nullopt) first and then setSessionId().
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoadingMessages() && !state->isSending(), 10000);
    }

    // Matches on the session_id in the query, so several conversations can have their own history
    // and their own delay side by side. A delay keeps a load open while the test does something
    // else.
    void routeHistory(const char *sessionId, const char *messages, int delayMs = 0)
    {
        FakeRouteMatch match;
        match.query = {{u"session_id"_s, QString::fromUtf8(sessionId)}};
        Json body = Json::object();
        body["messages"] = Json::parse(messages);
        fixture.service.route("GET", kChatPath, match, FakeResponse::json(body).withDelay(delayMs));
    }

    // An agent room thread "agentic:r1:t1" with one agent and the model gpt-4o, no turns yet.
    void routeRoom(const char *turns = "[]")
    {
        // Replaces the answer from the constructor, so that the service now allows agent chats. It
        // therefore has to be called before make().
        fixture.service.route(
            "GET", "/api/chat/agentic-access", FakeResponse::json(j(R"({"enabled":true})")));
        // The default agent is bound to an execution agent and a profile version, and the catalog
        // below offers exactly those two ids. The models the room can choose from are found
        // through that match.
        const Json room = j(R"({"roomId":"r1","activeThreadId":"t1","version":1,
            "roster":[{"participantId":"p-agent","kind":"agent","isDefaultAgent":true,
                       "agent":{"agentId":"a1","binding":{"executionAgent":{"id":"vividu"},
                                                          "profile":{"versionId":"p1"}}}}],
            "sessionModel":{"logicalModelId":"gpt-4o","revision":1}})");
        fixture.service.route("GET", "/api/chat/rooms/r1", FakeResponse::json(room));
        fixture.service.route(
            "GET",
            "/api/chat/agent-activation-catalog",
            FakeResponse::json(j(R"({"executionAgents":[{"id":"vividu","profiles":[
                {"id":"p1","isDefault":true,"logicalModels":[
                    {"id":"gpt-4o","displayName":"GPT-4o"},{"id":"claude","displayName":"Claude"}]}]}]})")));
        Json turnList = Json::object();
        turnList["turns"] = Json::parse(turns);
        fixture.service.route("GET", kTurnsPath, FakeResponse::json(turnList));
        fixture.service.route("GET",
                              "/api/chat/groups/r1/threads/t1/messages",
                              FakeResponse::json(j(R"({"messages":[]})")));
    }

    // Accepts a turn and answers with run-1, still queued. A delay leaves time to act while the
    // turn is on its way and its run id is not known yet.
    void routeTurn(int delayMs = 0)
    {
        fixture.service.route("POST",
                              kTurnsPath,
                              FakeResponse::json(j(R"({"runs":[{"runId":"run-1","status":"queued",
                                              "createdAt":"2026-01-01T10:00:00Z"}]})"))
                                  .withDelay(delayMs));
    }

    // One string for each message, so a whole conversation can be compared at once. A message with
    // an error appears as "!" and the error in place of its content: a failure with "overloaded"
    // reads "!overloaded".
    QStringList contents() const
    {
        QStringList list;
        for (const ChatMessagePtr &message : state->messages())
            list.append(message->error ? u"!"_s + *message->error : message->content);
        return list;
    }

    std::function<std::unique_ptr<ChatSpeechInput>()> speechFactory;
    // The state holds a plain pointer to this clock, and queued calls advance it. It is declared
    // above context and state, so both are gone before it is destroyed.
    ManualClock clock;
    QObject context;
    SessionFixture fixture;
    std::unique_ptr<ChatService> chat;
    // Declared below the service and the session, so it is destroyed before them. One test also
    // resets it by hand in the middle of a send.
    std::unique_ptr<ChatPageState> state;
    // What the login question is answered with. A test that wants another choice changes it before
    // the send.
    ChatLoginChoice loginAnswer = ChatLoginChoice::login;
    int loginAsked = 0;
    int billingAsked = 0;
    int openedLogin = 0;
    int openedRegister = 0;
    int openedBilling = 0;
    int conversationChanges = 0;
    QStringList toasts;
};

// Dictation the test speaks into: start keeps the callbacks, say() delivers a transcript.
class ScriptedSpeechInput : public ChatSpeechInput
{
public:
    // Reports success at once and keeps the callbacks, so the test decides when a transcript
    // arrives and what it says.
    QCoro::Task<bool>
    start(DoneCallback onDone, ErrorCallback onError, TextCallback onText) override
    {
        m_onDone = std::move(onDone);
        m_onError = std::move(onError);
        m_onText = std::move(onText);
        co_return true;
    }
    // Drops the text callback, so a say() after the stop is ignored and does not reach the state
    // any more.
    QCoro::Task<> stop() override
    {
        m_onText = {};
        co_return;
    }
    // Calls the callback directly, so the composer has already changed when this returns and no
    // polling is needed.
    void say(const QString &words) const
    {
        if (m_onText)
            m_onText(words);
    }

private:
    DoneCallback m_onDone;
    ErrorCallback m_onError;
    TextCallback m_onText;
};

// Reads the status out of the metadata. A message without metadata is treated as one with an empty
// object, so this can be called on any message.
QString responseStatus(const ChatMessage &message)
{
    return JsonRead::string(message.metadata.value_or(Json::object()), "response_status");
}

} // namespace

class TestChatPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsHistoryWithRatings();
    void streamedAnswer();
    void newChatPreparesWithNativeId();
    void midStreamFailure_data();
    void midStreamFailure();
    void billingRestoresComposer();
    void loginRestoresComposer();
    void refusalsBeforeSending();
    void stopClassicAnswer();
    void stopBeforeRunIsKnown();
    void failedCancelKeepsStreaming();
    void failedAgentTurnIsResentWithItsOperationId();
    void regenerateReplacesAnswer();
    void failedRegenerateRestoresAnswerAndRating();
    void sendDuringModelChangeDoesNothing();
    void modelChoiceInNewAgentChatReusesReservedId();
    void switchDuringLoadDropsOldResult();
    void switchDuringResumeStopsApplying();
    void throttleAppliesFirstAndLast();
    void staleFinishLeavesNewerReply();
    void imageRequestGoesToImageModel();
    void deniedModelIsReplaced();
    void longAnswerReceivedAtOnce();
    void failedRunEndsTheResume();
    void disposalLeavesRunsRunning();
    void noOrganizationRefusesTheSend();
    void dictationMerges_data();
    void dictationMerges();
};

// Ratings and reports are taken from the metadata of the loaded messages. The value "meh" is no
// known rating, so only a1 ends up in the map, while a2 still counts as reported.
void TestChatPageState::loadsHistoryWithRatings()
{
    Harness h;
    h.routeHistory("s-1", R"([
        {"id":"u1","role":"user","content":"Q"},
        {"id":"a1","role":"assistant","content":"A","metadata":{"viewer_rating":"up"}},
        {"id":"a2","role":"assistant","content":"B",
         "metadata":{"viewer_rating":"meh","viewer_reported":true}}])");
    ChatPageState &state = h.make(u"s-1"_s);
    QCOMPARE(h.contents(), QStringList({u"Q"_s, u"A"_s, u"B"_s}));
    QCOMPARE(state.feedbackRatings().size(), 1);
    QCOMPARE(state.feedbackRatings().value(u"a1"_s), ChatFeedbackRating::up);
    QCOMPARE(state.reportedMessageIds(), QSet<QString>({u"a2"_s}));
    QCOMPARE(state.selectedModelId(), std::optional<QString>(u"gpt-4o"_s));
    QVERIFY(!state.isAgentic());
}

// A complete classic send: the text is trimmed, the pieces are joined and the done event supplies
// the final id and content. The heartbeat between the two pieces must leave no trace in the
// answer.
void TestChatPageState::streamedAnswer()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    h.fixture.service.route(
        "POST",
        kChatPath,
        FakeResponse::eventStream(
            {sse("delta", R"({"content":"Hel"})"),
             sse("heartbeat", "{}"),
             sse("delta", R"({"content":"lo"})"),
             sse("done", R"({"message":{"id":"m-1","role":"assistant","content":"Hello"}})")},
            20));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"  Hi there "_s);
    awaitTask(state.send());
    QCOMPARE(h.contents(), QStringList({u"Hi there"_s, u"Hello"_s}));
    const ChatMessage &user = *state.messages().at(0);
    QCOMPARE(user.role, ChatMessageRole::user);
    // The question keeps an id made on the client, while the answer takes the one the service
    // sent, m-1.
    QVERIFY(user.id.startsWith(u"user-"_s));
    QCOMPARE_JSON(*user.metadata, j(R"({"model":"gpt-4o","model_display_name":"GPT 4o"})"));
    QCOMPARE(state.messages().at(1)->id, u"m-1"_s);
    QVERIFY(!state.messages().at(1)->isStreaming);
    QVERIFY(!state.isSending());
    // With no active reply left and isSending() false, the state is ready for the next send.
    QVERIFY(!state.activeReply());
    QCOMPARE(state.composerText(), QString());
    QCOMPARE(h.conversationChanges, 1);
    const QList<RecordedRequest> posts = h.fixture.service.requests("POST", kChatPath);
    QCOMPARE(posts.size(), 1);
    QCOMPARE_JSON(posts[0].json()["session_id"], Json("s-1"));
    QCOMPARE_JSON(posts[0].json()["model"], Json("gpt-4o"));
    QCOMPARE_JSON(posts[0].json()["content"], Json("Hi there"));
}

// A new classic chat needs two requests: one that only prepares the conversation and one that
// streams the answer. Both must carry the same client-made id, or the answer would belong to
// another conversation than the prepared one.
void TestChatPageState::newChatPreparesWithNativeId()
{
    Harness h;
    FakeRouteMatch prepare;
    // Matches only bodies that contain this key, so the preparing POST and the streaming POST can
    // have different answers although they share a path.
    prepare.bodyKeys = {u"prepare_only"_s};
    h.fixture.service.route(
        "POST", kChatPath, prepare, FakeResponse::json(j(R"({"group_id":"g","thread_id":"t"})")));
    h.fixture.service.route(
        "POST",
        kChatPath,
        FakeResponse::eventStream({sse("done", R"({"message":{"id":"m-1","content":"Hey"}})")}));
    ChatPageState &state = h.make(std::nullopt);
    QVERIFY(state.isFreshConversation());
    state.setComposerText(u"Hello"_s);
    awaitTask(state.send());
    QVERIFY(state.sessionId()->startsWith(u"native-"_s));
    const QList<RecordedRequest> posts = h.fixture.service.requests("POST", kChatPath);
    QCOMPARE(posts.size(), 2);
    QCOMPARE_JSON(posts[0].json()["session_id"], Json(*state.sessionId()));
    QCOMPARE_JSON(posts[1].json()["session_id"], Json(*state.sessionId()));
    QCOMPARE(h.contents(), QStringList({u"Hello"_s, u"Hey"_s}));
}

void TestChatPageState::midStreamFailure_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("error");
    // Here the service names the failure itself, so its own words become the error of the message.
    QTest::newRow("error event") << QList<QByteArray>({sse("delta", R"({"content":"Hel"})"),
                                                       sse("error", R"({"error":"overloaded"})")})
                                 << u"overloaded"_s;
    // Here the stream just ends. Without a done event the answer does not count as finished, and
    // the state supplies a text of its own.
    QTest::newRow("no done") << QList<QByteArray>({sse("delta", R"({"content":"Hel"})")})
                             << u"Assistant stream interrupted"_s;
}

// When an answer breaks off, the piece "Hel" is removed and the row turns into an error. The
// question goes back into the composer and also into the retry entry of the metadata, so both ways
// of trying again have the text.
void TestChatPageState::midStreamFailure()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, error);
    Harness h;
    h.routeHistory("s-1", "[]");
    h.fixture.service.route("POST", kChatPath, FakeResponse::eventStream(chunks, 20));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"Tell me"_s);
    awaitTask(state.send());
    QCOMPARE(h.contents(), QStringList({u"Tell me"_s, u"!"_s + error}));
    const ChatMessage &failed = *state.messages().at(1);
    QVERIFY(!failed.isStreaming);
    QCOMPARE(failed.content, QString());
    QCOMPARE_JSON(*failed.metadata,
                  j(R"({"response_status":"failed","retry":{"content":"Tell me"}})"));
    QCOMPARE(state.composerText(), u"Tell me"_s);
    // The failure is shown on the message itself, so there must be no second report in the error
    // line.
    QVERIFY(!state.inlineError());
    QVERIFY(!state.isSending());
}

// A 402 removes the empty answer row but keeps the question, and the composer gets its text back.
// The hook answers yes, so billing is asked about once and opened once.
void TestChatPageState::billingRestoresComposer()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    h.fixture.service.route(
        "POST", kChatPath, FakeResponse::error(402, u"billing_required"_s, u"Pay first"_s));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"Hello"_s);
    awaitTask(state.send());
    QCOMPARE(h.contents(), QStringList({u"Hello"_s}));
    QCOMPARE(state.composerText(), u"Hello"_s);
    QCOMPARE(h.billingAsked, 1);
    QCOMPARE(h.openedBilling, 1);
    QVERIFY(!state.isSending());
    QVERIFY(!state.inlineError());
}

// The same recovery for a 401 that lasts: one question about logging in, then the login callback,
// because loginAnswer is set to login. The question stays in the list and in the composer.
void TestChatPageState::loginRestoresComposer()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    h.fixture.service.route(
        "POST", kChatPath, FakeResponse::error(401, u"unauthorized"_s, u"Who are you"_s));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"Hello"_s);
    awaitTask(state.send(), 20000);
    QCOMPARE(h.contents(), QStringList({u"Hello"_s}));
    QCOMPARE(state.composerText(), u"Hello"_s);
    QCOMPARE(h.loginAsked, 1);
    QCOMPARE(h.openedLogin, 1);
    QVERIFY(!state.isSending());
}

// Each case must be stopped on the client with its own message. They run on one state, one after
// the other, and the last two checks show that none of them left a message or reached the service.
void TestChatPageState::refusalsBeforeSending()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    ChatPageState &state = h.make(u"s-1"_s);
    // An image for a model that cannot read images.
    awaitTask(state.selectModel(u"claude"_s));
    ChatAttachment picture{ChatAttachmentKind::image, u"a.png"_s, 3, u"image/png"_s, "abc"};
    awaitTask(state.sendContent(u"Look"_s, {.attachments = {picture}}));
    QCOMPARE(state.inlineError().value_or(QString()),
             u"The current model cannot read images. Choose a vision-capable model first."_s);
    // Sending the same thing again would be refused again, so no retry is offered.
    QVERIFY(!state.canRetryError());
    // Six attachments.
    awaitTask(state.selectModel(u"gpt-4o"_s));
    awaitTask(state.sendContent(u"Look"_s, {.attachments = QList<ChatAttachment>(6, picture)}));
    QCOMPARE(state.inlineError().value_or(QString()),
             u"Could not choose an attachment. Please try again."_s);
    // One byte over the limit.
    ChatAttachment large = picture;
    // Only the size differs from the accepted picture. sizeBytes is set from the new bytes, so
    // both values agree on being one byte too large.
    large.bytes = QByteArray(ChatAttachment::kMaxBytes + 1, 'x');
    large.sizeBytes = large.bytes.size();
    awaitTask(state.sendContent(u"Look"_s, {.attachments = {large}}));
    QCOMPARE(state.inlineError().value_or(QString()),
             u"Images and attachments must be 6 MB or smaller."_s);
    // A model the service has refused meanwhile.
    state.markModelDenied(u"gpt-4o"_s);
    awaitTask(state.sendContent(u"Hello"_s, {}));
    QCOMPARE(state.inlineError().value_or(QString()),
             u"This model is no longer available. Choose another model or start a new chat."_s);
    QVERIFY(state.messages().isEmpty());
    QCOMPARE(h.fixture.service.requests("POST", kChatPath).size(), 0);
}

// Stops a classic answer after its first piece. The 3000 ms gap keeps the final event far away, so
// "Full" cannot arrive before the stop, and the piece received so far stays as a canceled message.
void TestChatPageState::stopClassicAnswer()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    h.fixture.service.route(
        "POST",
        kChatPath,
        FakeResponse::eventStream({sse("delta", R"({"content":"Partial"})"),
                                   sse("done", R"({"message":{"id":"m","content":"Full"}})")},
                                  3000));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"Go"_s);
    // A QCoro task starts running at the call, so the send is under way while the test goes on. It
    // is awaited further down, which lets it finish before the harness goes away.
    QCoro::Task<> sending = state.send();
    QTRY_COMPARE(h.contents().value(1), u"Partial"_s);
    QVERIFY(state.canStop());
    awaitTask(state.stopSending());
    awaitTask(std::move(sending));
    QCOMPARE(h.contents(), QStringList({u"Go"_s, u"Partial"_s}));
    QCOMPARE(responseStatus(*state.messages().at(1)), u"canceled"_s);
    QVERIFY(!state.isSending());
    QVERIFY(!state.isStopping());
    QCOMPARE(state.cancelToken()->reason(), u"Stopped by user"_s);
}

// The stop comes while the turn is still being posted, when there is no run to cancel. The wish is
// remembered, and the cancel request goes out as soon as the answer names run-1.
void TestChatPageState::stopBeforeRunIsKnown()
{
    Harness h;
    h.routeRoom();
    h.routeTurn(400);
    h.fixture.service.route(
        "POST",
        "/api/chat/runs/run-1/cancel",
        FakeResponse::json(j(R"({"runId":"run-1","status":"cancel_requested"})")));
    ChatPageState &state = h.make(kRoomSession);
    QVERIFY(state.isAgentic());
    state.setComposerText(u"Plan"_s);
    QCoro::Task<> sending = state.send();
    QTRY_VERIFY(state.isSending());
    awaitTask(state.stopSending());
    // stopSending() has returned, yet no cancel was posted. Only the pending wish is recorded at
    // this point, which is why the count is 0 here and 1 once the send has ended.
    QVERIFY(state.stopRequested());
    QCOMPARE(h.fixture.service.requests("POST", "/api/chat/runs/run-1/cancel").size(), 0);
    awaitTask(std::move(sending));
    QCOMPARE(h.fixture.service.requests("POST", "/api/chat/runs/run-1/cancel").size(), 1);
    // No text had been streamed, so the answer row shows "Stopped" instead of staying empty.
    QCOMPARE(h.contents(), QStringList({u"Plan"_s, u"Stopped"_s}));
    QCOMPARE(responseStatus(*state.messages().at(1)), u"canceled"_s);
    QVERIFY(!state.messages().at(1)->isStreaming);
    // The operation id only serves to repeat a failed turn. A stopped turn is settled, so nothing
    // may be left to resend.
    QVERIFY(!state.pendingTurnOperationId());
    QVERIFY(!state.isSending());
}

// The cancel request itself succeeds, but its answer says the run is still "running". That counts
// as a failed stop: an error is shown, the stop flags are taken back and the answer streams on to
// its end.
void TestChatPageState::failedCancelKeepsStreaming()
{
    Harness h;
    h.routeRoom();
    h.routeTurn();
    h.fixture.service.route(
        "GET",
        "/api/chat/runs/run-1/events",
        FakeResponse::eventStream({runSnapshot("running"),
                                   runEvent(1, "output_delta", R"({"delta":"Hi"})"),
                                   runEvent(2, "completed", "{}")},
                                  700));
    h.fixture.service.route("POST",
                            "/api/chat/runs/run-1/cancel",
                            FakeResponse::json(j(R"({"runId":"run-1","status":"running"})")));
    ChatPageState &state = h.make(kRoomSession);
    state.setComposerText(u"Plan"_s);
    QCoro::Task<> sending = state.send();
    // The run must be known before the stop. Otherwise this would test the remembered stop and not
    // a cancel that is turned down.
    QTRY_VERIFY(state.activeRunIds().contains(u"run-1"_s));
    awaitTask(state.stopSending());
    QCOMPARE(state.inlineError().value_or(QString()),
             u"Could not stop the response. Please try again."_s);
    QVERIFY(!state.canRetryError());
    QVERIFY(!state.isStopping());
    QVERIFY(!state.stopRequested());
    QVERIFY(state.isSending());
    // The token must stay untouched. If it were cancelled along with the attempt, the event stream
    // would end although the run goes on.
    QVERIFY(!state.cancelToken()->isCancelled());
    awaitTask(std::move(sending), 20000);
    QCOMPARE(h.contents(), QStringList({u"Plan"_s, u"Hi"_s}));
    QCOMPARE(state.messages().at(1)->id, u"run-1"_s);
    QVERIFY(!state.messages().at(1)->isStreaming);
}

// The first post of the turn fails, and sending the same text again must repeat the same operation
// instead of starting a second one. Both requests therefore carry one clientOperationId.
void TestChatPageState::failedAgentTurnIsResentWithItsOperationId()
{
    Harness h;
    h.routeRoom();
    // The answers are used in order: the first post fails with a 500, the second is accepted and
    // names the run.
    h.fixture.service.routeSequence(
        "POST",
        kTurnsPath,
        {FakeResponse::error(500, u"turn_failed"_s, u"Turn failed"_s),
         FakeResponse::json(j(R"({"runs":[{"runId":"run-1","status":"queued",
                                          "createdAt":"2026-01-01T10:00:00Z"}]})"))});
    h.fixture.service.route(
        "GET",
        "/api/chat/runs/run-1/events",
        FakeResponse::eventStream({runSnapshot("running"),
                                   runEvent(1, "output_delta", R"({"delta":"Done"})"),
                                   runEvent(2, "completed", "{}")}));
    ChatPageState &state = h.make(kRoomSession);
    state.setComposerText(u"Plan"_s);
    awaitTask(state.send());
    QCOMPARE(h.contents(), QStringList({u"Plan"_s, u"!Turn failed"_s}));
    // The id outlives the failure and is stored here, because the successful repeat clears it from
    // the state.
    const std::optional<QString> operation = state.pendingTurnOperationId();
    QVERIFY(operation && operation->startsWith(u"app-turn:request-"_s));

    // The text and the missing attachments are the same as before, which is what makes this a
    // repeat of the failed turn.
    awaitTask(state.sendContent(u"Plan"_s, {}), 20000);
    const QList<RecordedRequest> turns = h.fixture.service.requests("POST", kTurnsPath);
    QCOMPARE(turns.size(), 2);
    QCOMPARE_JSON(turns[0].json()["clientOperationId"], Json(*operation));
    QCOMPARE_JSON(turns[1].json()["clientOperationId"], Json(*operation));
    // The failed pair is replaced, not repeated.
    QCOMPARE(h.contents(), QStringList({u"Plan"_s, u"Done"_s}));
    QVERIFY(!state.pendingTurnOperationId());
}

// Asks for a new answer in place of the message at index 1. The row keeps its creation time, and
// with it its place in time, but loses the rating, which was given to the old text. The id is a1
// both before and after, so the rating would otherwise stay attached.
void TestChatPageState::regenerateReplacesAnswer()
{
    Harness h;
    h.routeHistory("s-1", R"([{"id":"u1","role":"user","content":"Q"},
        {"id":"a1","role":"assistant","content":"A","metadata":{"viewer_rating":"up"}}])");
    h.fixture.service.route(
        "POST",
        kChatPath,
        FakeResponse::eventStream({sse("delta", R"({"content":"A"})"),
                                   sse("done", R"({"message":{"id":"a1","content":"A2"}})")}));
    ChatPageState &state = h.make(u"s-1"_s);
    const QDateTime created = state.messages().at(1)->createdAt;
    awaitTask(state.regenerateMessage(1));
    QCOMPARE(h.contents(), QStringList({u"Q"_s, u"A2"_s}));
    QCOMPARE(state.messages().at(1)->createdAt, created);
    QVERIFY(!state.feedbackRatings().contains(u"a1"_s));
    const RecordedRequest post = h.fixture.service.requests("POST", kChatPath).constFirst();
    // The request names the answer to be replaced and repeats the question that stands before it.
    QCOMPARE_JSON(post.json()["regenerate_message_id"], Json("a1"));
    QCOMPARE_JSON(post.json()["content"], Json("Q"));
}

// When regenerating fails, the old answer has to return unchanged, with its rating. The failure is
// reported in a toast, since an error on the message would hide the answer that was kept.
void TestChatPageState::failedRegenerateRestoresAnswerAndRating()
{
    Harness h;
    h.routeHistory("s-1", R"([{"id":"u1","role":"user","content":"Q"},
        {"id":"a1","role":"assistant","content":"A","metadata":{"viewer_rating":"up"}}])");
    h.fixture.service.route(
        "POST", kChatPath, FakeResponse::eventStream({sse("error", R"({"error":"nope"})")}));
    ChatPageState &state = h.make(u"s-1"_s);
    // Holds the old message through its shared pointer, so it can still be compared in full after
    // the list has been changed and restored.
    const ChatMessagePtr original = state.messages().at(1);
    awaitTask(state.regenerateMessage(1));
    QCOMPARE(h.contents(), QStringList({u"Q"_s, u"A"_s}));
    QCOMPARE(*state.messages().at(1), *original);
    QCOMPARE(state.feedbackRatings().value(u"a1"_s), ChatFeedbackRating::up);
    QCOMPARE(h.toasts,
             QStringList(
                 {u"Could not regenerate. The previous response was kept. Please try again."_s}));
    // A reported answer is not regenerated.
    QVERIFY(!state.isSending());
}

// While a model change is on its way, a send must do nothing at all: no message, no request, and
// the draft stays. Otherwise the turn could run on the model that is just being left.
void TestChatPageState::sendDuringModelChangeDoesNothing()
{
    Harness h;
    h.routeRoom();
    h.routeTurn();
    h.fixture.service.route(
        "PUT",
        "/api/chat/rooms/r1/session-model",
        FakeResponse::json(j(R"({"roomId":"r1","logicalModelId":"claude","roomVersion":2,
                                 "revision":2,"sealed":false})"))
            .withDelay(600));
    ChatPageState &state = h.make(kRoomSession);
    QCoro::Task<> choosing = state.selectModel(u"claude"_s);
    // The answer to the change takes 600 ms, so the send below falls inside the switch once this
    // flag is set.
    QTRY_VERIFY(state.isSwitchingModel());
    state.setComposerText(u"Hello"_s);
    awaitTask(state.send());
    QVERIFY(state.messages().isEmpty());
    QCOMPARE(state.composerText(), u"Hello"_s);
    QCOMPARE(h.fixture.service.requests("POST", kTurnsPath).size(), 0);
    awaitTask(std::move(choosing));
    QCOMPARE(state.selectedModelId(), std::optional<QString>(u"claude"_s));
    QVERIFY(!state.isSwitchingModel());
    QCOMPARE(state.configuration()->logicalModelId, std::optional<QString>(u"claude"_s));
}

// Choosing a model in a new agent chat creates the room first. The first attempt fails and the
// second succeeds, and both must refer to the same reserved id, so that one chat does not turn
// into two rooms.
void TestChatPageState::modelChoiceInNewAgentChatReusesReservedId()
{
    Harness h;
    h.routeRoom();
    h.fixture.service.route(
        "GET", "/api/chat/agentic-access", FakeResponse::json(j(R"({"enabled":true})")));
    const Json room = j(R"({"roomId":"r1","activeThreadId":"t1","version":1,
                            "sessionModel":{"logicalModelId":"gpt-4o","revision":1}})");
    // First a 503, then the room. The room starts on gpt-4o, so the chosen model still has to be
    // set with the PUT below.
    h.fixture.service.routeSequence(
        "POST",
        "/api/chat/rooms/default",
        {FakeResponse::error(503, u"busy"_s, u"Busy"_s), FakeResponse::json({{"room", room}})});
    h.fixture.service.route(
        "PUT",
        "/api/chat/rooms/r1/session-model",
        FakeResponse::json(j(R"({"roomId":"r1","logicalModelId":"claude","roomVersion":2,
                                 "revision":2,"sealed":false})")));
    ChatPageState &state = h.make(std::nullopt);
    QVERIFY(state.isAgentic());
    awaitTask(state.selectModel(u"claude"_s));
    QCOMPARE(state.inlineError().value_or(QString()), u"Busy"_s);
    // After the failure the selection falls back to gpt-4o, while the reserved id stays for the
    // next attempt.
    QCOMPARE(state.selectedModelId(), std::optional<QString>(u"gpt-4o"_s));
    const std::optional<QString> reserved = state.reservedSessionId();
    QVERIFY(reserved && reserved->startsWith(u"native-"_s));
    awaitTask(state.selectModel(u"claude"_s));
    const QList<RecordedRequest> posts =
        h.fixture.service.requests("POST", "/api/chat/rooms/default");
    QCOMPARE(posts.size(), 2);
    // The operation id is built from the reserved id: native-x gives newchat-room:native-x.
    // Keeping the one therefore keeps the other.
    QCOMPARE_JSON(posts[0].json()["clientOperationId"], Json(u"newchat-room:"_s + *reserved));
    QCOMPARE_JSON(posts[1].json()["clientOperationId"], posts[0].json()["clientOperationId"]);
    // Once the room exists, its session id takes over from the reserved one. Only this success
    // counts as a change of conversation, so the counter stands at 1 after two attempts.
    QCOMPARE(state.sessionId(), std::optional<QString>(kRoomSession));
    QCOMPARE(state.selectedModelId(), std::optional<QString>(u"claude"_s));
    QCOMPARE(h.conversationChanges, 1);
}

// Switches away from s-2 and back while the history of s-1 is still on its way. The late result
// belongs to a conversation that is no longer open and must be dropped.
void TestChatPageState::switchDuringLoadDropsOldResult()
{
    Harness h;
    h.routeHistory("s-1", R"([{"id":"old","role":"user","content":"Old"}])", 400);
    h.routeHistory("s-2", R"([{"id":"new","role":"user","content":"New"}])");
    ChatPageState &state = h.make(u"s-2"_s);
    state.setSessionId(u"s-1"_s);
    // Two requests mean the first load of s-2 and the one of s-1. Only now is the slow load really
    // under way, so the switch back overtakes it.
    QTRY_VERIFY(h.fixture.service.requests("GET", kChatPath).size() == 2);
    state.setSessionId(u"s-2"_s);
    QTRY_VERIFY(!state.isLoadingMessages());
    // Longer than the 400 ms delay, so the old answer has arrived by now and had its chance to do
    // harm.
    QTest::qWait(600);
    QCOMPARE(h.contents(), QStringList({u"New"_s}));
    QVERIFY(!state.isLoadingMessages());
}

// Opening a room with a running run resumes its event stream. When the user leaves in the middle,
// the remaining events must not write into the new, empty conversation.
void TestChatPageState::switchDuringResumeStopsApplying()
{
    Harness h;
    h.routeRoom(
        R"([{"message":{"messageId":"u1","content":"Plan","createdAt":"2026-01-01T09:59:00Z"},
                      "runs":[{"runId":"run-1","status":"running","createdAt":"2026-01-01T10:00:00Z"}]}])");
    h.fixture.service.route(
        "GET",
        "/api/chat/runs/run-1/events",
        FakeResponse::eventStream({runSnapshot("running"),
                                   runEvent(1, "output_delta", R"({"delta":"One"})"),
                                   runEvent(2, "output_delta", R"({"delta":" two"})"),
                                   runEvent(3, "completed", "{}")},
                                  500));
    // Starts in a new chat, because make() waits for idle and would sit through the whole run.
    h.make(std::nullopt);
    ChatPageState &state = *h.state;
    state.setSessionId(kRoomSession);
    QTRY_VERIFY_WITH_TIMEOUT(state.isSending(), 10000);
    // Leaves only after the first piece is visible, so that the resume is surely applying events
    // at that moment.
    QTRY_VERIFY_WITH_TIMEOUT(h.contents().contains(u"One"_s), 10000);
    state.setSessionId(std::nullopt);
    QVERIFY(state.messages().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!state.isSending(), 10000);
    QTest::qWait(300);
    QVERIFY(state.messages().isEmpty());
}

// Shows the rhythm of the throttle: the first piece is applied at once, those that follow are
// collected and applied together when the window closes. The clock stands still unless the test
// moves it, so real waiting changes nothing.
void TestChatPageState::throttleAppliesFirstAndLast()
{
    Harness h(false);
    h.routeHistory("s-1", "[]");
    QList<QByteArray> deltas;
    // All ten pieces travel in one chunk, so they arrive together and nine of them fall into the
    // same window.
    QByteArray burst;
    for (int i = 1; i <= 10; ++i)
        burst += sse("delta", qPrintable(u"{\"content\":\"%1\"}"_s.arg(i)));
    h.fixture.service.route(
        "POST",
        kChatPath,
        FakeResponse::eventStream({burst, sse("done", R"({"message":{"id":"m","content":""}})")},
                                  600));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"Count"_s);
    QCoro::Task<> sending = state.send();
    QTRY_COMPARE(h.contents().value(1), u"1"_s);
    // The revision grows with each applied change, so it can tell one combined update from nine
    // single ones.
    const quint64 afterFirst = state.messagesRevision();
    QTest::qWait(200);
    // The other nine wait for the window: the first was applied at once, nothing since.
    QCOMPARE(h.contents().value(1), u"1"_s);
    QCOMPARE(state.messagesRevision(), afterFirst);
    // The window is 50 ms long. After 49 nothing may have changed, and one more closes it.
    h.clock.advance(49ms);
    QCOMPARE(h.contents().value(1), u"1"_s);
    h.clock.advance(1ms);
    // The pieces 1 to 10 joined together, brought in by a single new revision.
    QCOMPARE(h.contents().value(1), u"12345678910"_s);
    QCOMPARE(state.messagesRevision(), afterFirst + 1);
    awaitTask(std::move(sending));
    // The final answer is applied at once, with the text streamed when its own is empty.
    QCOMPARE(h.contents().value(1), u"12345678910"_s);
    QVERIFY(!state.messages().at(1)->isStreaming);
}

// An old send ends after another conversation has taken over the state. Its cleanup must leave the
// newer reply alone: sending stays true and the old text does not appear.
void TestChatPageState::staleFinishLeavesNewerReply()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    h.fixture.service.route(
        "POST",
        kChatPath,
        FakeResponse::eventStream({sse("delta", R"({"content":"Old"})"),
                                   sse("done", R"({"message":{"id":"m","content":"Old"}})")},
                                  700));
    h.routeRoom(
        R"([{"message":{"messageId":"u1","content":"Plan","createdAt":"2026-01-01T09:59:00Z"},
                      "runs":[{"runId":"run-1","status":"running","createdAt":"2026-01-01T10:00:00Z"}]}])");
    h.fixture.service.route(
        "GET",
        "/api/chat/runs/run-1/events",
        FakeResponse::eventStream({runSnapshot("running"),
                                   runEvent(1, "output_delta", R"({"delta":"Run"})"),
                                   runEvent(2, "completed", "{}")},
                                  2500));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"Go"_s);
    QCoro::Task<> sending = state.send();
    QTRY_COMPARE(h.contents().value(1), u"Old"_s);
    const std::shared_ptr<CancelToken> oldToken = state.cancelToken();
    state.setSessionId(kRoomSession);
    // A new token shows that the resume has taken over. Waiting for it makes sure the old send
    // ends after the change of owner and not before.
    QTRY_VERIFY_WITH_TIMEOUT(state.cancelToken() != oldToken, 10000);
    // The old reply ends while the resume owns the state: the resume keeps running.
    awaitTask(std::move(sending), 20000);
    QVERIFY(state.isSending());
    QVERIFY(!h.contents().contains(u"Old"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!state.isSending(), 20000);
    QCOMPARE(h.contents(), QStringList({u"Plan"_s, u"Run"_s}));
}

// A request to draw something is sent to the image model although a text model is selected. The
// answer comes from a media job, which is created with a POST and then asked for its result, so
// the chat path is never used.
void TestChatPageState::imageRequestGoesToImageModel()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    h.fixture.service.route(
        "POST", "/api/media/generations", FakeResponse::json(j(R"({"id":"job-1"})")));
    h.fixture.service.route(
        "GET",
        "/api/media/generations/job-1",
        FakeResponse::json(j(R"({"status":"succeeded","data":[{"url":"https://img/x.png"}]})")));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"Draw a cat"_s);
    // The preview is there as soon as the text is typed. The same sentence then serves as the
    // notice during the send.
    QCOMPARE(state.composerRoutingPreview().value_or(QString()),
             u"Text model selected; images will use Flux."_s);
    QCoro::Task<> sending = state.send();
    QTRY_VERIFY(state.isSending());
    // Sending is on but cannot be stopped, unlike a streamed answer.
    QVERIFY(!state.canStop());
    QCOMPARE(state.routingNotice().value_or(QString()),
             u"Text model selected; images will use Flux."_s);
    awaitTask(std::move(sending), 20000);
    QCOMPARE(h.contents(),
             QStringList({u"Draw a cat"_s, u"![Generated image](https://img/x.png)"_s}));
    const ChatMessage &answer = *state.messages().at(1);
    // The message takes the id of the job, and its metadata keeps the prompt and the image model
    // beside it.
    QCOMPARE(answer.id, u"job-1"_s);
    QCOMPARE_JSON(*answer.metadata,
                  j(R"({"job_id":"job-1","image_prompt":"Draw a cat","image_model":"flux"})"));
    QCOMPARE(h.fixture.service.requests("POST", kChatPath).size(), 0);
    QCOMPARE_JSON(h.fixture.service.requests("POST", "/api/media/generations").constFirst().json(),
                  j(R"({"model":"flux","prompt":"Draw a cat"})"));
}

// A model that was refused stays in the list, marked as unavailable, but cannot remain selected.
// Loading the models again moves the selection to the default.
void TestChatPageState::deniedModelIsReplaced()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    ChatPageState &state = h.make(u"s-1"_s);
    awaitTask(state.selectModel(u"claude"_s));
    state.markModelDenied(u"claude"_s);
    const QList<ChatModelInfo> models = awaitTask(state.loadModels());
    QVERIFY(std::any_of(models.cbegin(), models.cend(), [](const ChatModelInfo &model) {
        return model.id == u"claude" && model.unavailable;
    }));
    QCOMPARE(state.selectedModelId(), std::optional<QString>(u"gpt-4o"_s));
}

// Sends 5000 pieces of two characters in a single chunk. The final message is empty, so the
// content must be the joined pieces, 10000 characters.
void TestChatPageState::longAnswerReceivedAtOnce()
{
    // Thousands of frames that are all there already pass without suspending; the stack must
    // not grow with them.
    Harness h;
    h.routeHistory("s-1", "[]");
    QByteArray body;
    for (int i = 0; i < 5000; ++i)
        body += sse("delta", R"({"content":"ab"})");
    body += sse("done", R"({"message":{"id":"m","content":""}})");
    h.fixture.service.route("POST", kChatPath, FakeResponse::eventStream({body}));
    ChatPageState &state = h.make(u"s-1"_s);
    state.setComposerText(u"Long"_s);
    awaitTask(state.send(), 60000);
    QCOMPARE(state.messages().size(), 2);
    QCOMPARE(state.messages().at(1)->content.size(), 10000);
}

// The room lists a running run, but its events answer with 404. The resume has to end with an
// error that can be retried and must not leave the state sending for good.
void TestChatPageState::failedRunEndsTheResume()
{
    Harness h;
    h.routeRoom(
        R"([{"message":{"messageId":"u1","content":"Plan","createdAt":"2026-01-01T09:59:00Z"},
                      "runs":[{"runId":"run-1","status":"running","createdAt":"2026-01-01T10:00:00Z"}]}])");
    h.fixture.service.route("GET",
                            "/api/chat/runs/run-1/events",
                            FakeResponse::error(404, u"run_missing"_s, u"Run not found"_s));
    // Opened in a new chat first, so that the switch below starts the resume under the eyes of the
    // test and not inside make().
    h.make(std::nullopt);
    ChatPageState &state = *h.state;
    state.setSessionId(kRoomSession);
    // The watch reads a stream, whose error body stays undecoded.
    QTRY_COMPARE_WITH_TIMEOUT(state.inlineError().value_or(QString()), u"Request failed"_s, 10000);
    QVERIFY(state.canRetryError());
    QTRY_VERIFY(!state.isSending());
}

// Destroying the state ends its own work but not the run on the service. The token is cancelled
// and the open send finishes, yet no cancel request may go out, so the answer can still be picked
// up later.
void TestChatPageState::disposalLeavesRunsRunning()
{
    Harness h;
    h.routeRoom();
    h.routeTurn();
    h.fixture.service.route(
        "GET",
        "/api/chat/runs/run-1/events",
        FakeResponse::eventStream({runSnapshot("running"),
                                   runEvent(1, "output_delta", R"({"delta":"Hi"})"),
                                   runEvent(2, "completed", "{}")},
                                  1500));
    ChatPageState &state = h.make(kRoomSession);
    state.setComposerText(u"Plan"_s);
    QCoro::Task<> sending = state.send();
    QTRY_VERIFY(state.activeRunIds().contains(u"run-1"_s));
    // A shared copy of the token, because the state that holds it is gone on the next line. From
    // there on the reference called state must not be used.
    const std::shared_ptr<CancelToken> token = state.cancelToken();
    h.state.reset();
    QVERIFY(token->isCancelled());
    // The coroutine was suspended when its state went away. It has to come to an end by itself
    // within the timeout, without touching the destroyed object.
    awaitTask(std::move(sending), 5000);
    QTest::qWait(100);
    QCOMPARE(h.fixture.service.requests("POST", "/api/chat/runs/run-1/cancel").size(), 0);
}

// Without an organisation a send is refused before anything is posted. The draft stays and the
// preparing flag is released, so the user can try again.
void TestChatPageState::noOrganizationRefusesTheSend()
{
    Harness h;
    h.routeHistory("s-1", "[]");
    // The profile now names no organisation, and provisioning one does not help.
    h.fixture.setMemberships(Json::array());
    // The empty object names no organisation either, so an attempt to set one up during the send
    // changes nothing.
    h.fixture.service.route(
        "POST", "/api/organizations/provision-personal", FakeResponse::json(Json::object()));
    // The profile is read again so that the session takes in the emptied memberships before the
    // state is made.
    awaitTask(h.fixture.controller->loadProfile());
    ChatPageState &state = h.make(u"s-1"_s);
    QVERIFY(!state.hasOrganizationContext());
    state.setComposerText(u"Hello"_s);
    awaitTask(state.send());
    QCOMPARE(state.inlineError().value_or(QString()),
             u"Signed in, but account details could not be loaded."_s);
    QVERIFY(state.messages().isEmpty());
    QCOMPARE(state.composerText(), u"Hello"_s);
    QVERIFY(!state.isPreparingSend());
    QCOMPARE(h.fixture.service.requests("POST", kChatPath).size(), 0);
}

QTEST_MAIN(TestChatPageState)
#include "tst_chat_page_state.moc"

void TestChatPageState::dictationMerges_data()
{
    // The columns are the draft before dictation, the transcripts in order, a text typed after the
    // first of them, and the composer at the end. An empty typedMeanwhile means nothing is typed.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QString>("typedMeanwhile");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty draft takes the transcript alone")
        << QString() << QStringList{u"hello"_s} << QString() << u"hello"_s;
    QTest::newRow("draft, one space, transcript")
        << u"Dear team,"_s << QStringList{u"see you"_s} << QString() << u"Dear team, see you"_s;
    // White space at the end of the draft, line breaks included, gives way to the single joining
    // space, so "Note:  \n " and "buy milk" become "Note: buy milk".
    QTest::newRow("trailing white space of the draft is dropped")
        << u"Note:  \n "_s << QStringList{u"buy milk"_s} << QString() << u"Note: buy milk"_s;
    // Each transcript is joined to the draft from before the dictation, not to the composer as it
    // stands. Otherwise "Plan" would grow to "Plan a a trip" and so on.
    QTest::newRow("each result replaces the previous one")
        << u"Plan"_s << QStringList{u"a"_s, u"a trip"_s, u"a trip to Oslo"_s} << QString()
        << u"Plan a trip to Oslo"_s;
    QTest::newRow("the transcript is trimmed")
        << u"Hi"_s << QStringList{u"  there  "_s} << QString() << u"Hi there"_s;
    // A transcript of blanks counts as nothing, so not even the joining space is added to "Keep".
    QTest::newRow("a blank result changes nothing")
        << u"Keep"_s << QStringList{u"   "_s} << QString() << u"Keep"_s;
    // The typed words are lost by rule: the second transcript is again joined to "Base", and "Base
    // one typed" plays no part in the result.
    QTest::newRow("typing during dictation is overwritten by the next result")
        << u"Base"_s << QStringList{u"one"_s, u"one two"_s} << u"Base one typed"_s
        << u"Base one two"_s;
    QTest::newRow("a draft of white space counts as empty")
        << u"   "_s << QStringList{u"words"_s} << QString() << u"words"_s;
}

// Runs each row through a real toggle of the voice input, with ScriptedSpeechInput as the source
// of the words.
void TestChatPageState::dictationMerges()
{
    QFETCH(QString, before);
    QFETCH(QStringList, results);
    QFETCH(QString, typedMeanwhile);
    QFETCH(QString, expected);

    Harness h;
    ScriptedSpeechInput *speech = nullptr;
    h.speechFactory = [&speech] {
        auto input = std::make_unique<ScriptedSpeechInput>();
        // Keeps a plain pointer for speaking, while the ownership passes to the state with the
        // returned object. The pointer is good only as long as the state keeps that input.
        speech = input.get();
        return input;
    };
    ChatPageState &state = h.make(std::nullopt);
    // The input has to be created while the state is set up. If that were put off until the first
    // toggle, the pointer would still be null here.
    QVERIFY(speech);
    state.setComposerText(before);
    // The draft is set before the toggle, because the text in the composer at the start of the
    // dictation is what the transcripts are joined to.
    awaitTask(state.toggleVoiceInput());
    QVERIFY(state.isListening());
    for (qsizetype i = 0; i < results.size(); ++i) {
        speech->say(results.at(i));
        // The typing falls between the first transcript and the second, so only a row with at
        // least two transcripts can show what becomes of it.
        if (i == 0 && !typedMeanwhile.isEmpty())
            state.setComposerText(typedMeanwhile);
    }
    QCOMPARE(state.composerText(), expected);
    // The caret goes to the end with every result: each one is a seed.
    QVERIFY(state.composerSeed() > 0 || results.join(QString()).trimmed().isEmpty());
}
