/*
 * Runs ApiClient's cached downloads, cached paths and playback look-ups against a fake HTTP
 * service, and checks what reaches the network, the disk and the caller. A test sets up a route,
 * awaits a client call and then reads the service's recorded requests, where a count that stays
 * put is the proof of a cache hit. One fixture ties the client, the cache and the fake session
 * together, so changing the session's user or organisation between or during calls moves the
 * client to another account scope. The failing cases also check that no partial file stays behind.
 */
#include "fake_api_session.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/media/media_file_cache.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

namespace {

// Member order matters. The cache's directory is derived from the folder, so the folder comes
// first. The client is given the session, the transport and a pointer to the cache, so it is
// declared last and destroyed before them.
struct Fixture
{
    Fixture() : cache(folder.filePath(QStringLiteral("media")))
    {
        // The base URL must be in the config before the client is built from it. Relative
        // references such as /api/media/m1 then lead to the fake service.
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport, &cache);
    }

    QTemporaryDir folder;
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    MediaFileCache cache;
    std::unique_ptr<ApiClient> client;
};

// Gives an empty array when the file cannot be opened, so a missing file shows up as a failed
// comparison with the expected bytes.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QByteArray kMedia(5000, 'm');

} // namespace

class TestApiClientMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cachedDownloadFetchesOnce();
    void cachedDownloadFromAnotherOriginCarriesNoSession();
    void cachedFileIsTheCachesOwn();
    void scopeChangeDuringDownloadFails();
    void playbackProbesOnlyWithoutCachedFile();
    void nonWebUrlsFailBeforeAnyRead_data();
    void nonWebUrlsFailBeforeAnyRead();
    void failedCopyKeepsTheUsersFile();
};

// Three downloads share the cache key m1. The first fetches, the second is filled from the cache,
// and the third fetches again because the user has changed, so the request count goes 1, 1, 2.
void TestApiClientMedia::cachedDownloadFetchesOnce()
{
    Fixture f;
    f.service.route("GET",
                    "/api/media/m1",
                    FakeResponse::bytes(kMedia, "video/mp4").withHeader("ETag", "\"v1\""));
    qint64 lastReceived = 0;
    // Nothing creates the out folder beforehand, so the download has to make the destination's
    // parent itself.
    const QString first = f.folder.filePath(QStringLiteral("out/first.mp4"));
    const QString second = f.folder.filePath(QStringLiteral("out/second.mp4"));

    awaitTask(f.client->downloadCachedToFile(
        QStringLiteral("/api/media/m1"),
        first,
        QStringLiteral("m1"),
        {},
        [&lastReceived](qint64 received, qint64) { lastReceived = received; }));
    awaitTask(f.client->downloadCachedToFile(
        QStringLiteral("/api/media/m1"), second, QStringLiteral("m1")));

    QCOMPARE(contents(first), kMedia);
    QCOMPARE(contents(second), kMedia);
    QCOMPARE(lastReceived, kMedia.size());
    QCOMPARE(f.service.requestCount(), 1);
    // The call passed no headers of its own, so both of these come from the session.
    const RecordedRequest request = f.service.lastRequest();
    QCOMPARE(request.header("authorization"), QByteArray("Bearer old"));
    QCOMPARE(request.header("x-org-id"), QByteArray("org-current"));

    // Another account scope is another entry.
    f.session.user = QStringLiteral("user-2");
    awaitTask(f.client->downloadCachedToFile(
        QStringLiteral("/api/media/m1"), second, QStringLiteral("m1")));
    QCOMPARE(f.service.requestCount(), 2);
}

// The returned path lies inside the cache's directory and is no copy made for the caller. Asking
// again must give the same path, while another user gets a different one, so two accounts never
// share a file here.
void TestApiClientMedia::cachedFileIsTheCachesOwn()
{
    Fixture f;
    f.service.route("GET", "/api/media/m1", FakeResponse::bytes(kMedia, "video/mp4"));
    qint64 lastReceived = 0;
    const QString path = awaitTask(f.client->cachedMediaFile(
        QStringLiteral("/api/media/m1"),
        QStringLiteral("m1"),
        {},
        [&lastReceived](qint64 received, qint64) { lastReceived = received; }));
    QVERIFY(
        QFileInfo(path).absoluteFilePath().startsWith(QDir(f.cache.directory()).absolutePath()));
    QCOMPARE(contents(path), kMedia);
    QCOMPARE(lastReceived, kMedia.size());
    QCOMPARE(f.service.requestCount(), 1);

    // The copy and the path share one entry: neither fetches again.
    const QString copy = f.folder.filePath(QStringLiteral("out/copy.mp4"));
    awaitTask(f.client->downloadCachedToFile(
        QStringLiteral("/api/media/m1"), copy, QStringLiteral("m1")));
    QCOMPARE(
        awaitTask(f.client->cachedMediaFile(QStringLiteral("/api/media/m1"), QStringLiteral("m1"))),
        path);
    QCOMPARE(contents(copy), kMedia);
    QCOMPARE(f.service.requestCount(), 1);

    // Another account scope is another entry, in another file.
    f.session.user = QStringLiteral("user-2");
    const QString other =
        awaitTask(f.client->cachedMediaFile(QStringLiteral("/api/media/m1"), QStringLiteral("m1")));
    QVERIFY(other != path);
    QCOMPARE(f.service.requestCount(), 2);
}

