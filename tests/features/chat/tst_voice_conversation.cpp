/*
 * Runs voice calls without a real room: canned HTTP answers serve the session requests, and a
 * scripted client plays the room and its agent. A call goes from start(), which posts for
 * credentials and joins with them, through the session's reports, which the controller turns into
 * a phase, an error text and a list of turns, to end(), which takes the room down and sends a
 * DELETE naming it. Tests change the scripted session directly and then compare what the
 * controller or the page shows. The page tests check that hanging up, deleting the page and
 * quitting lead to the same ending.
 */
#include "chat_service_fixture.h"
#include "voice_page_window.h"

#include "features/chat/voice/live_kit_session_credentials.h"
#include "features/chat/voice/live_kit_session_service.h"
#include "features/chat/voice/live_kit_voice_conversation_controller.h"
#include "features/chat/voice/voice_conversation_page.h"
#include "features/chat/voice/voice_report_targets.h"
#include "features/chat/voice/voice_texts.h"

#include "platform/navigation/app_navigator.h"
#include "platform/voice/scripted_voice_room_client.h"

#include "core/app_exception.h"
#include "core/app_quit_gate.h"
#include "core/format_exception.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

#include "support/debug_print_capture.h"
#include "support/dev_service/chat.h"
#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using Phase = VoiceConversationPhase;

namespace {

// The answer to a session request. Tests find token-1, room-7 and agent-x again in the joined
// session and in the DELETE body, so changing a value here means changing those expectations.
const Json kCredentials{{"server_url", "wss://voice.example.invalid"},
                        {"participant_token", "token-1"},
                        {"participant_name", "Ada"},
                        {"room_name", "room-7"},
                        {"agent_name", "agent-x"}};

// A controller on the fixture's service and a scripted room client.
struct VoiceFixture
{
    VoiceFixture()
    {
        // These are defaults. A test can route the same path again after building the fixture, as
        // long as it does so before the request is sent.
        service.service.route("POST", "/api/livekit/session", FakeResponse::json(kCredentials));
        service.service.route("DELETE", "/api/livekit/session", FakeResponse::json(Json::object()));
        sessions = std::make_unique<LiveKitSessionService>(*service.client);
        // The callback looks at prepare when a session is made, not when the fixture is built. A
        // test can therefore set prepare afterwards, up to the start of the call.
        client =
            std::make_shared<ScriptedVoiceRoomClient>([this](ScriptedVoiceAgentSession &session) {
                if (prepare)
                    prepare(session);
            });
        controller = new LiveKitVoiceConversationController(
            *sessions,
            client,
            service.clock,
            VoiceConversationRequest{u"session-1"_s, u"en-US"_s, u"model-a"_s});
    }
    // The controller can delete itself after its page is gone. The QPointer is null by then, and
    // deleting null does nothing, so there is no double delete.
    ~VoiceFixture() { delete controller.data(); }

    // Null until the controller has its credentials and joins, so tests that let the page start
    // the call wait for it first.
    ScriptedVoiceAgentSession *session() const { return client->lastSession(); }
    // Counts the requests to close the server's room; exactly one is expected for a call that got
    // credentials, however it ended.
    qsizetype deletes() const
    {
        return service.service.requests("DELETE", "/api/livekit/session").size();
    }

    ChatServiceFixture service;
    // The close limit's clock, still unless a test moves it.
    ManualClock voiceClock;
    std::unique_ptr<LiveKitSessionService> sessions;
    std::shared_ptr<ScriptedVoiceRoomClient> client;
    std::function<void(ScriptedVoiceAgentSession &)> prepare;
    QPointer<LiveKitVoiceConversationController> controller;
};

} // namespace

// The tests go from reading credentials through the controller alone to the page and its pictures.
// Qt Test runs them in declaration order, and each test builds its own fixture, so none relies on
// another having run.
class TestVoiceConversation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void credentialsReading_data();
    void credentialsReading();
    void missingTokenFails();
    void createSessionSendsOnlyPresentValues_data();
    void createSessionSendsOnlyPresentValues();
    void startJoinsWithTheCredentials();
    void phaseRules_data();
    void phaseRules();
    void blankMessagesAreDropped();
    void microphoneWithoutParticipant();
    void clientFailsAfterTheCredentials();
    void hangUpWhileCredentialsAreRequested();
    void tokenAfterTheEndFails();
    void endIsSingleFlightAndDisconnects();
    void serverRoomCloseLimit();
    void pageHangsUpOncePoppingOnce();
    void leavingThePageEndsTheCall();
    void quittingEndsTheCallFirst();
    void pageFollowsTheController();
    void reportTargets();
    void developmentServiceAnswersTheCall();
    void screenshots_data();
    void screenshots();
};

