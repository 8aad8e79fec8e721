/*
 * Runs ImageFileCache against local fake HTTP services and a temporary directory, and checks what
 * ends up on disk, how many requests were sent and which headers they carried. init() makes a
 * fresh root before each test function and data row, so an entry written by one case can't be
 * found by the next. A typical test sets a route, drives the getFile coroutine with awaitTask,
 * then compares the returned path, the bytes and the request count. Tests that need an entry
 * beforehand write it to the path from fileForUrl, since a non-empty file there counts as a hit.
 */
#include "core/http/http_client.h"
#include "core/images/image_cache_exception.h"
#include "core/images/image_disk_cache_key.h"
#include "core/images/image_file_cache.h"

#include "core/images/test_images.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kPng = TestImages::pngBytes();

// A file that can't be opened reads as an empty array, so a match with non-empty bytes also proves
// that the file exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, since WriteOnly alone truncates. It doesn't create parent
// directories; for entries, calling fileForUrl first takes care of that.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file name in the cache directory, hidden ones included.
QStringList filesIn(const QString &directory)
{
    // A missing directory also gives an empty list, so a match with QStringList() proves that no
    // file is there, not that the directory exists.
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The first three are the ones sessionHeaders() expects to be held back outside the API origin.
// X-Trace must arrive everywhere, which tells selective removal from dropping all headers.
HttpHeaders callerHeaders()
{
    return {{u"Authorization"_s, u"Bearer secret"_s},
            {u"X-Org-Id"_s, u"org-1"_s},
            {u"Cookie"_s, u"sid=1"_s},
            {u"X-Trace"_s, u"trace-1"_s}};
}

} // namespace

class TestImageFileCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void defaultDirectoryIsInTheApplicationCacheFolder();
    void downloadsOnceAndKeepsTheBytes();
    void entryOnDiskIsUsedWithoutRequest();
    void emptyEntryIsFetchedAgain();
    void singleFlight_data();
    void singleFlight();
    void sharedFailureReachesEveryCaller();
    void failures_data();
    void failures();
    void firstWriterWins();
    void fileForUrlAndRemove();
    void sizeInBytes();
    void clearDropsImagesAndDirectory();
    void clearDoesNotStopDownloads();
    void sessionHeaders_data();
    void sessionHeaders();
    void nonWebUrlsFailBeforeAnyRead_data();
    void nonWebUrlsFailBeforeAnyRead();

private:
    // Empty until init() runs, so cacheDirectory() may only be called from then on. Each emplace()
    // there destroys the previous directory with its files before making the next.
    std::optional<QTemporaryDir> m_root;
    // Two levels below the root and not created here, so the cache has to make the missing parents
    // itself.
    QString cacheDirectory() const { return m_root->filePath(u"cache/vantle-images"_s); }
};

void TestImageFileCache::init()
{
    m_root.emplace();
    // A failure here makes Qt Test skip the test body, which would otherwise work on an unusable
    // path.
    QVERIFY(m_root->isValid());
}

void TestImageFileCache::defaultDirectoryIsInTheApplicationCacheFolder()
{
    // Redirects the standard locations away from the user's own folders, and has to come before
    // the expected path is computed. It stays on for the process, but the other tests pass their
    // directory explicitly.
    QStandardPaths::setTestModeEnabled(true);
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/vantle-images"_s;

    QCOMPARE(ImageFileCache::defaultDirectory(), expected);
}

void TestImageFileCache::downloadsOnceAndKeepsTheBytes()
{
    FakeService service;
    service.route("GET", "/img/a.png", FakeResponse::bytes(kPng, "image/png"));
    ImageFileCache cache(cacheDirectory());
    // The session parameter doesn't count towards the entry's identity, yet it must still be sent
    // to the server; the queryValue check below proves that.
    const QString url = service.url(u"/img/a.png?session=1").toString();

    const QString path = awaitTask(cache.getFile(url));

    QCOMPARE(path, cache.fileForUrl(url));
    QCOMPARE(QFileInfo(path).fileName(), ImageDiskCacheKey::fromUrl(url).fileName());
    QCOMPARE(readFile(path), kPng);
    // Only the entry: no metadata, no leftover ".part".
    QCOMPARE(filesIn(cacheDirectory()), QStringList{QFileInfo(path).fileName()});
    QCOMPARE(service.lastRequest().queryValue(u"session"), u"1"_s);

    // The second call must be answered from disk: same path, and the request count stays at 1.
    QCOMPARE(awaitTask(cache.getFile(url)), path);
    QCOMPARE(service.requestCount(), 1);
    QVERIFY(!cache.isDownloading(url));
}