// The second service listens on another port, which is enough to make it another origin. The
// session's credentials must stay away from it, and so must headers of the same names given by the
// caller.
void TestApiClientMedia::cachedDownloadFromAnotherOriginCarriesNoSession()
{
    Fixture f;
    FakeService storage;
    storage.route("GET", "/bucket/a.png", FakeResponse::bytes(kMedia, "image/png"));
    const HttpHeaders headers{{QStringLiteral("x-org-id"), QStringLiteral("org-given")},
                              {QStringLiteral("authorization"), QStringLiteral("Bearer given")}};
    // Both downloads write to this one destination but use the keys a and b, so the second is not
    // answered from the cache and the storage service sees two requests.
    const QString destination = f.folder.filePath(QStringLiteral("a.png"));

    awaitTask(f.client->downloadCachedToFile(
        storage.url(u"/bucket/a.png?sig=1").toString(), destination, QStringLiteral("a"), headers));
    // A network-path reference names that host too.
    awaitTask(f.client->downloadCachedToFile(
        QStringLiteral("//127.0.0.1:%1/bucket/a.png").arg(storage.port()),
        destination,
        QStringLiteral("b"),
        headers));

    QCOMPARE(contents(destination), kMedia);
    QCOMPARE(storage.requestCount(), 2);
    for (const RecordedRequest &request : storage.requests()) {
        QVERIFY(!request.hasHeader("authorization"));
        QVERIFY(!request.hasHeader("x-org-id"));
    }
    QCOMPARE(f.service.requestCount(), 0);
}

// A download started in one scope must not be delivered in another. The answer takes 300 ms and
// the organisation changes after 100 ms, so the change falls while the request is under way.
void TestApiClientMedia::scopeChangeDuringDownloadFails()
{
    Fixture f;
    f.service.route(
        "GET", "/api/media/slow", FakeResponse::bytes(kMedia, "video/mp4").withDelay(300));
    QTimer::singleShot(100, [&f] { f.session.currentOrg = QStringLiteral("org-other"); });

    try {
        awaitTask(f.client->downloadCachedToFile(QStringLiteral("/api/media/slow"),
                                                 f.folder.filePath(QStringLiteral("x.mp4")),
                                                 QStringLiteral("slow")));
        QFAIL("the download must fail");
    } catch (const ApiRequestException &error) {
        QCOMPARE(error.message(), QStringLiteral("download_scope_changed"));
    }
    // The bytes did arrive, but the destination must not appear once the scope no longer matches.
    QVERIFY(!QFile::exists(f.folder.filePath(QStringLiteral("x.mp4"))));
}

// Playback first has nothing cached and returns the web address with the headers a player needs.
// After a download under the same key it returns the cached file and sends no request.
void TestApiClientMedia::playbackProbesOnlyWithoutCachedFile()
{
    Fixture f;
    f.service.route("GET", "/api/media/v1", FakeResponse::bytes(kMedia, "video/mp4"));

    const ApiClient::MediaPlayback probed =
        awaitTask(f.client->mediaPlayback(QStringLiteral("/api/media/v1"),
                                          QStringLiteral("v1"),
                                          {{QStringLiteral("x-extra"), QStringLiteral("1")}}));

    QCOMPARE(probed.cachedFile, std::nullopt);
    QCOMPARE(probed.uri, f.service.url(u"/api/media/v1"));
    QCOMPARE(probed.headers.value(QStringLiteral("authorization")), QStringLiteral("Bearer old"));
    QCOMPARE(probed.headers.value(QStringLiteral("x-extra")), QStringLiteral("1"));
    // The probe asks for the first byte alone, so checking the address does not fetch the whole
    // video.
    QCOMPARE(f.service.lastRequest().header("range"), QByteArray("bytes=0-0"));

    awaitTask(f.client->downloadCachedToFile(QStringLiteral("/api/media/v1"),
                                             f.folder.filePath(QStringLiteral("v1.mp4")),
                                             QStringLiteral("v1"),
                                             {{QStringLiteral("x-extra"), QStringLiteral("1")}}));
    // Taken after the download, so the comparison below counts nothing but what the second
    // playback call sends.
    const qsizetype before = f.service.requestCount();
    const ApiClient::MediaPlayback cached =
        awaitTask(f.client->mediaPlayback(QStringLiteral("/api/media/v1"),
                                          QStringLiteral("v1"),
                                          {{QStringLiteral("x-extra"), QStringLiteral("1")}}));
    QVERIFY(cached.cachedFile);
    QCOMPARE(contents(*cached.cachedFile), kMedia);
    QCOMPARE(f.service.requestCount(), before);
}

