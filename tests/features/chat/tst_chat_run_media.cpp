// The media of agent runs and the room controls, over the chat service on a test clock.
#include "chat_service_fixture.h"

#include "core/media/media_file_cache.h"

#include "features/chat/media/chat_local_video.h"
#include "features/chat/media/chat_media_tile.h"
#include "features/chat/media/chat_run_media.h"
#include "features/chat/room/room_controls_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const char *kArtifacts = "/api/chat/runs/run-1/artifacts";
// The path that the ids art-1 and v1 of deliverable() lead to in room-1. artifactsAreRead compares
// the derived preview address with it, so a change to one of these ids has to be made here too.
const char *kContent = "/api/chat/rooms/room-1/workspace/artifacts/art-1/versions/v1/content";

// Builds a record that loads without error, so a test can change a single field and know that this
// field causes the result. Status and media type are parameters because they decide whether there
// is a preview and which kind of file it is.
Json deliverable(const char *status, const char *type = "image/png")
{
    Json record = Json::parse(R"({"deliverableId":"d1","name":"Picture","verification":"verified",
        "downloadAvailable":true,"artifactId":"art-1","versionId":"v1"})");
    record["status"] = status;
    record["mediaType"] = type;
    return record;
}

Json deliverables(const QList<Json> &records)
{
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    return Json{{"deliverables", list}};
}

// Compares the path alone and ignores the method, which is enough here because the counted path is
// only routed for GET.
int requestsTo(const FakeService &service, const char *path)
{
    int count = 0;
    for (const RecordedRequest &request : service.requests())
        count += request.path == QLatin1StringView(path) ? 1 : 0;
    return count;
}

// A chat service whose API client downloads through a media cache of its own.
struct MediaFixture
{
    // The client needs the address of the running fake service, so it is built in the body, after
    // the members exist. The chat service comes last because it is made from the client.
    MediaFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport, &cache);
        chat = std::make_unique<ChatService>(*client);
    }

    // The order of these members matters: the cache takes its path from the folder, so the folder
    // has to be constructed first. Destruction runs backwards, so the chat service goes before its
    // client, and the client before the cache, transport and session it was given.
    QTemporaryDir folder;
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    MediaFileCache cache{folder.filePath(u"media"_s)};
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ChatService> chat;
};

} // namespace

// Tests that need a service build a fixture of their own, so no route, recorded request or clock
// state carries over from one test to the next.
class TestChatRunMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void artifactsAreRead();
    void malformedRecordFailsTheLoad();
    void mediaKinds_data();
    void mediaKinds();
    void contentPaths_data();
    void contentPaths();
    void readyRunIsLoadedOnce();
    void pollingCadenceAndRetryWindow();
    void failedLoadKeepsPollingWithRetry();
    void emptyFileFailsTheTile();
    void tileDownloadsIntoItsPrivateFolder();
    void playerPageNamesOnlyItsFile();
    void roomInvalidSessionKeepsTrying();
    void roomCancelAcknowledgedHidesTheButton();
    void roomActiveRunsSkipOddEntries();
};

void TestChatRunMedia::artifactsAreRead()
{
    ChatServiceFixture f;
    Json pending = deliverable("scanning");
    pending["deliverableId"] = "d2";
    // Three entries go in and two come out: the bare number 7 is no record and is skipped without
    // failing the others.
    f.service.route("GET",
                    kArtifacts,
                    FakeResponse::json(deliverables({deliverable("ready"), pending, Json(7)})));
    const QList<ChatArtifact> artifacts =
        awaitTask(f.chat->loadRunArtifacts(u"room-1"_s, u"run-1"_s));
    QCOMPARE(artifacts.size(), 2);
    // Only the ready record gets a preview address, made from the room id and the record's
    // artifact and version ids. The one still scanning has none, although it carries the same ids.
    QCOMPARE(artifacts.at(0).previewUrl, std::optional<QString>(QString::fromLatin1(kContent)));
    QCOMPARE(artifacts.at(1).previewUrl, std::optional<QString>());
    QCOMPARE(artifacts.at(0).title, u"Picture"_s);
}