void TestImageFileCache::entryOnDiskIsUsedWithoutRequest()
{
    FakeService service;
    ImageFileCache cache(cacheDirectory());
    const QString url = service.url(u"/img/a.webp").toString();
    // Stored under the .webp URL but asked for below as .png with a fragment; both map to one
    // entry. No route is set, and "stored" is no picture, so a hit is returned without its
    // contents being checked.
    QVERIFY(writeFile(cache.fileForUrl(url), "stored"));

    const QString path = awaitTask(cache.getFile(service.url(u"/img/a.png#f").toString()));

    QCOMPARE(readFile(path), QByteArray("stored"));
    QCOMPARE(service.requestCount(), 0);
}

void TestImageFileCache::emptyEntryIsFetchedAgain()
{
    FakeService service;
    service.route("GET", "/img/a.png", FakeResponse::bytes(kPng, "image/png"));
    ImageFileCache cache(cacheDirectory());
    const QString url = service.url(u"/img/a.png").toString();
    // Writing {} leaves a zero-length file, and 0 == 0 makes writeFile succeed. The cache must
    // treat such an entry as a miss and replace it.
    QVERIFY(writeFile(cache.fileForUrl(url), {}));

    QCOMPARE(readFile(awaitTask(cache.getFile(url))), kPng);
    QCOMPARE(service.requestCount(), 1);
}

void TestImageFileCache::singleFlight_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("one URL") << u"/img/a.png"_s << u"/img/a.png"_s;
    // Besides the session value, this row changes the parameter order and the case of the name, so
    // the key may depend on none of these. v=2 is the same on both sides.
    QTest::newRow("another session")
        << u"/img/a.png?session=1&v=2"_s << u"/img/a.png?v=2&SESSION=2"_s;
    QTest::newRow("another extension and a fragment") << u"/img/a.png"_s << u"/img/a.webp#x"_s;
}

void TestImageFileCache::singleFlight()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    FakeService service;
    // The wildcard answers either path, so a second request would succeed and be caught by the
    // count below, not by an error.
    service.route("GET", "/img/*", FakeResponse::bytes(kPng, "image/png").withDelay(300));
    ImageFileCache cache(cacheDirectory());
    const QString firstUrl = service.url(first).toString();
    const QString secondUrl = service.url(second).toString();

    // The task starts running when getFile is called, not when it is awaited, so the download must
    // be registered by the time the call returns. Asking with the second URL shows that the lookup
    // goes by key and not by URL text.
    QCoro::Task<QString> a = cache.getFile(firstUrl, {{u"X-Caller"_s, u"first"_s}});
    QVERIFY(cache.isDownloading(secondUrl));
    QCoro::Task<QString> b = cache.getFile(secondUrl, {{u"X-Caller"_s, u"second"_s}});
    const QString pathA = awaitTask(std::move(a));
    const QString pathB = awaitTask(std::move(b));

    QCOMPARE(pathA, pathB);
    QCOMPARE(service.requestCount(), 1);
    // The first caller's URL and headers are the ones sent.
    const RecordedRequest request = service.lastRequest();
    QCOMPARE(request.path, QUrl(firstUrl).path());
    QCOMPARE(request.header("x-caller"), QByteArray("first"));
    QVERIFY(!cache.isDownloading(firstUrl));
}

void TestImageFileCache::sharedFailureReachesEveryCaller()
{
    FakeService service;
    service.route(
        "GET", "/img/a.png", FakeResponse::error(404, u"missing"_s, u"gone"_s).withDelay(200));
    ImageFileCache cache(cacheDirectory());
    const QString url = service.url(u"/img/a.png").toString();

    // Both calls join one download, so the single 404 has to be thrown again in each task. A count
    // of 1 shows that the second caller didn't send a request of its own.
    QCoro::Task<QString> a = cache.getFile(url);
    QCoro::Task<QString> b = cache.getFile(url);

    QVERIFY_THROWS_EXCEPTION(HttpException, awaitTask(std::move(a)));
    QVERIFY_THROWS_EXCEPTION(HttpException, awaitTask(std::move(b)));
    QCOMPARE(service.requestCount(), 1);
    QVERIFY(!cache.isDownloading(url));
}

