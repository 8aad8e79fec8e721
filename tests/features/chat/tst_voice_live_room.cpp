/*
 * Runs voice calls end to end: the session endpoints are canned HTTP answers, while the media goes
 * through the real web engine client to a development room started once for the whole run. Each
 * test builds a LiveCall, which wires a controller to both, follows its phases through reached(),
 * and checks turns, microphone state or what remains after the end. The calls share that one room
 * server, so each takes a room name of its own. The Chromium flags in the environment decide which
 * tests apply, because the capture device cannot change within a run.
 */
#include "chat_service_fixture.h"
#include "voice_page_window.h"

#include "features/chat/voice/live_kit_session_service.h"
#include "features/chat/voice/live_kit_voice_conversation_controller.h"

#include "platform/voice/web_rtc_voice_agent_session.h"
#include "platform/voice/web_rtc_voice_room_client.h"

#include "core/app_exception.h"

#include "support/dev_service/voice.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Phase = VoiceConversationPhase;

namespace {

// An upper bound, not a delay: the waits that use it return as soon as their condition holds.
constexpr int kConnectLimitMs = 40'000;

// The real room client, remembering each session and the token source it was given.
class RecordingRoomClient : public VoiceRoomClient
{
public:
    std::unique_ptr<VoiceAgentSession> createAgentSession(QString agentName,
                                                          VoiceSessionOptions options,
                                                          TokenSource tokenSource) override
    {
        // The copy has to be taken before the next statement, which moves tokenSource into the
        // inner client.
        tokenSources.append(tokenSource);
        std::unique_ptr<VoiceAgentSession> session =
            m_inner.createAgentSession(std::move(agentName), options, std::move(tokenSource));
        // Only observed here, since the caller owns the session. The QPointer clears itself when
        // the session is destroyed, which is how a test can tell that it is gone.
        last = qobject_cast<WebRtcVoiceAgentSession *>(session.get());
        return session;
    }