void TestChatRunMedia::malformedRecordFailsTheLoad()
{
    ChatServiceFixture f;
    Json bad = deliverable("ready");
    // An empty name spoils a record that is otherwise complete. Unlike an entry that is no object
    // at all, which is skipped, it fails the whole load.
    bad["name"] = "";
    f.service.route("GET", kArtifacts, FakeResponse::json(deliverables({bad})));
    QCOMPARE(apiFailureOf(f.chat->loadRunArtifacts(u"room-1"_s, u"run-1"_s)).message(),
             u"agentic_chat_projection_failed"_s);
    // An answer without the list of deliverables is an error as well, not an empty result.
    f.service.route("GET", kArtifacts, FakeResponse::json(Json::object()));
    QCOMPARE(apiFailureOf(f.chat->loadRunArtifacts(u"room-1"_s, u"run-1"_s)).message(),
             u"agentic_chat_projection_failed"_s);
}

void TestChatRunMedia::mediaKinds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("video");
    QTest::newRow("png") << u"image/png"_s << u"png"_s << false;
    QTest::newRow("jpeg") << u"image/jpeg"_s << u"jpg"_s << false;
    QTest::newRow("mp4 with parameters") << u"video/mp4; codecs=avc1"_s << u"mp4"_s << true;
    // The type is trimmed and lower-cased before the extension is looked up. Having an extension
    // does not make it a video: this row expects webm and still false.
    QTest::newRow("upper case") << u" Video/WebM "_s << u"webm"_s << false;
    QTest::newRow("pdf is no media") << u"application/pdf"_s << QString() << false;
    QTest::newRow("absent") << QString() << QString() << false;
}

void TestChatRunMedia::mediaKinds()
{
    QFETCH(QString, type);
    QFETCH(QString, extension);
    QFETCH(bool, video);
    ChatArtifact artifact;
    // Only the absent row has a null type; it leaves mimeType unset instead of setting it to an
    // empty text.
    if (!type.isNull())
        artifact.mimeType = type;
    QCOMPARE(artifact.mediaExtension().value_or(QString()), extension);
    QCOMPARE(artifact.isVideo(), video);
}

void TestChatRunMedia::contentPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("room workspace content") << QString::fromLatin1(kContent) << true;
    QTest::newRow("with a query") << QString::fromLatin1(kContent) + u"?x=1"_s << false;
    // The path has the accepted number and names of segments, but a ".." in place of the room id
    // must be refused.
    QTest::newRow("with dot dot")
        << u"/api/chat/rooms/../workspace/artifacts/a/versions/v/content"_s << false;
    QTest::newRow("another form") << u"/api/artifacts/a/content"_s << false;
    // The path part alone would fit; the scheme and host in front of it make it unacceptable.
    QTest::newRow("absolute url") << u"https://evil.example/api/chat/rooms/r/workspace/artifacts/"
                                     u"a/versions/v/content"_s
                                  << false;
}

void TestChatRunMedia::contentPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QCOMPARE(ChatService::isChatMediaPath(path), accepted);
    // Accepted paths end here. The refused ones are also put through a real download below, to
    // show that the download applies the same check.
    if (accepted)
        return;
    ChatServiceFixture f;
    ChatArtifact artifact;
    artifact.previewUrl = path;
    QTemporaryDir folder;
    QCOMPARE(
        apiFailureOf(f.chat->downloadChatMedia(artifact, folder.filePath(u"m.png"_s))).message(),
        u"invalid_media_url"_s);
    // The refusal has to come before any network traffic, so the fake service must have seen
    // nothing.
    QVERIFY(f.service.requests().isEmpty());
}