void TestVoiceConversation::credentialsReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("serverUrl");
    QTest::addColumn<QString>("agentName");
    // The snake-case URL is present but blank, so the camel-case one is used, with the spaces
    // around it removed. No agent name is given, which brings in the default name.
    QTest::newRow("camel over blank snake")
        << QByteArray(R"({"server_url":"  ","serverUrl":" wss://a ","participant_token":"t"})")
        << u"wss://a"_s << u"kestrin-voice"_s;
    // With both spellings filled in, the snake-case URL wins. Token and agent name come in camel
    // case here, so the two spellings can be mixed within one answer.
    QTest::newRow("snake first")
        << QByteArray(
               R"({"server_url":"wss://s","serverUrl":"wss://c","participantToken":"t","agentName":"x"})")
        << u"wss://s"_s << u"x"_s;
}

void TestVoiceConversation::credentialsReading()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, serverUrl);
    QFETCH(QString, agentName);
    // parseJson() gives an optional that is dereferenced unchecked, so the rows must hold valid
    // JSON.
    const LiveKitSessionCredentials credentials =
        LiveKitSessionCredentials::fromJson(*parseJson(json));
    QCOMPARE(credentials.serverUrl, serverUrl);
    QCOMPARE(credentials.agentName, agentName);
    QCOMPARE(credentials.participantToken, u"t"_s);
}

// A failed start does not throw to its caller: the awaited task completes normally, and the
// failure is found in the phase and the error text.
void TestVoiceConversation::missingTokenFails()
{
    VoiceFixture fixture;
    fixture.service.service.route(
        "POST", "/api/livekit/session", FakeResponse::json(Json{{"server_url", "wss://a"}}));
    awaitTask(fixture.controller->start());
    QCOMPARE(fixture.controller->phase(), Phase::error);
    QCOMPARE(fixture.controller->errorMessage().value_or(QString()),
             u"LiveKit session response is invalid."_s);
    // The answer is rejected before the room client is asked for a session.
    QVERIFY(!fixture.session());
    // A later start does not retry.
    awaitTask(fixture.controller->start());
    QCOMPARE(fixture.service.service.requests("POST", "/api/livekit/session").size(), 1);
}

void TestVoiceConversation::createSessionSendsOnlyPresentValues_data()
{
    QTest::addColumn<std::optional<QString>>("sessionId");
    QTest::addColumn<std::optional<QString>>("model");
    QTest::addColumn<QByteArray>("expected");
    // No session id means a new conversation: the key is missing from the body, not sent as null.
    QTest::newRow("new conversation") << std::optional<QString>() << std::optional(u"m"_s)
                                      << QByteArray(R"({"locale":"zh-CN","model":"m"})");
    // An empty text is treated like a missing one. The locale is sent in all three rows.
    QTest::newRow("empty texts left out") << std::optional(QString()) << std::optional(QString())
                                          << QByteArray(R"({"locale":"zh-CN"})");
    QTest::newRow("all")
        << std::optional(u"s-1"_s) << std::optional(u"m"_s)
        << QByteArray(R"({"conversation_session_id":"s-1","locale":"zh-CN","model":"m"})");
}

void TestVoiceConversation::createSessionSendsOnlyPresentValues()
{
    QFETCH(std::optional<QString>, sessionId);
    QFETCH(std::optional<QString>, model);
    QFETCH(QByteArray, expected);
    ChatServiceFixture fixture;
    fixture.service.route("POST", "/api/livekit/session", FakeResponse::json(kCredentials));
    LiveKitSessionService service(*fixture.client);
    const LiveKitSessionCredentials credentials =
        awaitTask(service.createSession(sessionId, u"zh-CN"_s, model));
    QCOMPARE(credentials.roomName, u"room-7"_s);
    // Both sides are compared as parsed JSON, so key order and spacing in the body do not matter.
    QVERIFY(*parseJson(fixture.service.lastRequest().body) == *parseJson(expected));
}