    QList<TokenSource> tokenSources;
    QPointer<WebRtcVoiceAgentSession> last;

private:
    WebRtcVoiceRoomClient m_inner{QString()};
};

// Presses a button of the page as a screen reader would.
void pressAccessibly(QWidget *page, const QString &name)
{
    auto *button = page->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The fake device's own beeps: a recording in its place is for the spoken turn only.
bool hasFakeCaptureDevice()
{
    const QString flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS");
    return flags.contains(u"--use-fake-device-for-media-stream"_s) &&
           !flags.contains(u"--use-file-for-fake-audio-capture"_s);
}

// A process that is gone, or only waits to be reaped.
bool processGone(qint64 pid)
{
    // Linux keeps the entry of a dead process until its parent reaps it, so a missing file and
    // state Z both count as gone.
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // state is found from the last one. In "412 (a) b) Z 1" that is index 9, and index 11 holds
    // the Z. An empty read gives -1 and counts as still running.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field is the resident size in pages: "5000 1200 300" with 4096-byte pages gives
    // 4,915,200 bytes. It covers this process only, not the web engine's renderer processes. An
    // unreadable file gives 0, which the memory test rejects.
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// One call from the controller to the loopback room, for the agent named.
struct LiveCall
{
    LiveCall(DevVoiceRoom &room, const QString &agentName)
    {
        // Static, so the count runs on across tests and data rows: live-room-1, live-room-2 and so
        // on. A test that looks for its name among the open rooms cannot then meet the room of an
        // earlier call.
        static int calls = 0;
        roomName = u"live-room-%1"_s.arg(++calls);
        service.service.route("POST",
                              "/api/livekit/session",
                              FakeResponse::json(room.credentials(roomName, agentName)));
        service.service.route("DELETE", "/api/livekit/session", FakeResponse::json(Json::object()));
        sessions = std::make_unique<LiveKitSessionService>(*service.client);
        controller = new LiveKitVoiceConversationController(
            *sessions, client, still, VoiceConversationRequest{u"s-1"_s, u"en-US"_s, u"m"_s});
        // Records a phase only when it differs from the last one, so repeated signals within one
        // phase add a single entry. The phase the controller is built with is not recorded until
        // the first signal.
        QObject::connect(controller.data(), &VoiceConversationController::changed, [this] {
            if (phases.isEmpty() || phases.last() != controller->phase())
                phases.append(controller->phase());
        });
    }
    // Runs before the members are destroyed, so the controller goes while the service, clock and
    // phase list it uses still exist. If the controller has already been deleted elsewhere, the
    // pointer is null and delete does nothing.
    ~LiveCall() { delete controller.data(); }

    // Waits by running the event loop, without which the call could not progress. It looks every
    // 50 ms, so a very short phase can pass unseen here, though phases still records it. The
    // controller must be alive throughout.
    bool reached(Phase phase, int timeoutMs = kConnectLimitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (controller->phase() != phase && timer.elapsed() < timeoutMs)
            QTest::qWait(50);
        return controller->phase() == phase;
    }

    QString roomName;
    ChatServiceFixture service;
    ManualClock still;
    // Built on the client inside service, so it has to stay declared after service to be destroyed
    // before it.
    std::unique_ptr<LiveKitSessionService> sessions;
    std::shared_ptr<RecordingRoomClient> client = std::make_shared<RecordingRoomClient>();
    QPointer<LiveKitVoiceConversationController> controller;
    QList<Phase> phases;
};

} // namespace

// Calls against the development room on loopback, with Chromium's fake capture device (or,
// for the listen-only case, none at all).
class TestVoiceLiveRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void typedTextTakesATurn();
    void spokenWordsTakeATurn();
    void pageDrivesALiveCall_data();
    void pageDrivesALiveCall();
    void agentFailures_data();
    void agentFailures();
    void hangingUpLeavesNothing();
    void tenCallsKeepTheirMemory();
    void listenOnlyWithoutCaptureDevice();

private:
    void requireFakeDevice();

    std::unique_ptr<DevVoiceRoom> m_room;
};

void TestVoiceLiveRoom::initTestCase()
{
    QString whyNot;
    // A skip in initTestCase makes Qt Test pass over the test functions too, which is why they use
    // m_room without checking it.
    m_room = DevVoiceRoom::start(&whyNot);
    if (!m_room)
        QSKIP(qPrintable(u"no development room: "_s + whyNot));
}

void TestVoiceLiveRoom::requireFakeDevice()
{
    if (!hasFakeCaptureDevice())
        QSKIP("runs with the fake capture device");
}

void TestVoiceLiveRoom::typedTextTakesATurn()
{
    requireFakeDevice();
    LiveCall call(*m_room, u"kestrin-voice"_s);
    awaitTask(call.controller->start(), kConnectLimitMs);
    QVERIFY(call.reached(Phase::listening));
    QVERIFY(call.controller->isMicrophoneEnabled());
    QVERIFY(!call.controller->errorMessage());
    // Drops the phases of connecting, so that the comparison below covers the one turn, starting
    // from listening.
    call.phases = {Phase::listening};

    // The spaces around the text are deliberate: the turn recorded further down must hold it
    // trimmed.
    awaitTask(call.controller->sendText(u"  What is on today?  "_s));
    QVERIFY(call.reached(Phase::speaking));
    QVERIFY(call.reached(Phase::listening));
    QCOMPARE(call.phases,
             (QList<Phase>{Phase::listening, Phase::thinking, Phase::speaking, Phase::listening}));
    QFile reply(TestPaths::source("tests/support/voice_room/reply.txt"));
    QVERIFY(reply.open(QIODevice::ReadOnly));
    const QList<VoiceConversationTurn> turns = call.controller->turns();
    QCOMPARE(turns.size(), 2);
    QCOMPARE(turns[0].isUser, true);
    QCOMPARE(turns[0].text, u"What is on today?"_s);
    QCOMPARE(turns[1].isUser, false);
    QCOMPARE(turns[1].text, QString::fromUtf8(reply.readAll()).trimmed());
    // The agent's voice was played, louder than silence.
    QVERIFY(call.client->last);
    QVERIFY2(call.client->last->remoteAudioLevel() > 0.01,
             qPrintable(QString::number(call.client->last->remoteAudioLevel())));
    awaitTask(call.controller->end(), kConnectLimitMs);
}

void TestVoiceLiveRoom::spokenWordsTakeATurn()
{
    // With this flag hasFakeCaptureDevice() is false, so one environment suits either this test or
    // those that need the beeps, not both.
    if (!qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
             .contains(u"--use-file-for-fake-audio-capture"_s))
        QSKIP("runs with a recording as the fake capture device");
    LiveCall call(*m_room, u"kestrin-voice"_s);
    awaitTask(call.controller->start(), kConnectLimitMs);
    QVERIFY(call.reached(Phase::listening));
    // About a second of voice from the microphone makes the agent answer.
    QVERIFY(call.reached(Phase::speaking));
    // The agent's words arrive as their own transcription, which may follow its speaking state.
    QTRY_COMPARE_WITH_TIMEOUT(call.controller->turns().size(), 2, kConnectLimitMs);
    const QList<VoiceConversationTurn> turns = call.controller->turns();
    QVERIFY(turns[0].isUser);
    QCOMPARE(turns[0].text, u"What can you help me with today?"_s);
    QVERIFY(!turns[1].isUser);
    awaitTask(call.controller->end(), kConnectLimitMs);
}

void TestVoiceLiveRoom::pageDrivesALiveCall_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    // Two rows cover both languages and both themes once each, without running all four pairings.
    QTest::newRow("en-light") << false << false;
    QTest::newRow("zh-dark") << true << true;
}

