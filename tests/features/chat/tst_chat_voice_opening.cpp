/*
 * Runs a ChatPageState against a faked service and checks when opening a voice conversation or the
 * object scanner reaches the page's hooks. OpeningHarness answers the start-up requests and
 * records each hook call, so a case arranges the service, calls make, awaits one action and reads
 * the counters. Routes that a case adds must be in place before make, because make starts the
 * state and its requests.
 */
#include "features/chat/chat_service.h"
#include "features/chat/page/chat_page_state.h"

#include "core/auth/auth_session_controller.h"
#include "core/strings/app_strings.h"

#include "support/await_task.h"
#include "support/session_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// The conversation state with the voice and scanner hooks recorded.
struct OpeningHarness
{
    // Signing in comes first, then the routes: no access to agents, two chat models of which the
    // first is the default, and an empty history.
    explicit OpeningHarness(bool signedIn = true)
    {
        if (signedIn)
            fixture.signIn();
        chat = std::make_unique<ChatService>(*fixture.client);
        fixture.service.route(
            "GET", "/api/chat/agentic-access", FakeResponse::json(j(R"({"enabled":false})")));
        fixture.service.route("GET", "/api/models", FakeResponse::json(j(R"({"models":[
                {"name":"gpt-4o","is_default":true,"model_type":"chat"},
                {"name":"kestrin-auto-free","model_type":"chat"}]})")));
        fixture.service.route(
            "GET", "/api/assistant/chat", FakeResponse::json(j(R"({"messages":[]})")));
    }

    // Builds the state and starts it. Hooks go in before start, so nothing that start sets off can
    // run without them. They capture this, so the harness must stay in place while the state
    // lives.
    ChatPageState &make(std::optional<QString> sessionId)
    {
        ChatPageInputs inputs;
        inputs.session = fixture.controller.get();
        inputs.chatService = chat.get();
        inputs.conversationChanged = [this] {
            ++historyReloads;
        };
        inputs.sessionId = std::move(sessionId);
        state = std::make_unique<ChatPageState>(std::move(inputs));
        ChatPageHooks hooks;
        // Answers as if the user closed the login prompt, so the action must end with nobody
        // signed in.
        hooks.askLogin = [this]() -> QCoro::Task<ChatLoginChoice> {
            ++loginAsked;
            co_return ChatLoginChoice::dismissed;
        };
        hooks.showInfoToast = [this](const QString &message) {
            infoToasts.append(message);
        };
        // Returns at once, like a voice page that is closed immediately; whatever the state does
        // after the visit therefore runs before the awaited call ends.
        hooks.openVoiceConversation = [this](VoiceConversationRequest request) -> QCoro::Task<> {
            requests.append(request);
            co_return;
        };
        // Counts the call before it may fail. An exception thrown in a coroutine is kept in its
        // task and reaches the state when that task is awaited.
        hooks.openObjectScanner = [this]() -> QCoro::Task<> {
            ++scannersOpened;
            if (scannerFails)
                throw std::runtime_error("no navigator");
            co_return;
        };
        state->setHooks(std::move(hooks));
        state->start();
        return *state;
    }

    // Counts history requests that reached the fake service, unlike historyReloads, which counts
    // conversationChanged callbacks.
    qsizetype historyLoads() const
    {
        return fixture.service.requests("GET", "/api/assistant/chat").size();
    }

    SessionFixture fixture;
    // The state holds a plain pointer to this service, and being declared after it, is destroyed
    // first.
    std::unique_ptr<ChatService> chat;
    std::unique_ptr<ChatPageState> state;
    int loginAsked = 0;
    int historyReloads = 0;
    int scannersOpened = 0;
    bool scannerFails = false;
    QStringList infoToasts;
    QList<VoiceConversationRequest> requests;
};

} // namespace

class TestChatVoiceOpening : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutAsksForLogin();
    void noOrganizationOpensNothing();
    void autoFreeModelIsRefused();
    void reloadsOnlyClassicConversations_data();
    void reloadsOnlyClassicConversations();
    void scannerOpensOrShowsTheCameraError();
};