void TestVoiceConversation::startJoinsWithTheCredentials()
{
    VoiceFixture fixture;
    awaitTask(fixture.controller->start());
    ScriptedVoiceAgentSession *session = fixture.session();
    QVERIFY(session);
    QCOMPARE(session->agentName(), u"agent-x"_s);
    QVERIFY(!session->options().preConnectAudio);
    QCOMPARE(session->options().agentConnectTimeout, std::chrono::milliseconds(20'000));
    // The credentials fetched by start() serve as the first token, so joining takes one token.
    QCOMPARE(session->tokens().size(), 1);
    QCOMPARE(session->tokens().constFirst().participantToken, u"token-1"_s);
    QCOMPARE(session->tokens().constFirst().roomName, u"room-7"_s);
    // Joining alone does not make the call ready: the phase stays connecting until the agent
    // reports a state such as listening.
    QCOMPARE(fixture.controller->phase(), Phase::connecting);
    // There is no local participant yet, so this is the wanted state, which starts as on.
    QVERIFY(fixture.controller->isMicrophoneEnabled());
    // Starting again shares the one start.
    awaitTask(fixture.controller->start());
    QCOMPARE(fixture.client->sessions().size(), 1);
}

// The rows fix an order of precedence. A session error beats an agent failure, a failure beats the
// connection, and a lost connection beats the agent's state.
void TestVoiceConversation::phaseRules_data()
{
    QTest::addColumn<bool>("error");
    QTest::addColumn<VoiceAgentFailure>("failure");
    QTest::addColumn<VoiceConnectionState>("connection");
    QTest::addColumn<VoiceAgentState>("agent");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<QString>("message");
    using C = VoiceConnectionState;
    using A = VoiceAgentState;
    using F = VoiceAgentFailure;
    // The agent has also left, yet the text is that of the session error, built from its kind and
    // the "refused" passed in the test.
    QTest::newRow("session error first") << true << F::left << C::connected << A::speaking
                                         << Phase::error << u"Connection failed: refused"_s;
    QTest::newRow("agent timed out") << false << F::timedOut << C::connected << A::listening
                                     << Phase::error << u"Agent did not connect"_s;
    QTest::newRow("agent left") << false << F::left << C::connected << A::listening << Phase::error
                                << u"Agent left the room unexpectedly"_s;
    // The agent's last state is still speaking, but it means nothing without a connection.
    QTest::newRow("disconnected") << false << F::none << C::disconnected << A::speaking
                                  << Phase::connecting << QString();
    // Reconnecting does not reset the phase; the agent's state keeps deciding. The speaking row
    // below shows the same for a connection that is still being made.
    QTest::newRow("reconnecting listening")
        << false << F::none << C::reconnecting << A::listening << Phase::listening << QString();
    QTest::newRow("thinking") << false << F::none << C::connected << A::thinking << Phase::thinking
                              << QString();
    QTest::newRow("speaking") << false << F::none << C::connecting << A::speaking << Phase::speaking
                              << QString();
    // An idle agent counts as not ready yet, just like one that has reported nothing.
    QTest::newRow("idle") << false << F::none << C::connected << A::idle << Phase::connecting
                          << QString();
    QTest::newRow("not reported") << false << F::none << C::connected << A::none
                                  << Phase::connecting << QString();
}

void TestVoiceConversation::phaseRules()
{
    QFETCH(bool, error);
    QFETCH(VoiceAgentFailure, failure);
    QFETCH(VoiceConnectionState, connection);
    QFETCH(VoiceAgentState, agent);
    QFETCH(Phase, phase);
    QFETCH(QString, message);
    VoiceFixture fixture;
    awaitTask(fixture.controller->start());
    ScriptedVoiceAgentSession *session = fixture.session();
    QSignalSpy changes(fixture.controller.data(), &VoiceConversationController::changed);
    // The setters run in turn and the controller follows each one, so the phase passes through
    // values the row does not name. The comparison is made after the last setter.
    session->setConnectionState(connection);
    session->setAgentState(agent);
    session->setAgentFailure(failure);
    if (error)
        session->setError(VoiceSessionError{VoiceSessionError::Kind::connection, u"refused"_s});
    QCOMPARE(fixture.controller->phase(), phase);
    QCOMPARE(fixture.controller->errorMessage().value_or(QString()), message);
    // Three setters run in every row, and the controller must signal at least that often. The
    // error rows may add a fourth signal.
    QVERIFY(changes.size() >= 3);
    // A later change that clears the error leaves the error phase.
    session->setError(std::nullopt);
    session->setAgentFailure(VoiceAgentFailure::none);
    session->setConnectionState(VoiceConnectionState::connected);
    session->setAgentState(VoiceAgentState::listening);
    QCOMPARE(fixture.controller->phase(), Phase::listening);
    QVERIFY(!fixture.controller->errorMessage());
}

void TestVoiceConversation::blankMessagesAreDropped()
{
    VoiceFixture fixture;
    awaitTask(fixture.controller->start());
    ScriptedVoiceAgentSession *session = fixture.session();
    session->addMessage({u"1"_s, VoiceReceivedMessage::Kind::userTranscript, u"Hello"_s});
    // Three spaces count as blank, so message 2 leaves no turn and the ids in the result go from 1
    // to 3.
    session->addMessage({u"2"_s, VoiceReceivedMessage::Kind::agentTranscript, u"   "_s});
    session->addMessage({u"3"_s, VoiceReceivedMessage::Kind::userInput, u"typed"_s});
    session->addMessage({u"4"_s, VoiceReceivedMessage::Kind::agentTranscript, u"Hi there"_s});
    // The flag says whether the user spoke. Transcribed speech and typed input both count as the
    // user's, and the turns keep the order in which the messages came.
    const QList<VoiceConversationTurn> expected{
        {u"1"_s, true, u"Hello"_s}, {u"3"_s, true, u"typed"_s}, {u"4"_s, false, u"Hi there"_s}};
    QCOMPARE(fixture.controller->turns(), expected);
    awaitTask(fixture.controller->sendText(u"  more  "_s));
    awaitTask(fixture.controller->sendText(u"   "_s));
    // The text is trimmed before it is sent, so "  more  " goes out as "more". The blank one never
    // reaches the session, which leaves a single text entry among its calls.
    QCOMPARE(session->calls().filter(u"text:"_s), QStringList{u"text:more"_s});
}

// The controller keeps a wish for the microphone and the session has its real state. The wish is
// reported while there is no local participant, the real state after that.
void TestVoiceConversation::microphoneWithoutParticipant()
{
    VoiceFixture fixture;
    awaitTask(fixture.controller->start());
    ScriptedVoiceAgentSession *session = fixture.session();
    awaitTask(fixture.controller->setMicrophoneEnabled(false));
    QVERIFY(!fixture.controller->isMicrophoneEnabled());
    // With nobody in the room to switch off, the request is remembered and not passed to the
    // session.
    QVERIFY(session->calls().filter(u"microphone"_s).isEmpty());
    // With a participant the actual state counts, not the wish.
    session->setLocalParticipant(true, true);
    QVERIFY(fixture.controller->isMicrophoneEnabled());
    // The switch now has no effect in the room. The call is still made, but the controller goes on
    // reporting on, since that is what the microphone does.
    session->setMicrophoneStuck(true);
    awaitTask(fixture.controller->setMicrophoneEnabled(false));
    QCOMPARE(session->calls().filter(u"microphone"_s), QStringList{u"microphone:off"_s});
    QVERIFY(fixture.controller->isMicrophoneEnabled());
}

// The server has already made its room when the client fails, so the ending must still close it
// although no session was ever created.
void TestVoiceConversation::clientFailsAfterTheCredentials()
{
    // A room client whose library cannot be loaded.
    class FailingRoomClient : public VoiceRoomClient
    {
    public:
        std::unique_ptr<VoiceAgentSession>
        createAgentSession(QString, VoiceSessionOptions, TokenSource) override
        {
            // Thrown while the session is being made, after the credentials arrived. start() has
            // to catch it and show its text unchanged as the error.
            throw AppException(u"Could not load libkestrin_voice_web.so"_s);
        }
    };
    ChatServiceFixture fixture;
    fixture.service.route("POST", "/api/livekit/session", FakeResponse::json(kCredentials));
    fixture.service.route("DELETE", "/api/livekit/session", FakeResponse::json(Json::object()));
    LiveKitSessionService service(*fixture.client);
    ManualClock still;
    // The factory hands over ownership, so a unique_ptr holds the controller here, unlike in the
    // fixture.
    std::unique_ptr<VoiceConversationController> controller(
        createLiveKitVoiceConversationController(
            service,
            std::make_shared<FailingRoomClient>(),
            still,
            VoiceConversationRequest{std::nullopt, u"en-US"_s, u"m"_s}));
    awaitTask(controller->start());
    QCOMPARE(fixture.service.requests("POST", "/api/livekit/session").size(), 1);
    QCOMPARE(controller->phase(), Phase::error);
    QCOMPARE(controller->errorMessage().value_or(QString()),
             u"Could not load libkestrin_voice_web.so"_s);
    awaitTask(controller->end());
    // Ending also works from the error phase and replaces it.
    QCOMPARE(controller->phase(), Phase::ended);
    QTRY_COMPARE(fixture.service.requests("DELETE", "/api/livekit/session").size(), 1);
    const QList<RecordedRequest> deletes =
        fixture.service.requests("DELETE", "/api/livekit/session");
    // The room name from the credentials is all the DELETE body holds, and the server needs it to
    // know which room to close.
    QVERIFY(*parseJson(deletes.constFirst().body) == Json({{"room_name", "room-7"}}));
}

void TestVoiceConversation::hangUpWhileCredentialsAreRequested()
{
    VoiceFixture fixture;
    fixture.service.service.route(
        "POST", "/api/livekit/session", FakeResponse::json(kCredentials).withDelay(200));
    QSignalSpy changes(fixture.controller.data(), &VoiceConversationController::changed);
    // The task runs at once up to its first suspension, so the request is under way and the phase
    // is set before the next line. It is kept in a variable because it has to be awaited after the
    // ending.
    QCoro::Task<> start = fixture.controller->start();
    QCOMPARE(fixture.controller->phase(), Phase::connecting);
    awaitTask(fixture.controller->end());
    awaitTask(std::move(start));
    QCOMPARE(fixture.controller->phase(), Phase::ended);
    // The credentials arrived after the hang-up, so they must not be used to join.
    QVERIFY(!fixture.session());
    // The start never reached the error phase.
    for (int index = 0; index < changes.size(); ++index)
        QVERIFY(!fixture.controller->errorMessage());
    // The room name is known just from the delayed answer, so the DELETE can follow only after
    // that answer has come. Skipping it would leave a room on the server that nobody entered.
    QTRY_COMPARE(fixture.deletes(), 1);
    const QByteArray body =
        fixture.service.service.requests("DELETE", "/api/livekit/session").constFirst().body;
    QVERIFY(*parseJson(body) == Json({{"room_name", "room-7"}}));
}

void TestVoiceConversation::tokenAfterTheEndFails()
{
    // The room asks for a token again while the call ends (a reconnect).
    VoiceFixture second;
    // Keeps the start of the session pending until releaseStart(), so that the ending begins while
    // the call is still being joined.
    second.prepare = [](ScriptedVoiceAgentSession &made) {
        made.holdStart();
    };
    QCoro::Task<> start = second.controller->start();
    // Without this wait the ending could come before a session exists, which is the case of the
    // hang-up during the credentials request.
    QTRY_VERIFY(second.session() && second.session()->isStartHeld());
    ScriptedVoiceAgentSession *held = second.session();
    QCoro::Task<> end = second.controller->end();
    awaitTask(held->requestToken());
    // Once the ending has begun, a token request is refused with this text instead of fetching new
    // credentials.
    QCOMPARE(held->tokenFailures(), QStringList{u"Voice conversation ended"_s});
    // Has to come before start is awaited, which could not complete while the session's start is
    // held.
    held->releaseStart();
    awaitTask(std::move(start));
    awaitTask(std::move(end));
    QCOMPARE(second.controller->phase(), Phase::ended);
}

void TestVoiceConversation::endIsSingleFlightAndDisconnects()
{
    VoiceFixture fixture;
    awaitTask(fixture.controller->start());
    // A QPointer, because the ending destroys the session and the test checks for that.
    QPointer<ScriptedVoiceAgentSession> session = fixture.session();
    // Makes one step in the middle of the teardown fail, to show that it does not stop the steps
    // after it.
    session->failStep(u"end"_s);
    DebugPrintCapture capture;
    QCoro::Task<> first = fixture.controller->end();
    // Called while the first ending is still running. Both tasks must complete, but the steps and
    // the DELETE happen once.
    QCoro::Task<> second = fixture.controller->end();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    QVERIFY(!session);
    // The steps after a failing end still run; the session is then forgotten.
    const QStringList expected{
        u"start"_s, u"stopLocal"_s, u"stopRemote"_s, u"end"_s, u"dispose"_s, u"disposeRoom"_s};
    // Read from the client, since the session and its own list of calls are gone. Each step
    // appears once in spite of the two calls to end().
    QCOMPARE(fixture.client->callLog(), expected);
    QTRY_COMPARE(fixture.deletes(), 1);
    QCOMPARE(fixture.controller->phase(), Phase::ended);
    // Disconnecting and releasing report their failures separately. Only the end step failed here,
    // so the second message must be absent.
    QVERIFY(capture.lines().join(u'\n').contains(
        u"[voice] Failed to disconnect cleanly from the room."_s));
    QVERIFY(!capture.lines().join(u'\n').contains(u"[voice] Failed to release room resources."_s));
    // Once ending, nothing changes any more.
    awaitTask(fixture.controller->setMicrophoneEnabled(false));
    fixture.controller->setKeyboardVisible(true);
    // Still on, since the request to switch it off came too late and was ignored; the keyboard
    // stays hidden for the same reason.
    QVERIFY(fixture.controller->isMicrophoneEnabled());
    QVERIFY(!fixture.controller->isKeyboardVisible());
}

// A server that is slow to close its room must not hold up the user: the call ends anyway, and the
// failed close is just logged.
void TestVoiceConversation::serverRoomCloseLimit()
{
    VoiceFixture fixture;
    fixture.service.service.route(
        "DELETE", "/api/livekit/session", FakeResponse::json(Json::object()).withDelay(3000));
    awaitTask(fixture.controller->start());
    DebugPrintCapture capture;
    QCoro::Task<> ending = fixture.controller->end();
    // The first request is the POST of the start and the second is the DELETE, so the close is
    // known to be under way from here on.
    QVERIFY(fixture.service.service.waitForRequests(2));
    fixture.voiceClock.advance(LiveKitVoiceConversationController::kServerRoomCloseLimit);
    // The answer to the DELETE takes 3000 ms, so an ending that waited for it would miss this
    // limit of 1000 ms.
    awaitTask(std::move(ending), 1000);
    QCOMPARE(fixture.controller->phase(), Phase::ended);
    QVERIFY(
        fixture.service.waits.contains(LiveKitVoiceConversationController::kServerRoomCloseLimit));
    QVERIFY(capture.lines().join(u'\n').contains(u"[voice] Failed to close the server room."_s));
}

void TestVoiceConversation::pageHangsUpOncePoppingOnce()
{
    VoiceFixture fixture;
    AppStringsScope scope(AppStrings::english());
    auto *navigator = new AppNavigator(&scope);
    // The page below the call. It has to be there so that a second pop would have something to
    // remove and would show in the depth.
    navigator->push(AppRoute::page(new QWidget, u"chat"_s));
    auto *page = new VoiceConversationPage(fixture.controller);
    navigator->push(AppRoute::page(page, u"voice"_s));
    scope.resize(480, 720);
    scope.show();
    // Nothing here calls start(): the page does it, and this waits until the session exists.
    QTRY_VERIFY(fixture.session());
    QSignalSpy popped(navigator, &AppNavigator::routePopped);
    auto *appBarHangUp = page->findChild<QToolButton *>(u"voice-conversation-hang-up"_s);
    auto *endButton = page->findChild<QAbstractButton *>(u"voice-conversation-end"_s);
    QVERIFY(appBarHangUp && endButton);
    QCOMPARE(appBarHangUp->toolTip(), u"End conversation"_s);
    QTest::mouseClick(appBarHangUp, Qt::LeftButton);
    // The second click lands while the first hang-up is still in progress, or after it. Either way
    // it must not pop another page.
    QTest::mouseClick(endButton, Qt::LeftButton);
    QTRY_COMPARE(navigator->depth(), 1);
    // Leaves time for a second pop that might come late; checking at once could miss it.
    QTest::qWait(20);
    QCOMPARE(popped.size(), 1);
    QTRY_COMPARE(fixture.deletes(), 1);
}

// The page is deleted while the call runs, and nothing else in this test ends the call or deletes
// the controller. The quit gate therefore has to know about the ending in progress.
void TestVoiceConversation::quittingEndsTheCallFirst()
{
    ChatServiceFixture fixture;
    fixture.service.route("POST", "/api/livekit/session", FakeResponse::json(kCredentials));
    fixture.service.route(
        "DELETE", "/api/livekit/session", FakeResponse::json(Json::object()).withDelay(300));
    LiveKitSessionService service(*fixture.client);
    ManualClock still;
    auto client = std::make_shared<ScriptedVoiceRoomClient>();
    // The QPointer only observes; the controller is expected to delete itself.
    QPointer<LiveKitVoiceConversationController> controller =
        new LiveKitVoiceConversationController(
            service, client, still, VoiceConversationRequest{u"s-1"_s, u"en-US"_s, u"m"_s});
    // The window closes during the call: its page goes, then the application's quit gate
    // lets the call end before quitting.
    auto *page = new VoiceConversationPage(controller);
    QTRY_VERIFY(client->lastSession());
    delete page;
    // The controller outlives its page, because it still has to take the room down.
    QVERIFY(controller);
    awaitTask(AppQuitGate::instance().finishBlockers());
    // Ended as hanging up ends it, before the application is gone.
    QCOMPARE(fixture.service.requests("DELETE", "/api/livekit/session").size(), 1);
    QVERIFY(client->callLog().contains(u"disposeRoom"_s));
    QTRY_VERIFY(!controller);
}

void TestVoiceConversation::leavingThePageEndsTheCall()
{
    VoiceFixture fixture;
    auto *page = new VoiceConversationPage(fixture.controller);
    QTRY_VERIFY(fixture.session());
    delete page;
    QVERIFY(fixture.controller);
    // Disposed at once, yet still alive: the object stays until the asynchronous ending is done.
    QVERIFY(fixture.controller->isDisposed());
    QTRY_COMPARE(fixture.deletes(), 1);
    // The controller goes once its ending finished.
    QTRY_VERIFY(!fixture.controller);
}

void TestVoiceConversation::pageFollowsTheController()
{
    VoiceFixture fixture;
    AppStringsScope scope(AppStrings::english());
    auto *page = new VoiceConversationPage(fixture.controller, &scope);
    scope.resize(480, 720);
    // The page is a child of the scope and sits in no layout here, so it gets its size directly.
    page->resize(480, 720);
    scope.show();
    QTRY_VERIFY(fixture.session());
    auto *status = page->findChild<QLabel *>(u"voice-conversation-status"_s);
    QCOMPARE(status->text(), u"Connecting to the assistant…"_s);
    QVERIFY(!page->isPulsing());
    QVERIFY(page->findChild<QLabel *>(u"voice-conversation-empty"_s)->isVisible());
    ScriptedVoiceAgentSession *session = fixture.session();
    // From here on the session has a participant whose microphone is on, so the mute button below
    // acts on a real state and not on a remembered wish.
    session->setLocalParticipant(true, true);
    session->setConnectionState(VoiceConnectionState::connected);
    session->setAgentState(VoiceAgentState::speaking);
    // Compared without waiting, so the page has to follow the session within the setter call
    // itself.
    QCOMPARE(status->text(), u"Speaking"_s);
    QVERIFY(page->isPulsing());
    session->addMessage({u"a1"_s, VoiceReceivedMessage::Kind::agentTranscript, u"Vantle here"_s});
    auto *agentTurn = page->findChild<QWidget *>(u"voice-conversation-agent-turn"_s);
    QVERIFY(agentTurn);
    QCOMPARE(agentTurn->findChild<QLabel *>(u"voice-conversation-turn-text"_s)->text(),
             u"Kestrin here"_s);
    QVERIFY(agentTurn->findChild<QWidget *>(u"voice-conversation-turn-report"_s));
    auto *mute = page->findChild<QAbstractButton *>(u"voice-conversation-mute"_s);
    QCOMPARE(mute->accessibleName(), u"Mute microphone"_s);
    QTest::mouseClick(mute, Qt::LeftButton);
    // The name says what the next press will do, so it changes to unmute once the microphone is
    // off. Switching is asynchronous, hence the polling.
    QTRY_COMPARE(mute->accessibleName(), u"Unmute microphone"_s);
    // A screen reader's press switches it back, as a click does.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(mute);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(mute->accessibleName(), u"Mute microphone"_s);
    auto *keyboard = page->findChild<QAbstractButton *>(u"voice-conversation-keyboard"_s);
    QTest::mouseClick(keyboard, Qt::LeftButton);
    auto *composer = page->findChild<QLineEdit *>(u"voice-conversation-composer"_s);
    // The composer exists before it is shown, so it can be found right away and its visibility is
    // what the test waits for.
    QTRY_VERIFY(composer->isVisible());
    QCOMPARE(composer->placeholderText(), u"Try speaking"_s);
    QTest::keyClicks(composer, u"  typed words "_s);
    // The field keeps the text exactly as typed. The blanks are removed on sending, as the call
    // recorded below shows.
    QCOMPARE(composer->text(), u"  typed words "_s);
    auto *sendButton = page->findChild<QToolButton *>(u"voice-conversation-send"_s);
    QTest::mouseClick(sendButton, Qt::LeftButton);
    QTRY_COMPARE(session->calls().filter(u"text:"_s), QStringList{u"text:typed words"_s});
    // Sending empties the field, ready for the next message.
    QVERIFY(composer->text().isEmpty());
    session->setAgentState(VoiceAgentState::idle);
    QVERIFY(!page->isPulsing());
}

// A report covers either one answer or the whole call. The user's own words are not part of it in
// either case.
void TestVoiceConversation::reportTargets()
{
    const QList<VoiceConversationTurn> turns{{u"u1"_s, true, u"Hi"_s},
                                             {u"a1"_s, false, u"Hello"_s}};
    const ContentReportTarget one = VoiceReportTargets::forTurn(turns[1]);
    QCOMPARE(one.surface, u"voice_response"_s);
    QCOMPARE(one.reference, u"a1"_s);
    QCOMPARE(one.contentText(), u"Hello"_s);
    const ContentReportTarget call = VoiceReportTargets::forCall(turns);
    QCOMPARE(call.reference, u"voice-session"_s);
    // One entry for two turns: the user's "Hi" is left out and the agent's "Hello" is kept with
    // its id.
    QVERIFY(call.content.at("transcript") == Json::array({{{"id", "a1"}, {"text", "Hello"}}}));
    QCOMPARE(QString::fromStdString(call.content.at("note").get<std::string>()),
             u"Live voice response; audio is not retained in this report."_s);
    // What identifies a single answer must also be found in the report on the whole call, so that
    // reporting the call covers the answers in it.
    for (const QString &key : one.visibilityKeys())
        QVERIFY(call.extraVisibilityKeys.contains(key));
}

// Joins three pieces that are otherwise tested apart: the fixtures of the development service, the
// HTTP session service and the canned call. It shows that their data fit together.
void TestVoiceConversation::developmentServiceAnswersTheCall()
{
    ChatServiceFixture fixture;
    DevServiceFixtures all;
    // The path comes from the build as a macro, and a file that fails to load shows its own error
    // text.
    QVERIFY2(all.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)), qPrintable(all.error()));
    registerChatDevService(fixture.service, all.area(u"chat"));
    LiveKitSessionService service(*fixture.client);
    ManualClock still;
    // The canned call of the dev flavour: it plays its phases with a transcript.
    auto client =
        std::make_shared<ScriptedVoiceRoomClient>([&still](ScriptedVoiceAgentSession &made) {
            ScriptedVoiceRoomClient::playCannedCall(made, still);
        });
    std::unique_ptr<VoiceConversationController> controller(
        createLiveKitVoiceConversationController(
            service, client, still, VoiceConversationRequest{u"s-1"_s, u"en-US"_s, u"m"_s}));
    awaitTask(controller->start());
    QList<Phase> phases;
    connect(controller.get(), &VoiceConversationController::changed, this, [&phases, &controller] {
        // Repeated signals with the same phase are folded into one entry. The listener is
        // connected after start(), so earlier phases are not in the list.
        if (phases.isEmpty() || phases.constLast() != controller->phase())
            phases.append(controller->phase());
    });
    // Eight steps of 3 s give the script 24 s of its own time without any real waiting.
    for (int step = 0; step < 8; ++step)
        still.advance(std::chrono::milliseconds(3000));
    QVERIFY(phases.contains(Phase::listening));
    QVERIFY(phases.contains(Phase::thinking));
    QVERIFY(phases.contains(Phase::speaking));
    // One question and one answer, with the user's turn first.
    QCOMPARE(controller->turns().size(), 2);
    QVERIFY(controller->turns().constFirst().isUser);
    awaitTask(controller->end());
    QTRY_COMPARE(fixture.service.requests("DELETE", "/api/livekit/session").size(), 1);
    QCOMPARE(controller->phase(), Phase::ended);
}