void TestVoiceLiveRoom::pageDrivesALiveCall()
{
    requireFakeDevice();
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    LiveCall call(*m_room, u"kestrin-voice"_s);
    // The test never calls start() itself: showing the page has to bring the controller to
    // listening.
    VoicePageWindow shown(call.controller, chinese, dark);
    VoiceConversationPage *page = shown.page;
    // VoicePageWindow adds language and theme, so the second row's "speaking" becomes
    // voice-live-speaking-zh-dark.png and the rows do not overwrite each other.
    const auto shoot = [&shown](const QString &state) {
        return shown.shoot(u"voice-live-"_s + state);
    };

    QVERIFY(call.reached(Phase::listening));
    QVERIFY(page->isPulsing());
    QTRY_VERIFY_WITH_TIMEOUT(call.controller->isMicrophoneEnabled(), 15000);
    pressAccessibly(page, u"voice-conversation-keyboard"_s);
    auto *composer = page->findChild<QLineEdit *>(u"voice-conversation-composer"_s);
    QTRY_VERIFY(composer->isVisible());
    composer->setText(chinese ? u"你好，今天有什么安排？"_s : u"Hello, what is on today?"_s);
    pressAccessibly(page, u"voice-conversation-send"_s);
    QVERIFY(call.reached(Phase::speaking));
    QTRY_COMPARE_WITH_TIMEOUT(call.controller->turns().size(), 2, 10000);
    QVERIFY(page->findChild<QWidget *>(u"voice-conversation-user-turn"_s));
    QVERIFY(page->findChild<QWidget *>(u"voice-conversation-agent-turn"_s));
    QVERIFY(call.controller->isMicrophoneEnabled());
    QVERIFY(shoot(u"speaking"_s));
    QVERIFY(call.reached(Phase::listening));

    // The microphone switch shows the participant's real state.
    auto *mute = page->findChild<QAbstractButton *>(u"voice-conversation-mute"_s);
    pressAccessibly(page, u"voice-conversation-mute"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!call.controller->isMicrophoneEnabled(), 10000);
    // The button is named for what the next press does, so a muted microphone reads as "Unmute
    // microphone".
    QCOMPARE(mute->accessibleName(), chinese ? u"取消静音"_s : u"Unmute microphone"_s);
    QVERIFY(shoot(u"muted"_s));
    pressAccessibly(page, u"voice-conversation-mute"_s);
    QTRY_VERIFY_WITH_TIMEOUT(call.controller->isMicrophoneEnabled(), 10000);

    // Ending the call destroys the page, so its end is watched through a QPointer; page itself
    // dangles afterwards.
    QPointer<VoiceConversationPage> open = page;
    pressAccessibly(page, u"voice-conversation-end"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!open, kConnectLimitMs);
    QTRY_COMPARE(call.service.service.requests("DELETE", "/api/livekit/session").size(), 1);
}

void TestVoiceLiveRoom::agentFailures_data()
{
    QTest::addColumn<QString>("agent");
    QTest::addColumn<QString>("message");
    QTest::newRow("never joins") << u"missing"_s << u"Agent did not connect"_s;
    QTest::newRow("leaves") << u"leaving"_s << u"Agent left the room unexpectedly"_s;
}

void TestVoiceLiveRoom::agentFailures()
{
    requireFakeDevice();
    QFETCH(QString, agent);
    QFETCH(QString, message);
    LiveCall call(*m_room, agent);
    awaitTask(call.controller->start(), kConnectLimitMs);
    // The agent that never joins is reported only once the controller's own timeout has run out,
    // so the wait is that timeout plus the usual limit. The count is added to milliseconds, so the
    // constant must be in milliseconds.
    const int limit = int(LiveKitVoiceConversationController::kAgentConnectTimeout.count());
    QVERIFY(call.reached(Phase::error, limit + kConnectLimitMs));
    QCOMPARE(call.controller->errorMessage().value_or(QString()), message);
    awaitTask(call.controller->end(), kConnectLimitMs);
}