// Two schemes times two calls make four rows, named for example "file, playback".
void TestApiClientMedia::nonWebUrlsFailBeforeAnyRead_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("playback");

    for (const bool playback : {false, true}) {
        const char *call = playback ? "playback" : "download";
        QTest::addRow("file, %s", call) << QStringLiteral("file") << playback;
        QTest::addRow("data, %s", call) << QStringLiteral("data") << playback;
    }
}

// The local file exists and is readable, and the data URL is well formed (5000 bytes become 6668
// base64 characters). A failure therefore comes from the scheme and not from missing content.
void TestApiClientMedia::nonWebUrlsFailBeforeAnyRead()
{
    QFETCH(QString, scheme);
    QFETCH(bool, playback);
    Fixture f;
    const QString local = f.folder.filePath(QStringLiteral("private.mp4"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kMedia);
    file.close();
    const QString url = scheme == u"file" ? QUrl::fromLocalFile(local).toString()
                                          : QStringLiteral("data:video/mp4;base64,") +
                                                QString::fromLatin1(kMedia.toBase64());
    const QString destination = f.folder.filePath(QStringLiteral("out/copy.mp4"));

    try {
        if (playback)
            awaitTask(f.client->mediaPlayback(url, QStringLiteral("k")));
        else
            awaitTask(f.client->downloadCachedToFile(url, destination, QStringLiteral("k")));
        QFAIL("a reference that is not a web address must fail");
    } catch (const ApiRequestException &error) {
        // No status means no HTTP answer was involved.
        QCOMPARE(error.statusCode(), std::nullopt);
        // Refused by the transport itself, so it is not a connection failure to repeat.
        QVERIFY(error.cause());
        QCOMPARE(error.cause()->kind(), HttpFailureKind::unknown);
    }

    QVERIFY(!QFile::exists(destination));
    // Nothing may have entered the cache either, or a later call with the key k could be served
    // from it.
    QCOMPARE(awaitTask(f.cache.sizeInBytes()), 0);
    QCOMPARE(f.service.requestCount(), 0);
}

// Copies a cached file over one the user already has, first with too little room and then with
// enough. The old file must survive the failure byte for byte.
void TestApiClientMedia::failedCopyKeepsTheUsersFile()
{
    Fixture f;
    // 256 KiB is 16 times the 16 KiB limit set below, so the copy breaks off partway and cannot
    // slip through whole.
    const QByteArray movie(256 * 1024, 'n');
    f.service.route("GET", "/api/media/big", FakeResponse::bytes(movie, "video/mp4"));
    // The first download fills the cache, so the copy is all the second one writes.
    awaitTask(f.client->downloadCachedToFile(QStringLiteral("/api/media/big"),
                                             f.folder.filePath(QStringLiteral("first.mp4")),
                                             QStringLiteral("big")));
    const QString saved = f.folder.filePath(QStringLiteral("saved"));
    QVERIFY(QDir().mkpath(saved));
    const QString destination = saved + QStringLiteral("/movie.mp4");
    QFile old(destination);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the user's own file");
    old.close();

    {
        // The limit lasts for this block. It must come after the first download, which needs to
        // write all 256 KiB to the cache, and end before the last copy.
        const FileSizeLimit diskFull(16 * 1024);
        try {
            awaitTask(f.client->downloadCachedToFile(
                QStringLiteral("/api/media/big"), destination, QStringLiteral("big")));
            QFAIL("the copy must fail");
        } catch (const AppException &) {
        }
    }

    QCOMPARE(contents(destination), QByteArray("the user's own file"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also be
    // noticed.
    QCOMPARE(QDir(saved).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("movie.mp4")});
    QCOMPARE(f.service.requestCount(), 1);

    // With room again the copy replaces the file whole.
    awaitTask(f.client->downloadCachedToFile(
        QStringLiteral("/api/media/big"), destination, QStringLiteral("big")));
    QCOMPARE(contents(destination), movie);
}

// Runs with a core application and no GUI, which still gives the event loop that timers and
// network replies need.
QTEST_GUILESS_MAIN(TestApiClientMedia)
#include "tst_api_client_media.moc"