void TestImageFileCache::failures_data()
{
    QTest::addColumn<FakeResponse>("response");
    // Chooses the expected exception: HttpException when true, ImageCacheException when false.
    QTest::addColumn<bool>("networkFailure");

    QTest::newRow("404") << FakeResponse::error(404, u"not_found"_s, u"missing"_s) << true;
    // The body is a valid picture, so only a check of the status can reject it.
    QTest::newRow("500 with a picture") << FakeResponse::bytes(kPng, "image/png", 500) << true;
    QTest::newRow("dropped") << FakeResponse::dropped() << true;
    // Half of the picture arrives before the connection drops; that part must neither be stored
    // nor reported as success.
    QTest::newRow("dropped mid-body")
        << FakeResponse::droppedAfter({kPng.first(kPng.size() / 2)}, 20) << true;
    // Nothing goes wrong on the wire here, so the cache itself has to refuse the body.
    QTest::newRow("empty body") << FakeResponse::bytes({}, "image/png") << false;
}

void TestImageFileCache::failures()
{
    QFETCH(FakeResponse, response);
    QFETCH(bool, networkFailure);
    FakeService service;
    service.route("GET", "/img/a.png", response);
    ImageFileCache cache(cacheDirectory());
    const QString url = service.url(u"/img/a.png").toString();

    // Stays empty if getFile returns normally, which makes QVERIFY(message) fail. Each handler
    // also checks that its exception type is the one the row expects.
    std::optional<QString> message;
    try {
        awaitTask(cache.getFile(url));
    } catch (const HttpException &error) {
        QVERIFY2(networkFailure, qPrintable(error.message()));
        message = error.message();
    } catch (const ImageCacheException &error) {
        QVERIFY2(!networkFailure, qPrintable(error.message()));
        message = error.message();
    }

    QVERIFY(message);
    if (!networkFailure) {
        QCOMPARE(*message,
                 u"The image response for "_s + ImageDiskCacheKey::fromUrl(url).identity() +
                     u" was empty."_s);
    }
    // The listing includes hidden files, so a partial file left by a dropped transfer would fail
    // here.
    QCOMPARE(filesIn(cacheDirectory()), QStringList());
    QVERIFY(!cache.isDownloading(url));
    // A failure is not remembered: the next use asks again.
    service.route("GET", "/img/a.png", FakeResponse::bytes(kPng, "image/png"));
    // Taken as a baseline instead of assuming 1, so the last check measures only the new attempt.
    const qsizetype failedRequests = service.requestCount();
    QCOMPARE(readFile(awaitTask(cache.getFile(url))), kPng);
    QCOMPARE(service.requestCount(), failedRequests + 1);
}

void TestImageFileCache::firstWriterWins()
{
    FakeService service;
    ImageFileCache cache(cacheDirectory());
    const QString url = service.url(u"/img/a.png").toString();
    // fileForUrl also creates the directory, which the writeFile call in the route handler needs.
    const QString entry = cache.fileForUrl(url);
    // Another writer stores the entry while this download is on the wire.
    service.route("GET", "/img/a.png", [entry](const RecordedRequest &) {
        writeFile(entry, "first");
        return FakeResponse::bytes(kPng, "image/png");
    });

    // The download has to give way to the entry it finds: it returns "first", not the PNG it
    // received, and leaves no temporary file behind.
    QCOMPARE(readFile(awaitTask(cache.getFile(url))), QByteArray("first"));
    QCOMPARE(filesIn(cacheDirectory()), QStringList{QFileInfo(entry).fileName()});
}