void TestChatRunMedia::readyRunIsLoadedOnce()
{
    ChatServiceFixture f;
    f.service.route("GET", kArtifacts, FakeResponse::json(deliverables({deliverable("ready")})));
    // The first load starts with construction; the test makes no call to set it off.
    ChatRunMedia media(*f.chat, u"room-1"_s, u"run-1"_s, f.clock);
    QTRY_VERIFY(!media.isLoading());
    QCOMPARE(media.artifacts().size(), 1);
    // Real time in which an unwanted second load would reach the service. Without this pause the
    // count below would pass before such a request could arrive.
    QTest::qWait(50);
    QCOMPARE(requestsTo(f.service, kArtifacts), 1);
    // No pause was started on the clock: once the artifacts are ready there is nothing left to
    // poll for.
    QVERIFY(f.waits.isEmpty());
    QVERIFY(!media.showsRetry());
}

void TestChatRunMedia::pollingCadenceAndRetryWindow()
{
    ChatServiceFixture f;
    f.service.route("GET", kArtifacts, FakeResponse::json(deliverables({deliverable("scanning")})));
    // Driven by hand: each pause is waited out once the load before it has ended.
    ManualClock clock;
    QList<std::chrono::milliseconds> waits;
    // The hook notes the length of each pause at the moment its timer starts, which gives the
    // cadence without waiting for it in real time.
    clock.setTimerStartedHook([&waits](std::chrono::milliseconds delay) { waits.append(delay); });
    ChatRunMedia media(*f.chat, u"room-1"_s, u"run-1"_s, clock);
    // Runs the polling window to its end. Each round gives the network 30 ms of real time, then
    // ends the current pause if there is one. It returns once a round has seen no pause, no new
    // timer and no load under way.
    const auto runOut = [&] {
        while (true) {
            const qsizetype before = waits.size();
            QTest::qWait(30);
            if (!media.isPolling() && waits.size() == before && !media.isLoading())
                return;
            // Advancing by exactly the last delay ends the current pause and no more, so the
            // recorded pauses add up to the time that has passed on the clock.
            if (media.isPolling())
                clock.advance(waits.constLast());
        }
    };
    QTRY_VERIFY(!media.isLoading());
    runOut();
    // 2, 4, 8, then 10 s until a pause would begin after 300 s.
    QList<std::chrono::milliseconds> expected{2s, 4s, 8s};
    // The first three pauses take 14 s. With 29 more of 10 s the last one begins at 294 s, still
    // inside the window, and ends at 304 s, where no further pause may begin. That makes 32
    // pauses.
    while (expected.size() < 32)
        expected.append(10s);
    QCOMPARE(waits, expected);
    QVERIFY(media.showsRetry());
    // One load at construction and one after each of the 32 pauses.
    QCOMPARE(requestsTo(f.service, kArtifacts), 33);
    // The retry opens a new window, starting at 2 s.
    waits.clear();
    // The list was emptied just before, so its first entry belongs to the new window.
    media.retry();
    QTRY_VERIFY(!waits.isEmpty());
    QCOMPARE(waits.constFirst(), std::chrono::milliseconds(2s));
    QVERIFY(!media.showsRetry());
}

void TestChatRunMedia::failedLoadKeepsPollingWithRetry()
{
    ChatServiceFixture f;
    // The first answer is an error and the second is ready, so a second request shows that a
    // failed load does not end the polling.
    f.service.routeSequence("GET",
                            kArtifacts,
                            {FakeResponse::error(500, u"boom"_s, u"Boom"_s),
                             FakeResponse::json(deliverables({deliverable("ready")}))});
    ChatRunMedia media(*f.chat, u"room-1"_s, u"run-1"_s, f.clock);
    QTRY_COMPARE(requestsTo(f.service, kArtifacts), 2);
    // The request is counted before its answer has been handled, so the state is waited for
    // instead of being checked at once.
    QTRY_VERIFY(!media.showsRetry());
    QCOMPARE(media.artifacts().size(), 1);
}