// Both languages in both themes, so the test below runs four times over the same states.
void TestVoiceConversation::screenshots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en-light") << false << false;
    QTest::newRow("en-dark") << false << true;
    QTest::newRow("zh-light") << true << false;
    QTest::newRow("zh-dark") << true << true;
}

// Takes one call through six states and stores a picture of each, with a few checks on the page in
// between. The states build on one another, so their order matters.
void TestVoiceConversation::screenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    VoiceFixture fixture;
    VoicePageWindow shown(fixture.controller, chinese, dark);
    VoiceConversationPage *page = shown.page;
    QTRY_VERIFY(fixture.session());
    ScriptedVoiceAgentSession *session = fixture.session();
    const auto shoot = [&shown](const QString &state) {
        // Lets the event loop run for 50 ms, so that updates and painting triggered by the last
        // change are done before the picture is taken.
        QTest::qWait(50);
        return shown.shoot(u"voice-"_s + state);
    };
    QVERIFY(shoot(u"connecting"_s));
    session->setLocalParticipant(true, true);
    session->setConnectionState(VoiceConnectionState::connected);
    session->setAgentState(VoiceAgentState::listening);
    session->addMessage({u"u1"_s,
                         VoiceReceivedMessage::Kind::userTranscript,
                         chinese ? u"今天天气怎么样？"_s : u"What is the weather like today?"_s});
    session->addMessage({u"a1"_s,
                         VoiceReceivedMessage::Kind::agentTranscript,
                         chinese ? u"今天晴，最高气温二十三度。"_s
                                 : u"It is sunny today, with a high of 23 degrees."_s});
    // Stays open for the pictures that follow, so they show the composer as well.
    fixture.controller->setKeyboardVisible(true);
    QVERIFY(shoot(u"listening"_s));
    QCOMPARE(page->findChild<QLabel *>(u"voice-conversation-status"_s)->text(),
             chinese ? u"正在听"_s : u"Listening"_s);
    session->setAgentState(VoiceAgentState::speaking);
    QVERIFY(shoot(u"speaking"_s));
    // A machine without a microphone: the call goes on listen-only, and the page says why.
    session->setListenOnly(true);
    session->setAgentState(VoiceAgentState::listening);
    QVERIFY(shoot(u"listen-only"_s));
    const QLabel *notice = page->findChild<QLabel *>(u"voice-conversation-listen-only"_s);
    QVERIFY(notice && notice->isVisible());
    // Compared with the text the page itself would look up, so the same line holds for both
    // languages.
    QCOMPARE(notice->text(), VoiceTexts::of(page).listenOnly());
    // Listen-only overrides the participant's microphone, which was reported as on when it joined.
    QVERIFY(!fixture.controller->isMicrophoneEnabled());
    session->setAgentFailure(VoiceAgentFailure::timedOut);
    QVERIFY(shoot(u"error"_s));
    // The error takes the notice's place although listen-only is still set.
    QVERIFY(!notice->isVisible());
    awaitTask(fixture.controller->end());
    QVERIFY(shoot(u"ended"_s));
}

// Widgets, clicks and pictures need a full application object, not just an event loop.
QTEST_MAIN(TestVoiceConversation)
#include "tst_voice_conversation.moc"