void TestImageFileCache::fileForUrlAndRemove()
{
    ImageFileCache cache(cacheDirectory());
    const QString png = u"https://cdn.test/a.png?session=1"_s;
    const QString webp = u"https://cdn.test/a.webp"_s;

    const QString path = cache.fileForUrl(png);
    QCOMPARE(path, cacheDirectory() + u'/' + ImageDiskCacheKey::fromUrl(png).fileName());
    QCOMPARE(cache.fileForUrl(webp), path);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo(cacheDirectory()).isDir());

    QVERIFY(writeFile(path, "bytes"));
    QVERIFY(writeFile(cache.fileForUrl(u"https://cdn.test/b.png"_s), "other"));
    // Removes through the .webp URL what was written under the .png one, and leaves b.png alone.
    // The repeated call below finds nothing and still returns true, so true means the entry is
    // gone, not that a file was deleted.
    QVERIFY(cache.remove(webp));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(cache.fileForUrl(u"https://cdn.test/b.png"_s)));
    QVERIFY(cache.remove(webp));
}

void TestImageFileCache::sizeInBytes()
{
    ImageFileCache cache(cacheDirectory());

    // A missing directory counts as 0 bytes, and measuring must not create it, unlike fileForUrl.
    QCOMPARE(awaitTask(cache.sizeInBytes()), 0);
    QVERIFY(!QFileInfo::exists(cacheDirectory()));

    QVERIFY(writeFile(cache.fileForUrl(u"https://cdn.test/a.png"_s), QByteArray(100, 'a')));
    // A hidden partial file and a file two directories down count as well: 100 + 20 + 3 = 123.
    QVERIFY(writeFile(cacheDirectory() + u"/.0123-1.part"_s, QByteArray(20, 'p')));
    QVERIFY(QDir(cacheDirectory()).mkpath(u"nested/deeper"_s));
    QVERIFY(writeFile(cacheDirectory() + u"/nested/deeper/x"_s, QByteArray(3, 'x')));

    QCOMPARE(awaitTask(cache.sizeInBytes()), 123);
}

void TestImageFileCache::clearDropsImagesAndDirectory()
{
    ImageFileCache cache(cacheDirectory());
    QVERIFY(writeFile(cache.fileForUrl(u"https://cdn.test/a.png"_s), "bytes"));
    // With a subdirectory present, removing only the files at the top would not be enough to make
    // the directory disappear.
    QVERIFY(QDir(cacheDirectory()).mkpath(u"nested"_s));
    cache.memoryImages().insert(u"https://cdn.test/a?"_s, QImage(4, 4, QImage::Format_ARGB32));

    awaitTask(cache.clear());

    QVERIFY(!QFileInfo::exists(cacheDirectory()));
    QCOMPARE(cache.memoryImages().count(), 0);
    QCOMPARE(awaitTask(cache.sizeInBytes()), 0);
    // Clearing what is already gone is no failure.
    awaitTask(cache.clear());
}

void TestImageFileCache::clearDoesNotStopDownloads()
{
    FakeService service;
    service.route("GET", "/img/a.png", FakeResponse::bytes(kPng, "image/png").withDelay(200));
    ImageFileCache cache(cacheDirectory());
    const QString url = service.url(u"/img/a.png").toString();

    QCoro::Task<QString> download = cache.getFile(url);
    // The 200 ms delay lets clear() finish while the response is still pending. The directory is
    // then gone when the bytes arrive, and the download has to create it again instead of failing.
    awaitTask(cache.clear());
    QVERIFY(!QFileInfo::exists(cacheDirectory()));

    QCOMPARE(readFile(awaitTask(std::move(download))), kPng);
    QCOMPARE(awaitTask(cache.sizeInBytes()), kPng.size());
}

void TestImageFileCache::sessionHeaders_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("trustApi");
    QTest::addColumn<bool>("callerGivesHeaders");
    // Names the service that must get the final picture request; the next column says whether the
    // three session headers may be on it.
    QTest::addColumn<bool>("apiReceives");
    QTest::addColumn<bool>("sessionHeadersArrive");

    QTest::newRow("api origin") << u"api"_s << true << true << true << true;
    QTest::newRow("another port") << u"other"_s << true << true << false << false;
    // Without setApiOrigin no origin is trusted, so even a request to the API service goes out
    // without them.
    QTest::newRow("no trusted origin") << u"api"_s << false << true << true << false;
    QTest::newRow("path on the api") << u"path"_s << true << true << true << true;
    // Begins with a slash like a path but names its own host and port, so it must not pass as an
    // API path.
    QTest::newRow("scheme-relative elsewhere")
        << u"schemeRelative"_s << true << true << false << false;
    // Starts on the API origin and is sent elsewhere by a 302, so checking only the first URL
    // would let the session headers through.
    QTest::newRow("redirect elsewhere") << u"redirect"_s << true << true << false << false;
    QTest::newRow("nothing of its own") << u"api"_s << true << false << true << false;
}

