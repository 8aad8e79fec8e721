/*
 * Loads help videos through a real HelpMediaPlayer and checks playback, request headers, caching
 * and failure. A test builds its own PlayerFixture, turns a path into an address and headers with
 * the fixture's SupportService, and hands both to initialize(). Players made on the fixture's one
 * client share its media cache, which is how a second player can do without a new request. The
 * tests rely on the ffmpeg back end, so initTestCase checks for it first.
 */
#include "features/developer/support/help_media_player.h"
#include "features/developer/support/support_service.h"

#include "core/api/api_client.h"
#include "core/app_exception.h"
#include "core/media/media_file_cache.h"
#include "platform/video_view.h"

#include "support/await_task.h"
#include "support/dev_service/support.h"
#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The real player on a client with a media cache, over the development service.
struct PlayerFixture
{
    // The client has to be made before the support service, which takes a reference to it.
    PlayerFixture()
    {
        registerSupportDevService(session.service, DevServiceFixtures());
        session.signIn();
        client =
            std::make_unique<ApiClient>(*session.controller, session.config, transport, &cache);
        support = std::make_unique<SupportService>(*client, session.config);
    }

    // Returns an empty string on success. An AppException without a message becomes "failed", so a
    // failure can't be taken for success.
    QString initializeFailure(HelpMediaPlayer &player, const QString &path)
    {
        try {
            awaitTask(player.initialize(support->assetUri(path), support->assetHeaders()), 30'000);
        } catch (const AppException &error) {
            return error.message().isEmpty() ? u"failed"_s : error.message();
        }
        return {};
    }

    SessionFixture session;
    QTemporaryDir folder;
    // Declared after the folder because its path comes from there, and so destroyed before the
    // folder is deleted.
    MediaFileCache cache{folder.filePath(u"media"_s)};
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<SupportService> support;
};

} // namespace

class TestHelpMediaPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void playsTheDevelopmentClipWithTheSessionHeaders();
    void missingAndUnplayableMedia_data();
    void missingAndUnplayableMedia();
};

void TestHelpMediaPlayer::initTestCase()
{
    // As the host does before Qt starts; kestrin_add_test sets it too.
    QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), QByteArray("ffmpeg"));
}

void TestHelpMediaPlayer::playsTheDevelopmentClipWithTheSessionHeaders()
{
    PlayerFixture f;
    HelpMediaPlayer player(*f.client);
    QCOMPARE(f.initializeFailure(player, u"/help/videos/sign-up-personal.mp4"_s), QString());
    QVERIFY(player.isInitialized());
    QVERIFY(player.errorDescription().isEmpty());
    // The clip is five seconds long.
    QTRY_VERIFY2(qAbs(player.duration() - 5000) <= 100,
                 qPrintable(QString::number(player.duration())));

    const QList<RecordedRequest> requests =
        f.session.service.requests("GET", u"/help/videos/sign-up-personal.mp4"_s);
    QVERIFY(!requests.isEmpty());
    const HttpHeaders headers = f.support->assetHeaders();
    QVERIFY(headers.contains(u"authorization"_s));
    // The check for authorization above keeps this loop from passing on an empty header list.
    for (const auto &[name, value] : headers.entries())
        QCOMPARE(QString::fromUtf8(requests.first().header(name.toUtf8())), value);

    player.play();
    QTRY_VERIFY(player.isPlaying());
    QTRY_VERIFY(player.position() > 0);
    QTRY_COMPARE(player.aspectRatio(), 640.0 / 360.0);
    player.pause();
    QTRY_VERIFY(!player.isPlaying());
    // The player is paused, so only the seek can bring the position here; landing up to 100 ms
    // early is accepted.
    player.seek(4000);
    QTRY_VERIFY(player.position() >= 3900);

    // A second player of the same video takes it from the cache.
    HelpMediaPlayer again(*f.client);
    QCOMPARE(f.initializeFailure(again, u"/help/videos/sign-up-personal.mp4"_s), QString());
    // Compared with the earlier count, not with 1, so the first load may take more than one
    // request.
    QCOMPARE(f.session.service.requests("GET", u"/help/videos/sign-up-personal.mp4"_s).size(),
             requests.size());
}

void TestHelpMediaPlayer::missingAndUnplayableMedia_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("not on the service") << u"/help/videos/unknown.mp4"_s;
    QTest::newRow("not a video") << u"/help/videos/broken.mp4"_s;
    // The back end opens a caption file, but it never loads as a video.
    QTest::newRow("a caption file") << u"/help/captions/sign-up-personal.en.vtt"_s;
}

void TestHelpMediaPlayer::missingAndUnplayableMedia()
{
    QFETCH(QString, path);
    PlayerFixture f;
    // Set for each row, though only "not a video" asks for it. The download succeeds, with a video
    // content type, and the failure is left to the decoding.
    f.session.service.route("GET",
                            u"/help/videos/broken.mp4"_s,
                            FakeResponse::bytes(QByteArray(4096, 'x'), "video/mp4"));
    ManualClock clock;
    HelpMediaPlayer player(*f.client, clock);
    // The task runs from the call on, before anything awaits it. The real wait gives the download
    // and the back end time to work; the manual clock then jumps by the whole load timeout, so a
    // load that merely stalls ends too.
    QCoro::Task<> initialize =
        player.initialize(f.support->assetUri(path), f.support->assetHeaders());
    QTest::qWait(3000);
    clock.advance(HelpMediaPlayer::kLoadTimeout);
    QVERIFY_THROWS_EXCEPTION(AppException, awaitTask(std::move(initialize), 10'000));
    // A failed download fails initialize() alone; media that does not play is the player's.
    QCOMPARE(player.errorDescription().isEmpty(), path.endsWith(u"unknown.mp4"_s));
    // After a failed load play() throws rather than being ignored.
    QVERIFY(!player.isInitialized());
    QVERIFY_THROWS_EXCEPTION(AppException, player.play());
}

QTEST_MAIN(TestHelpMediaPlayer)
#include "tst_help_media_player.moc"