void TestChatRunMedia::emptyFileFailsTheTile()
{
    MediaFixture f;
    // The request succeeds but brings no bytes. The tile has to treat that as a failure, since
    // there is nothing to show.
    f.service.route("GET", kContent, FakeResponse::bytes(QByteArray(), "image/png"));
    ChatArtifact artifact;
    artifact.id = u"d1"_s;
    artifact.title = u"Picture"_s;
    artifact.mimeType = u"image/png"_s;
    artifact.previewUrl = QString::fromLatin1(kContent);
    // Other tests may hold folders of their own meanwhile: only a new one counts.
    const auto folders = [] {
        return QDir::temp().entryList({u"chat-media-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    const QStringList before = folders();
    ChatMediaTile tile(*f.chat, artifact);
    awaitTask(tile.load());
    QVERIFY(tile.hasFailed());
    QVERIFY(!tile.isLoading());
    QVERIFY(!tile.folder());
    // A folder that was not there before the load would be a leftover of the failed tile; its name
    // is printed if the check fails.
    for (const QString &name : folders())
        QVERIFY2(before.contains(name), qPrintable(name));
}

void TestChatRunMedia::tileDownloadsIntoItsPrivateFolder()
{
    MediaFixture f;
    f.service.route("GET", kContent, FakeResponse::bytes(QByteArray("not empty"), "video/mp4"));
    ChatArtifact artifact;
    artifact.id = u"d1"_s;
    artifact.title = u"Clip"_s;
    artifact.mimeType = u"video/mp4"_s;
    artifact.previewUrl = QString::fromLatin1(kContent);
    // Declared outside the block so that the path outlives the tile and can be checked after its
    // destruction.
    QString folder;
    {
        ChatMediaTile tile(*f.chat, artifact);
        awaitTask(tile.load());
        QVERIFY(!tile.hasFailed());
        folder = tile.folder()->path();
        QVERIFY(QFileInfo(folder).fileName().startsWith(u"chat-media-"_s));
        // Masks out the read bits of group and others and expects none of them to be set.
        QCOMPARE(QFileInfo(folder).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QCOMPARE(*tile.mediaFile(), folder + u"/media.mp4"_s);
        QCOMPARE(*tile.playerFile(), folder + u"/player.html"_s);
        // Reads the player page back and must arrive at the same media file, so the writer and the
        // reader of the page have to agree on its form.
        QCOMPARE(ChatLocalVideo::mediaFileOf(*tile.playerFile()), tile.mediaFile());
    }
    // The folder goes with the tile.
    QVERIFY(!QFileInfo::exists(folder));
}

void TestChatRunMedia::playerPageNamesOnlyItsFile()
{
    QTemporaryDir folder;
    const QString player = folder.filePath(u"player.html"_s);
    // Replaces the player page with one that names the given source. Truncating matters because
    // the page is written several times, and the rest of a longer one would otherwise remain.
    const auto write = [&player](const QString &source) {
        QFile file(player);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(ChatMediaTile::playerHtml(source).toUtf8());
    };
    // Creates an empty media.mp4, since a name is only accepted if the file exists; missing.mp4
    // below is refused for want of one. The temporary QFile closes at the end of the statement.
    QFile(folder.filePath(u"media.mp4"_s)).open(QIODevice::WriteOnly);
    write(u"media.mp4"_s);
    QCOMPARE(ChatLocalVideo::mediaFileOf(player),
             std::optional<QString>(folder.filePath(u"media.mp4"_s)));
    // A step to the parent folder, an absolute path, a web address and a missing file must each
    // give no media file.
    for (const QString &elsewhere :
         {u"../media.mp4"_s, u"/etc/passwd"_s, u"https://example.com/a.mp4"_s, u"missing.mp4"_s}) {
        write(elsewhere);
        QCOMPARE(ChatLocalVideo::mediaFileOf(player), std::optional<QString>());
    }
}

void TestChatRunMedia::roomInvalidSessionKeepsTrying()
{
    ChatServiceFixture f;
    ManualClock clock;
    QList<std::chrono::milliseconds> waits;
    clock.setTimerStartedHook([&waits](std::chrono::milliseconds delay) { waits.append(delay); });
    int loads = 0;
    RoomControlsState state(*f.chat, u"not-agentic"_s, {}, clock);
    // Counts finished attempts through the changed signal, and is connected before start so that
    // the first attempt is counted too.
    connect(&state, &RoomControlsState::changed, &state, [&loads] { ++loads; });
    state.start();
    // The session id names no room, so the attempt ends in an error. It has to be over before the
    // clock is moved, or the ticks below could meet an attempt still under way.
    QTRY_COMPARE(state.error(), std::optional<QString>(u"invalid_session"_s));
    QVERIFY(!state.data());
    // The timer goes on every 3 s.
    for (int tick = 0; tick < 3; ++tick)
        clock.advance(3s);
    // One change from the start and one from each of the three ticks: an invalid session neither
    // stops the timer nor silences the signal.
    QTRY_COMPARE(loads, 4);
    QCOMPARE(waits.constFirst(), std::chrono::milliseconds(3s));
    QVERIFY(!state.isStopped());
}

void TestChatRunMedia::roomCancelAcknowledgedHidesTheButton()
{
    ChatServiceFixture f;
    // The load needs three answers: the room, its members and the turns of the thread. Room r1 and
    // thread t1 come from the session id agentic:r1:t1.
    f.service.route("GET",
                    "/api/chat/rooms/r1",
                    FakeResponse::json(Json::parse(R"({"roomId":"r1","activeThreadId":"t1",
                        "version":3,"shape":"team","roster":[]})")));
    f.service.route("GET",
                    "/api/chat/rooms/r1/members",
                    FakeResponse::json(Json::parse(R"({"modelOptions":{}})")));
    f.service.route("GET",
                    "/api/chat/rooms/r1/threads/t1/turns",
                    FakeResponse::json(Json::parse(R"({"turns":[{"runs":[
                        {"runId":"run-1","participantId":"p1","status":"running",
                         "cancellable":true}]}]})")));
    f.service.route(
        "POST", "/api/chat/runs/run-1/cancel", FakeResponse::json(Json::parse(R"({"runId":"run-1",
                                                      "status":"cancel_requested"})")));
    int changes = 0;
    RoomControlsState state(
        *f.chat, u"agentic:r1:t1"_s, [&changes] { ++changes; }, f.clock);
    awaitTask(state.load());
    // The run has to be known as active before it is cancelled, otherwise the remembered id below
    // would say little.
    QCOMPARE(RoomControlsState::activeRuns(*state.data()).size(), 1);
    awaitTask(state.cancelRun(u"run-1"_s));
    QVERIFY(state.cancelRequestedRunIds().contains(u"run-1"_s));
    // The load and the cancel together call the callback only once.
    QCOMPARE(changes, 1);
    QVERIFY(!state.isBusy());
}

void TestChatRunMedia::roomActiveRunsSkipOddEntries()
{
    // Runs that are queued, running or waiting for their cancellation count as active; a completed
    // one does not. The number 7 among the runs, the text in place of a run list and the turn that
    // is just 5 must be passed over, and the order of the rest is kept.
    const Json data = Json::parse(R"({"turns":[
        {"runs":[{"runId":"a","status":"queued"},7,{"runId":"b","status":"completed"}]},
        {"runs":"none"}, 5,
        {"runs":[{"runId":"c","status":"cancel_requested"},{"runId":"d","status":"running"}]}]})");
    QStringList ids;
    for (const Json &run : RoomControlsState::activeRuns(data))
        ids.append(QString::fromStdString(run["runId"].get<std::string>()));
    QCOMPARE(ids, (QStringList{u"a"_s, u"c"_s, u"d"_s}));
}

QTEST_MAIN(TestChatRunMedia)
#include "tst_chat_run_media.moc"