void TestImageFileCache::sessionHeaders()
{
    QFETCH(QString, target);
    QFETCH(bool, trustApi);
    QFETCH(bool, callerGivesHeaders);
    QFETCH(bool, apiReceives);
    QFETCH(bool, sessionHeadersArrive);
    FakeService api;
    FakeService other;
    // Both services can deliver the picture, so a request to the wrong one succeeds and is caught
    // by the request counts.
    for (FakeService *service : {&api, &other})
        service->route("GET", "/img/pic.png", FakeResponse::bytes(kPng, "image/png"));
    api.route("GET",
              "/moved.png",
              FakeResponse::noContent().withStatus(302).withHeader(
                  "Location", other.url(u"/img/pic.png").toEncoded()));
    ImageFileCache cache(cacheDirectory());
    // The origin is given with the path /api/v1 while the pictures lie under /img, so that path
    // must not take part in the comparison.
    if (trustApi)
        cache.setApiOrigin(api.url(u"/api/v1"));

    // The "path" row has no host and can only be resolved through the API origin. It must reach
    // /img/pic.png at the root, not below /api/v1.
    QString url;
    if (target == u"api"_s)
        url = api.url(u"/img/pic.png").toString();
    else if (target == u"other"_s)
        url = other.url(u"/img/pic.png").toString();
    else if (target == u"path"_s)
        url = u"/img/pic.png"_s;
    else if (target == u"schemeRelative"_s)
        url = u"//127.0.0.1:%1/img/pic.png"_s.arg(other.port());
    else
        url = api.url(u"/moved.png").toString();

    awaitTask(cache.getFile(url, callerGivesHeaders ? callerHeaders() : HttpHeaders()));

    FakeService &receiver = apiReceives ? api : other;
    // Only the picture path is counted, so the /moved.png request that the API service gets in the
    // redirect row doesn't matter.
    QCOMPARE((apiReceives ? other : api).requests(u"GET", u"/img/pic.png").size(), 0);
    const QList<RecordedRequest> received = receiver.requests(u"GET", u"/img/pic.png");
    QCOMPARE(received.size(), 1);
    const RecordedRequest &request = received.first();
    for (const char *name : {"authorization", "x-org-id", "cookie"})
        QVERIFY2(request.hasHeader(name) == sessionHeadersArrive, name);
    // X-Trace is no session header: it must follow the request to either service, even across the
    // redirect.
    QCOMPARE(request.hasHeader("x-trace"), callerGivesHeaders);
    if (sessionHeadersArrive)
        QCOMPARE(request.header("authorization"), QByteArray("Bearer secret"));
}

void TestImageFileCache::nonWebUrlsFailBeforeAnyRead_data()
{
    QTest::addColumn<QString>("scheme");

    QTest::newRow("file") << u"file"_s;
    QTest::newRow("data") << u"data"_s;
}

void TestImageFileCache::nonWebUrlsFailBeforeAnyRead()
{
    QFETCH(QString, scheme);
    // A picture that exists on this machine, named by a server-supplied reference.
    const QString local = m_root->filePath(u"private.png"_s);
    QVERIFY(writeFile(local, kPng));
    // Both forms lead to a real PNG, so code that opened them would succeed; only the scheme can
    // make the call fail.
    const QString url = scheme == u"file"
                            ? QUrl::fromLocalFile(local).toString()
                            : u"data:image/png;base64,"_s + QString::fromLatin1(kPng.toBase64());
    ImageFileCache cache(cacheDirectory());

    try {
        awaitTask(cache.getFile(url));
        QFAIL("a reference that is not a web address must fail");
    } catch (const HttpException &error) {
        // No exchange took place, so the exception has no response to carry and no more specific
        // kind.
        QCOMPARE(error.kind(), HttpFailureKind::unknown);
        QVERIFY(!error.response());
    }

    QCOMPARE(filesIn(cacheDirectory()), QStringList());
}

QTEST_GUILESS_MAIN(TestImageFileCache)
#include "tst_image_file_cache.moc"