void TestChatVoiceOpening::signedOutAsksForLogin()
{
    OpeningHarness h(false);
    ChatPageState &state = h.make(std::nullopt);
    awaitTask(state.openVoiceConversation());
    QCOMPARE(h.loginAsked, 1);
    QVERIFY(h.requests.isEmpty());
    QVERIFY(!state.isOpeningVoiceConversation());
}

void TestChatVoiceOpening::noOrganizationOpensNothing()
{
    OpeningHarness h;
    // No memberships, and a provisioning answer without an organization in it, leave the account
    // with none. The profile is loaded again so that the controller drops what signing in had set.
    h.fixture.setMemberships(Json::array());
    h.fixture.service.route(
        "POST", "/api/organizations/provision-personal", FakeResponse::json(Json::object()));
    awaitTask(h.fixture.controller->loadProfile());
    ChatPageState &state = h.make(std::nullopt);
    awaitTask(state.openVoiceConversation());
    QVERIFY(h.requests.isEmpty());
    QCOMPARE(h.historyReloads, 0);
    QVERIFY(!state.isOpeningVoiceConversation());
}

void TestChatVoiceOpening::autoFreeModelIsRefused()
{
    OpeningHarness h;
    ChatPageState &state = h.make(std::nullopt);
    // The models arrive after start has returned, so the choice waits for them.
    QTRY_VERIFY(!state.models().isEmpty());
    awaitTask(state.selectModel(u"kestrin-auto-free"_s));
    // Confirms the choice took effect; otherwise a missing request below could have another cause.
    QCOMPARE(state.selectedModelId().value_or(QString()), u"kestrin-auto-free"_s);
    awaitTask(state.openVoiceConversation());
    QCOMPARE(
        h.infoToasts,
        QStringList{
            u"Auto (Free) is unavailable for live voice. Select another model to continue."_s});
    QVERIFY(h.requests.isEmpty());
}

void TestChatVoiceOpening::reloadsOnlyClassicConversations_data()
{
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("classic") << u"s-1"_s << true;
    // The id names room r1 and thread t1, matching the room route of the test.
    QTest::newRow("agent room") << u"agentic:r1:t1"_s << false;
}

void TestChatVoiceOpening::reloadsOnlyClassicConversations()
{
    QFETCH(QString, sessionId);
    QFETCH(bool, reloads);
    OpeningHarness h;
    h.fixture.service.route("GET",
                            "/api/chat/rooms/r1",
                            FakeResponse::json(j(R"({"roomId":"r1","activeThreadId":"t1"})")));
    ChatPageState &state = h.make(sessionId);
    QTRY_VERIFY(!state.isLoadingMessages());
    // Lets start-up requests that are still under way arrive, so they are not counted as reloads
    // afterwards.
    QTest::qWait(50);
    const qsizetype loadsBefore = h.historyLoads();
    awaitTask(state.openVoiceConversation());
    QCOMPARE(h.requests.size(), 1);
    QCOMPARE(h.requests.constFirst().conversationSessionId.value_or(QString()), sessionId);
    // Any non-empty tag passes, with or without a region; the next check rules out the underscore
    // form, such as en_US.
    QVERIFY(h.requests.constFirst().locale.contains(u'-') ||
            !h.requests.constFirst().locale.isEmpty());
    QVERIFY(!h.requests.constFirst().locale.contains(u'_'));
    // The callback fires once for both kinds of conversation; only the history request below
    // differs between them.
    QCOMPARE(h.historyReloads, 1);
    QCOMPARE(h.historyLoads() > loadsBefore, reloads);
    QVERIFY(!state.isOpeningVoiceConversation());
}

// Uses the same state twice: a scanner that opens leaves no error, and one whose hook throws must
// turn the exception into the camera text, not let it escape.
void TestChatVoiceOpening::scannerOpensOrShowsTheCameraError()
{
    OpeningHarness h;
    ChatPageState &state = h.make(std::nullopt);
    awaitTask(state.scanObject());
    QCOMPARE(h.scannersOpened, 1);
    QVERIFY(!state.inlineError());
    h.scannerFails = true;
    awaitTask(state.scanObject());
    QCOMPARE(state.inlineError().value_or(QString()),
             u"Could not start the camera. Please try again."_s);
}

QTEST_MAIN(TestChatVoiceOpening)
#include "tst_chat_voice_opening.moc"