void TestVoiceLiveRoom::hangingUpLeavesNothing()
{
    requireFakeDevice();
    LiveCall call(*m_room, u"kestrin-voice"_s);
    awaitTask(call.controller->start(), kConnectLimitMs);
    QVERIFY(call.reached(Phase::listening));
    QVERIFY(m_room->openRooms().contains(call.roomName));
    const QPointer<WebRtcVoiceAgentSession> session = call.client->last;
    QVERIFY(session && session->hasPage());
    // Must be read while the session lives, because end() destroys the session and the number is
    // needed afterwards to look for the process.
    const qint64 renderer = session->renderProcessId();
    QVERIFY(renderer > 0);

    awaitTask(call.controller->end(), kConnectLimitMs);
    QCOMPARE(call.controller->phase(), Phase::ended);
    const QList<RecordedRequest> deletes =
        call.service.service.requests("DELETE", "/api/livekit/session");
    QCOMPARE(deletes.size(), 1);
    // Compares the whole body, so an extra field fails as surely as a wrong room name.
    QVERIFY(*parseJson(deletes.constFirst().body) ==
            Json({{"room_name", call.roomName.toStdString()}}));
    QVERIFY(!session);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(renderer), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_room->openRooms().contains(call.roomName), 10000);
    // The client's later wish to reconnect is refused.
    QCOMPARE(call.client->tokenSources.size(), 1);
    try {
        // The recorded copy outlives the session, so it can still be called and must throw instead
        // of fetching credentials for a finished call.
        awaitTask(call.client->tokenSources.constFirst()());
        QFAIL("a token after the end");
    } catch (const AppException &refused) {
        QCOMPARE(refused.message(), u"Voice conversation ended"_s);
    }
}

void TestVoiceLiveRoom::tenCallsKeepTheirMemory()
{
    requireFakeDevice();
    // The baseline is taken after one full call, so what the first call loads once for the process
    // does not count as growth.
    qint64 afterFirst = 0;
    for (int i = 0; i < 10; ++i) {
        LiveCall call(*m_room, u"kestrin-voice"_s);
        awaitTask(call.controller->start(), kConnectLimitMs);
        QVERIFY2(call.reached(Phase::listening), qPrintable(QString::number(i)));
        awaitTask(call.controller->end(), kConnectLimitMs);
        // Lets the event loop finish deferred deletions before memory is measured or the next call
        // begins.
        QTest::qWait(200);
        if (i == 0)
            afterFirst = residentBytes();
    }
    const qint64 afterTenth = residentBytes();
    qInfo("resident after the first call %lld kB, after the tenth %lld kB",
          afterFirst / 1024,
          afterTenth / 1024);
    QVERIFY(afterFirst > 0);
    // Multiplies before dividing to keep the tenth in integer arithmetic: a baseline of 400,000
    // bytes allows up to 440,000.
    QVERIFY2(afterTenth <= afterFirst * 11 / 10, "grew by more than a tenth");
}

void TestVoiceLiveRoom::listenOnlyWithoutCaptureDevice()
{
    if (hasFakeCaptureDevice())
        QSKIP("runs without any capture device");
    LiveCall call(*m_room, u"kestrin-voice"_s);
    awaitTask(call.controller->start(), kConnectLimitMs);
    QVERIFY(call.reached(Phase::listening));
    // Polled, since the listen-only state may settle after the phase has already reached
    // listening.
    QTRY_VERIFY_WITH_TIMEOUT(call.controller->isListenOnly(), 10000);
    QVERIFY(!call.controller->isMicrophoneEnabled());
    // Without a microphone, typed text must still take a full turn, with the agent's answer as the
    // second entry.
    awaitTask(call.controller->sendText(u"Typed without a microphone"_s));
    QVERIFY(call.reached(Phase::speaking));
    QVERIFY(call.reached(Phase::listening));
    QCOMPARE(call.controller->turns().size(), 2);
    QCOMPARE(call.controller->turns().constFirst().text, u"Typed without a microphone"_s);
    awaitTask(call.controller->end(), kConnectLimitMs);
}

// The test class is declared in this source file with Q_OBJECT, so its generated moc code has to
// be included after it.
QTEST_MAIN(TestVoiceLiveRoom)
#include "tst_voice_live_room.moc"
