/*
 * Drives MediaFileCache through whole downloads and checks what it leaves on disk, asks of the
 * server and reports to the caller. A typical test seeds or interrupts an entry in a fresh
 * directory, lets a FakeService route answer, calls getFile() with an operation built by get(),
 * and compares files, recorded requests and progress. The helpers rebuild the cache's file names
 * and metadata text independently, so the on-disk format is pinned here too. Failures are turned
 * into strings by failureOf(), which lets data rows name the expected outcome, with an empty
 * string for success.
 */
#include "core/format_exception.h"
#include "core/http/http_client.h"
#include "core/http/http_exception.h"
#include "core/json.h"
#include "core/media/media_file_cache.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/json_compare.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using Progress = QList<std::pair<qint64, qint64>>;

namespace {

// The key holds quotes, slashes and brackets, so it could not serve as a file name itself;
// entryFile() shows the hashed form that does.
const QString kKey = QStringLiteral("[\"scope\",null,\"/media/a\",\"a\"]");
// The quotes belong to the entity tag: they travel in the headers and are stored in the metadata
// as part of the validator.
const QByteArray kStrongTag = "\"v1\"";
const QByteArray kDate = "Tue, 15 Nov 1994 12:45:26 GMT";

// Bytes cycle through 26 values from seed, so content(40) equals the first 40 bytes of
// content(100) and can stand for its interrupted download. Another seed, such as 'A', gives bytes
// that differ at each position, which exposes a file joined from two versions.
QByteArray content(int size, char seed = 'a')
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 26);
    return bytes;
}

// 416 is let through with 200 and 206 so that the cache sees a refused range and can start over.
// With this check any other status fails inside the client, before the cache gets a response.
bool mediaStatus(int status)
{
    return status == 200 || status == 206 || status == 416;
}

// The arguments other than the client are taken by value, so they live in the coroutine frame
// while the request is suspended. The client is only pointed to and must outlive the task.
QCoro::Task<HttpResponse> streamedGet(HttpClient *client,
                                      QUrl url,
                                      std::function<bool(int)> accept,
                                      HttpHeaders headers,
                                      std::shared_ptr<CancelToken> token)
{
    HttpRequestOptions options;
    options.path = url.toString();
    options.headers = std::move(headers);
    // The body has to arrive as a stream: the cache writes it piece by piece, and a response
    // without one fails, as answerWithoutBodyIsEmpty() shows.
    options.responseType = HttpResponseType::stream;
    options.cancelToken = std::move(token);
    options.validateStatus = std::move(accept);
    co_return co_await client->request(std::move(options));
}

// The request operation the API client gives the cache: a streamed GET with the cache's
// headers and token.
MediaFileCache::RequestOperation
get(HttpClient &client, const QUrl &url, std::function<bool(int)> accept = mediaStatus)
{
    // The lambda is a plain function that hands its captures to streamedGet() as arguments. Were
    // it a coroutine itself, its captures would stay in the closure and dangle once the closure
    // was destroyed before the request ended.
    return [client = &client, url, accept](const HttpHeaders &headers,
                                           std::shared_ptr<CancelToken> token) {
        return streamedGet(client, url, accept, headers, std::move(token));
    };
}

// Keeps a reference to progress, so the list must outlive the download that reports into it.
MediaFileCache::ProgressOperation recordInto(Progress &progress)
{
    return [&progress](qint64 received, qint64 total) {
        progress.append({received, total});
    };
}

// Names an entry's file as the cache does: the 64 hex digits of the key's SHA-256, then the
// suffix. The suffixes in use are ".media" for a finished file, ".media.part" for a partial one
// and ".media.json" for the metadata of either. A change of this scheme in the cache has to be
// made here as well.
QString entryFile(const QString &directory, const QString &key, const QString &suffix)
{
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return directory + QLatin1Char('/') + QString::fromLatin1(hash) + suffix;
}

// A missing file and an empty one both give an empty array; tests that need to tell them apart
// check QFile::exists() too.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY and QCOMPARE leave the function with a bare return when they fail.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Tests seed entries before any cache has run, so the directory may not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Tests compare the stored metadata with this text byte for byte, so the same serialisation must
// be used on both sides. A null validator records that the server gave nothing a later range
// request could rely on.
QByteArray metadataText(const Json &validator, const Json &total)
{
    return toJsonBytes(Json{{"validator", validator}, {"total", total}});
}

// The message of what the task threw, with "http:" and the kind's name for transport
// failures; empty when it succeeded.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task), 20000);
    } catch (const HttpException &error) {
        // A cancelled download, for example, reads "http:cancel:cache_cleared", which keeps
        // transport failures apart from the cache's own bare codes such as
        // "media_download_incomplete".
        return QStringLiteral("http:") + httpFailureKindName(error.kind()) + QStringLiteral(":") +
               error.message();
    } catch (const AppException &error) {
        return error.message();
    }
    return {};
}

// Headers go out as given, so a test can repeat one the way a server would.
FakeResponse withHeaders(FakeResponse response, const QList<QByteArrayList> &headers)
{
    // Each inner list is a name followed by its value; at() requires both to be present.
    for (const QByteArrayList &header : headers)
        response = response.withHeader(header.at(0), header.at(1));
    return response;
}

// The body in two chunks with a Content-Length; the connection drops after the first
// chunk when dropAfterFirst is set.
FakeResponse chunkedBody(const QByteArray &body, qsizetype firstChunk, bool dropAfterFirst)
{
    // The announced length is the full body's even when the connection drops: with 100 bytes and a
    // first chunk of 40, the client is promised 100 and gets 40. The headers are cleared before
    // Content-Length is added, since clearing afterwards would remove it.
    FakeResponse response =
        dropAfterFirst ? FakeResponse::droppedAfter({body.left(firstChunk)}, 20)
                       : FakeResponse::eventStream({body.left(firstChunk), body.mid(firstChunk)});
    response.contentType = "application/octet-stream";
    response.headers.clear();
    return response.withHeader("Content-Length", QByteArray::number(body.size()));
}

// A server that honours "range" when "if-range" equals validator, as a real one would.
FakeResponse rangedAnswer(const RecordedRequest &request,
                          const QByteArray &body,
                          const QByteArray &validator,
                          const QList<QByteArrayList> &validatorHeaders)
{
    const QByteArray range = request.header("range");
    // An empty validator turns ranges off, so the whole body goes out with 200, as it does when
    // If-Range names something else.
    if (range.startsWith("bytes=") && !validator.isEmpty() &&
        request.header("if-range") == validator) {
        // Understands only the open-ended form: "bytes=40-" loses its first six characters and the
        // final dash, leaving 40. For a body of 100 bytes the answer is then the last 60 with
        // "bytes 40-99/100".
        const qsizetype from = range.mid(6).chopped(1).toLongLong();
        const QByteArray contentRange = "bytes " + QByteArray::number(from) + '-' +
                                        QByteArray::number(body.size() - 1) + '/' +
                                        QByteArray::number(body.size());
        return withHeaders(FakeResponse::bytes(body.mid(from), "application/octet-stream", 206)
                               .withHeader("Content-Range", contentRange),
                           validatorHeaders);
    }
    return withHeaders(FakeResponse::bytes(body), validatorHeaders);
}

// Passes the task's outcome on, writing down key when it fails.
QCoro::Task<QString> noteFailure(QCoro::Task<QString> task, QString key, QStringList *failed)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failed->append(key);
        throw;
    }
}

} // namespace

// Qt Test runs the private slots as tests, feeds each one from the slot of the same name with
// "_data" added, and calls init() before each test and each data row, so no row sees files from
// another.
class TestMediaFileCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void resumesInterruptedDownload_data();
    void resumesInterruptedDownload();
    void answer200ToRangedRequestRestarts();
    void restartEndedMidwayIsNeverServedTorn();
    void rejectedRangeStartsOver_data();
    void rejectedRangeStartsOver();
    void shortBodyIsIncompleteAndKept();
    void unusableAnswersFail_data();
    void unusableAnswersFail();
    void failuresOfTheRequestPassUnchanged();
    void answerWithoutBodyIsEmpty();
    void concurrentCallersShareOneRequest();
    void clearStopsDownloadsAndFencesNewOnes();
    void finishedEntryIsCheckedAgainstMetadata_data();
    void finishedEntryIsCheckedAgainstMetadata();
    void sizeInBytesCountsEveryFile();
    void nonWebUrlsFailBeforeAnyRead_data();
    void nonWebUrlsFailBeforeAnyRead();

private:
    // Owns the directory on disk; replacing it in init() removes the previous test's files.
    std::unique_ptr<QTemporaryDir> m_temporary;
    // The cache's own directory, one level below m_temporary. It is not created up front, so tests
    // can check when the cache makes and removes it.
    QString m_directory;
};

void TestMediaFileCache::init()
{
    m_temporary = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temporary->isValid());
    m_directory = m_temporary->filePath(QStringLiteral("vantle-downloads-v1"));
}

// The rows fix which validator is chosen: a strong entity tag comes before a date, a date is used
// when the tag is weak, and a weak tag alone counts as none, because If-Range needs a strong
// comparison. In the last two rows ifRange is empty and the stored validator is null, so the
// repeat must fetch everything.
void TestMediaFileCache::resumesInterruptedDownload_data()
{
    QTest::addColumn<QList<QByteArrayList>>("validatorHeaders");
    QTest::addColumn<QByteArray>("ifRange");
    QTest::addColumn<QByteArray>("metadata");

    QTest::newRow("strong entity tag")
        << QList<QByteArrayList>{{"ETag", kStrongTag}, {"Last-Modified", kDate}} << kStrongTag
        << metadataText(kStrongTag.toStdString(), 100);
    QTest::newRow("weak entity tag and last-modified")
        << QList<QByteArrayList>{{"ETag", "W/\"v1\""}, {"Last-Modified", kDate}} << kDate
        << metadataText(kDate.toStdString(), 100);
    QTest::newRow("weak entity tag alone") << QList<QByteArrayList>{{"ETag", "W/\"v1\""}}
                                           << QByteArray() << metadataText(nullptr, 100);
    QTest::newRow("no validator") << QList<QByteArrayList>{} << QByteArray()
                                  << metadataText(nullptr, 100);
}

void TestMediaFileCache::resumesInterruptedDownload()
{
    QFETCH(QList<QByteArrayList>, validatorHeaders);
    QFETCH(QByteArray, ifRange);
    QFETCH(QByteArray, metadata);

    const QByteArray body = content(100);
    FakeService service;
    std::atomic<int> served = 0;
    // The first request gets 40 of 100 bytes and a dropped connection; later ones are answered by
    // rangedAnswer(), which honours a range only if the cache sends back the expected validator.
    service.route("GET", "/media/a", [&](const RecordedRequest &request) {
        if (served++ == 0)
            return withHeaders(chunkedBody(body, 40, true), validatorHeaders);
        return rangedAnswer(request, body, ifRange, validatorHeaders);
    });
    HttpClient client;
    MediaFileCache cache(m_directory);
    const auto request = get(client, service.url(u"/media/a"));

    const QString interrupted = failureOf(cache.getFile(kKey, request));
    // Qt reports a chunked body cut off mid-way as a dropped connection or, now and then, as
    // a body that ended early; either way the download fails and its part stays.
    QVERIFY2(interrupted.startsWith(u"http:connectionError:") ||
                 interrupted == u"media_download_incomplete",
             qPrintable(interrupted));
    // The part is kept even in the rows without a validator; whether it may be continued is
    // decided by the next call.
    QCOMPARE(readFile(entryFile(m_directory, kKey, QStringLiteral(".media.part"))), body.left(40));

    Progress progress;
    const QString path = awaitTask(cache.getFile(kKey, request, recordInto(progress)));

    QCOMPARE(readFile(path), body);
    QCOMPARE(path, entryFile(m_directory, kKey, QStringLiteral(".media")));
    QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    const RecordedRequest resumed = service.lastRequest();
    // A resumed download counts the bytes already on disk, so its first report is 40 of 100.
    // Without a validator the kept bytes cannot be matched to the server's current content, so no
    // range is sent and counting begins at 0.
    if (ifRange.isEmpty()) {
        QVERIFY(!resumed.hasHeader("range"));
        QVERIFY(!resumed.hasHeader("if-range"));
        QCOMPARE(progress.first(), std::make_pair(qint64(0), qint64(100)));
    } else {
        QCOMPARE(resumed.header("range"), QByteArray("bytes=40-"));
        QCOMPARE(resumed.header("if-range"), ifRange);
        QCOMPARE(progress.first(), std::make_pair(qint64(40), qint64(100)));
    }
    QCOMPARE(progress.last(), std::make_pair(qint64(100), qint64(100)));
    QCOMPARE(readFile(path + QStringLiteral(".json")), metadata);
    // No temporary metadata file may be left beside the entry once it is finished.
    QVERIFY(!QFile::exists(path + QStringLiteral(".json.tmp")));
    QCOMPARE(awaitTask(cache.cachedFile(kKey)), std::optional<QString>(path));
}

void TestMediaFileCache::answer200ToRangedRequestRestarts()
{
    const QByteArray fresh = content(70, 'A');
    // Seeds an entry of 40 out of 100 bytes under "v1", which the server has since replaced by 70
    // bytes under "v2".
    writeFile(entryFile(m_directory, kKey, QStringLiteral(".media.part")), content(40));
    writeFile(entryFile(m_directory, kKey, QStringLiteral(".media.json")),
              metadataText(kStrongTag.toStdString(), 100));
    FakeService service;
    service.route("GET", "/media/a", FakeResponse::bytes(fresh).withHeader("ETag", "\"v2\""));
    HttpClient client;
    MediaFileCache cache(m_directory);

    Progress progress;
    const QString path =
        awaitTask(cache.getFile(kKey, get(client, service.url(u"/media/a")), recordInto(progress)));

    QCOMPARE(service.lastRequest().header("range"), QByteArray("bytes=40-"));
    // The first report comes from the seeded entry, 40 of 100. When the 200 answer brings a whole
    // new body, the old bytes are dropped and the count ends at 70 of 70 rather than 110.
    QCOMPARE(progress.first(), std::make_pair(qint64(40), qint64(100)));
    QCOMPARE(progress.last(), std::make_pair(qint64(70), qint64(70)));
    QCOMPARE(readFile(path), fresh);
    QCOMPARE(readFile(path + QStringLiteral(".json")), metadataText("\"v2\"", 70));
}

// Guards the order in which a restart replaces its files. If the new tag "v2" reached the metadata
// while the 40 old bytes were still in the part, the next run would ask for "bytes=40-" with
// If-Range "v2", get a valid 206 and join 40 lower-case bytes to 60 upper-case ones. The length
// would be right and the content torn.
void TestMediaFileCache::restartEndedMidwayIsNeverServedTorn()
{
    // 40 bytes of the old content under its tag; the server now has new content under a new
    // tag and honours ranges against it.
    const QByteArray old = content(100, 'a');
    const QByteArray fresh = content(100, 'A');
    writeFile(entryFile(m_directory, kKey, QStringLiteral(".media.part")), old.left(40));
    writeFile(entryFile(m_directory, kKey, QStringLiteral(".media.json")),
              metadataText(kStrongTag.toStdString(), 100));
    FakeService service;
    service.route("GET", "/media/a", [&fresh](const RecordedRequest &request) {
        return rangedAnswer(request, fresh, "\"v2\"", {{"ETag", "\"v2\""}});
    });
    HttpClient client;
    const auto request = get(client, service.url(u"/media/a"));

    {
        // The program ends while the restart prepares its files.
        MediaFileCache crashing(m_directory);
        // The exception stands in for the end of the program: it leaves the files as they are at
        // that moment, and its message shows that the hook was reached.
        crashing.setTransferStartHook([] { throw AppException(QStringLiteral("crash")); });
        QCOMPARE(failureOf(crashing.getFile(kKey, request)), QStringLiteral("crash"));
    }

    // A second cache object knows only what is on disk, as a newly started program would.
    MediaFileCache cache(m_directory);
    const QString path = awaitTask(cache.getFile(kKey, request));

    QCOMPARE(readFile(path), fresh);
    QCOMPARE(readFile(path + QStringLiteral(".json")), metadataText("\"v2\"", 100));
}

// Each row's first answer meets an entry of 40 bytes out of 100 under "v1", so only "bytes
// 40-99/100" with that tag would fit. The 206 rows each break one part of this. An empty failure
// means that the second answer completes the download.
void TestMediaFileCache::rejectedRangeStartsOver_data()
{
    QTest::addColumn<FakeResponse>("rejection");
    QTest::addColumn<FakeResponse>("afterwards");
    QTest::addColumn<QString>("failure");

    // The 60 bytes that would complete the entry. The ill-fitting 206 answers carry them as well,
    // so the cache has to judge by the headers and not by the amount of data.
    const QByteArray rest = content(100).mid(40);
    const FakeResponse full = FakeResponse::bytes(content(100)).withHeader("ETag", kStrongTag);
    const auto partial = [&rest](const QByteArray &range, const QByteArray &tag) {
        return FakeResponse::bytes(rest, "application/octet-stream", 206)
            .withHeader("Content-Range", range)
            .withHeader("ETag", tag);
    };
    const FakeResponse unsatisfiable =
        FakeResponse::text(QString(), 416).withHeader("Content-Range", "bytes */100");

    QTest::newRow("416 once") << unsatisfiable << full << QString();
    // The repeat carries no range, so a second 416 cannot be cured by dropping the entry again;
    // the download fails instead of looping.
    QTest::newRow("416 twice") << unsatisfiable << unsatisfiable
                               << QStringLiteral("media_download_range_invalid");
    // The range 0-59 is also 60 bytes long, so only its start gives it away; appending it at 40
    // would corrupt the file.
    QTest::newRow("206 starting elsewhere")
        << partial("bytes 0-59/100", kStrongTag) << full << QString();
    QTest::newRow("206 with another full size")
        << partial("bytes 40-99/120", kStrongTag) << full << QString();
    QTest::newRow("206 with another validator")
        << partial("bytes 40-99/100", "\"v2\"") << full << QString();
    QTest::newRow("206 without content-range")
        << FakeResponse::bytes(rest, "application/octet-stream", 206).withHeader("ETag", kStrongTag)
        << full << QString();
    // A 206 is no valid answer to the repeat, which asks for the whole file, so this too ends in a
    // failure.
    QTest::newRow("non-fitting 206 twice")
        << partial("bytes 0-59/100", kStrongTag) << partial("bytes 10-69/100", kStrongTag)
        << QStringLiteral("media_download_range_invalid");
}

void TestMediaFileCache::rejectedRangeStartsOver()
{
    QFETCH(FakeResponse, rejection);
    QFETCH(FakeResponse, afterwards);
    QFETCH(QString, failure);

    const QString part = entryFile(m_directory, kKey, QStringLiteral(".media.part"));
    const QString metadata = entryFile(m_directory, kKey, QStringLiteral(".media.json"));
    writeFile(part, content(40));
    writeFile(metadata, metadataText(kStrongTag.toStdString(), 100));
    FakeService service;
    // The first request gets rejection and the second gets afterwards.
    service.routeSequence("GET", "/media/a", {rejection, afterwards});
    HttpClient client;
    MediaFileCache cache(m_directory);

    QCOMPARE(failureOf(cache.getFile(kKey, get(client, service.url(u"/media/a")))), failure);

    const QList<RecordedRequest> requests = service.requests();
    // Exactly one repeat is made, whether it succeeds or not.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).header("range"), QByteArray("bytes=40-"));
    // The partial entry was deleted, so the repeat asks for everything.
    QVERIFY(!requests.at(1).hasHeader("range"));
    if (failure.isEmpty()) {
        QCOMPARE(readFile(entryFile(m_directory, kKey, QStringLiteral(".media"))), content(100));
    } else {
        // After the second refusal neither the part nor its metadata stays, so a later call starts
        // with a clean entry.
        QVERIFY(!QFile::exists(part));
        QVERIFY(!QFile::exists(metadata));
    }
}

void TestMediaFileCache::shortBodyIsIncompleteAndKept()
{
    const QByteArray body = content(100);
    FakeService service;
    // Chunked framing ends the body cleanly after 60 of the announced 100 bytes.
    FakeResponse shortAnswer = FakeResponse::eventStream({body.left(30), body.mid(30, 30)});
    // Assigning replaces whatever headers the stream answer had; the length still announces 100
    // although the chunks add up to 60.
    shortAnswer.headers = {{"Content-Length", "100"}, {"ETag", kStrongTag}};
    service.routeSequence("GET",
                          "/media/a",
                          {shortAnswer,
                           FakeResponse::bytes(body.mid(60), "application/octet-stream", 206)
                               .withHeader("Content-Range", "bytes 60-99/100")
                               .withHeader("ETag", kStrongTag)});
    HttpClient client;
    MediaFileCache cache(m_directory);
    const auto request = get(client, service.url(u"/media/a"));

    // The connection itself ends without an error here, so the shortfall shows only by comparing
    // the 60 received bytes with the announced 100.
    QCOMPARE(failureOf(cache.getFile(kKey, request)), QStringLiteral("media_download_incomplete"));
    QCOMPARE(readFile(entryFile(m_directory, kKey, QStringLiteral(".media.part"))), body.left(60));
    // The metadata already holds the tag and the full size while the file is partial; the next
    // call needs both to continue at byte 60 and check the answer.
    QCOMPARE(readFile(entryFile(m_directory, kKey, QStringLiteral(".media.json"))),
             metadataText(kStrongTag.toStdString(), 100));
    // A partial entry is not offered as a cached file.
    QCOMPARE(awaitTask(cache.cachedFile(kKey)), std::optional<QString>());

    const QString path = awaitTask(cache.getFile(kKey, request));
    QCOMPARE(service.lastRequest().header("range"), QByteArray("bytes=60-"));
    QCOMPARE(readFile(path), body);
}

// The rows cover answers that are refused outright, without a second request. An empty failure
// marks the one row that must succeed.
void TestMediaFileCache::unusableAnswersFail_data()
{
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("failure");

    const FakeResponse body = FakeResponse::bytes(content(10));
    QTest::newRow("500") << FakeResponse::error(500, QStringLiteral("boom"), QStringLiteral("x"))
                         << QStringLiteral("media_download_failed");
    QTest::newRow("404") << FakeResponse::text(QStringLiteral("gone"), 404)
                         << QStringLiteral("media_download_failed");
    QTest::newRow("two entity tags") << body.withHeader("ETag", "\"a\"").withHeader("ETag", "\"b\"")
                                     << QStringLiteral("media_download_failed");
    // Both dates are equal, and so are the two ranges below: the repetition itself is refused, not
    // a conflict between values.
    QTest::newRow("two dates")
        << body.withHeader("Last-Modified", kDate).withHeader("Last-Modified", kDate)
        << QStringLiteral("media_download_failed");
    QTest::newRow("two content ranges") << body.withStatus(206)
                                               .withHeader("Content-Range", "bytes 0-9/10")
                                               .withHeader("Content-Range", "bytes 0-9/10")
                                        << QStringLiteral("media_download_failed");
    // A comma inside the quotes is part of a single tag and must not be taken for the border
    // between two.
    QTest::newRow("entity tag with a comma inside its quotes")
        << body.withHeader("ETag", "\"a,b\"") << QString();
    // A body of no bytes counts as incomplete, so an empty file is not stored as a finished entry.
    QTest::newRow("empty 200") << FakeResponse::bytes(QByteArray())
                               << QStringLiteral("media_download_incomplete");
}

void TestMediaFileCache::unusableAnswersFail()
{
    QFETCH(FakeResponse, answer);
    QFETCH(QString, failure);

    FakeService service;
    service.route("GET", "/media/a", answer);
    HttpClient client;
    MediaFileCache cache(m_directory);

    // This request operation lets every status through, so the cache's own check decides.
    const auto anyStatus = [](int) {
        return true;
    };
    QCOMPARE(failureOf(cache.getFile(kKey, get(client, service.url(u"/media/a"), anyStatus))),
             failure);
    // None of these answers leads to a repeat, unlike a range that does not fit a partial entry.
    QCOMPARE(service.requestCount(), 1);
}

// Here mediaStatus refuses the 500, so the client throws and the cache must hand on that exception
// with its kind and response. In the "500" row of unusableAnswersFail() the status gets through
// and the cache reports its own "media_download_failed".
void TestMediaFileCache::failuresOfTheRequestPassUnchanged()
{
    FakeService service;
    service.route(
        "GET", "/media/a", FakeResponse::error(500, QStringLiteral("boom"), QStringLiteral("x")));
    HttpClient client;
    MediaFileCache cache(m_directory);

    try {
        awaitTask(cache.getFile(kKey, get(client, service.url(u"/media/a"))));
        QFAIL("the request's failure must reach the caller");
    } catch (const HttpException &error) {
        QCOMPARE(error.kind(), HttpFailureKind::badResponse);
        QVERIFY(error.response());
        QCOMPARE(error.response()->statusCode, 500);
    }
}

void TestMediaFileCache::answerWithoutBodyIsEmpty()
{
    MediaFileCache cache(m_directory);
    const auto bodiless = [](const HttpHeaders &,
                             std::shared_ptr<CancelToken>) -> QCoro::Task<HttpResponse> {
        // The bytes are in data and there is no stream, so the cache has nothing to read. That has
        // its own code, distinct from the "media_download_incomplete" given for a stream that
        // carries no bytes.
        co_return HttpResponse{.statusCode = 200, .data = QByteArray("not a stream")};
    };
    QCOMPARE(failureOf(cache.getFile(kKey, bodiless)), QStringLiteral("media_download_empty"));
}

void TestMediaFileCache::concurrentCallersShareOneRequest()
{
    FakeService service;
    // The delay holds the answer back so that the second call arrives while the first download is
    // still running.
    service.route("GET", "/media/a", FakeResponse::bytes(content(100)).withDelay(200));
    HttpClient client;
    MediaFileCache cache(m_directory);

    Progress first;
    Progress second;
    // QCoro tasks start running when they are called, so both downloads are under way before
    // either is awaited.
    QCoro::Task<QString> one =
        cache.getFile(kKey, get(client, service.url(u"/media/a")), recordInto(first));
    QCoro::Task<QString> two =
        cache.getFile(kKey, get(client, service.url(u"/media/a")), recordInto(second));

    const QString path = awaitTask(std::move(one));
    QCOMPARE(awaitTask(std::move(two)), path);
    QCOMPARE(service.requestCount(), 1);
    QCOMPARE(first.last(), std::make_pair(qint64(100), qint64(100)));
    // Only the caller that started the download gets progress; one that joins it receives just the
    // resulting path.
    QVERIFY(second.isEmpty());
}

void TestMediaFileCache::clearStopsDownloadsAndFencesNewOnes()
{
    const QByteArray body = content(100);
    const QString otherKey = QStringLiteral("other");
    FakeService service;
    // Four chunks of 10, 30, 30 and 30 bytes with pauses between them keep both downloads running
    // when clear() is called.
    FakeResponse slow = FakeResponse::eventStream(
        {body.left(10), body.mid(10, 30), body.mid(40, 30), body.mid(70)}, 400);
    slow.headers = {{"Content-Length", "100"}, {"ETag", kStrongTag}};
    service.route("GET", "/media/a", slow);
    service.route("GET", "/media/b", slow);
    HttpClient client;
    MediaFileCache cache(m_directory);

    QStringList ended;
    Progress progressA;
    Progress progressB;
    // Wraps the download so that its key lands in ended as soon as it fails, which makes the order
    // relative to clear() observable.
    const auto download = [&](const QString &key, const char *path, Progress &progress) {
        return noteFailure(cache.getFile(key,
                                         get(client, service.url(QString::fromLatin1(path))),
                                         recordInto(progress)),
                           key,
                           &ended);
    };
    QCoro::Task<QString> a = download(kKey, "/media/a", progressA);
    QCoro::Task<QString> b = download(otherKey, "/media/b", progressB);
    // Waits until bytes have arrived and not just a first report of 0, so that clear() meets
    // transfers that are really running.
    QTRY_VERIFY(!progressA.isEmpty() && progressA.last().first > 0);
    QTRY_VERIFY(!progressB.isEmpty() && progressB.last().first > 0);

    bool directoryGoneAtEnd = false;
    QStringList endedBeforeClear;
    // The coroutine lambda captures nothing and gets everything as arguments, because the
    // temporary closure is destroyed at the end of this statement while the coroutine is still
    // suspended. Its two results are taken directly after clear() returns, before the waiting
    // download can create the directory again.
    QCoro::Task<> clearing = [](MediaFileCache *cache,
                                QString directory,
                                QStringList *ended,
                                QStringList *endedBefore,
                                bool *gone) -> QCoro::Task<> {
        co_await cache->clear();
        *endedBefore = *ended;
        *gone = !QFileInfo::exists(directory);
    }(&cache, m_directory, &ended, &endedBeforeClear, &directoryGoneAtEnd);
    // Issued while the clearing runs: it must wait and then start from nothing.
    QCoro::Task<QString> again = cache.getFile(kKey, get(client, service.url(u"/media/a")));
    // An overlapping second clear() must finish as well, and must not cancel the download that was
    // requested just before it.
    QCoro::Task<> secondClear = cache.clear();

    awaitTask(std::move(clearing));
    awaitTask(std::move(secondClear));
    QVERIFY(directoryGoneAtEnd);
    // Both downloads had ended before clear() returned, so none could still write into the removed
    // directory.
    QCOMPARE(endedBeforeClear.size(), 2);
    const QString cancelled = QStringLiteral("http:cancel:cache_cleared");
    QCOMPARE(failureOf(std::move(a)), cancelled);
    QCOMPARE(failureOf(std::move(b)), cancelled);

    QCOMPARE(readFile(awaitTask(std::move(again), 20000)), body);
    // The three requests are the two cancelled downloads and the new one. The new one uses the
    // same key as the first, yet it neither joins the cancelled download nor asks for a range, as
    // the old part is gone.
    QCOMPARE(service.requestCount(), 3);
    QVERIFY(!service.lastRequest().hasHeader("range"));
}

// The finished file has 20 bytes and counts as complete only if the metadata is an object whose
// total is the integer 20; the text "20" and the real 20.0 are refused. A missing validator does
// no harm, since it matters only for resuming. The empty metadata row writes no metadata file at
// all.
void TestMediaFileCache::finishedEntryIsCheckedAgainstMetadata_data()
{
    QTest::addColumn<QByteArray>("metadata");
    QTest::addColumn<bool>("complete");

    QTest::newRow("matching total") << metadataText(kStrongTag.toStdString(), 20) << true;
    QTest::newRow("total without validator") << metadataText(nullptr, 20) << true;
    QTest::newRow("metadata missing") << QByteArray() << false;
    QTest::newRow("total disagrees") << metadataText(kStrongTag.toStdString(), 19) << false;
    QTest::newRow("total is text") << metadataText(kStrongTag.toStdString(), "20") << false;
    QTest::newRow("total is real") << metadataText(kStrongTag.toStdString(), 20.0) << false;
    QTest::newRow("not json") << QByteArray("{\"total\":") << false;
    QTest::newRow("not an object") << QByteArray("[20]") << false;
}

void TestMediaFileCache::finishedEntryIsCheckedAgainstMetadata()
{
    QFETCH(QByteArray, metadata);
    QFETCH(bool, complete);

    const QString finished = entryFile(m_directory, kKey, QStringLiteral(".media"));
    writeFile(finished, content(20, 'z'));
    if (!metadata.isEmpty())
        writeFile(finished + QStringLiteral(".json"), metadata);
    FakeService service;
    // The server's copy differs from the seeded one in length and content, so the result shows
    // which of them was used.
    service.route("GET", "/media/a", FakeResponse::bytes(content(30)));
    HttpClient client;
    MediaFileCache cache(m_directory);

    QCOMPARE(awaitTask(cache.cachedFile(kKey)),
             complete ? std::optional<QString>(finished) : std::optional<QString>());
    Progress progress;
    QCOMPARE(
        awaitTask(cache.getFile(kKey, get(client, service.url(u"/media/a")), recordInto(progress))),
        finished);

    // A complete entry is served without a request but still reports 20 of 20, so a caller's
    // progress reaches its end. Otherwise one full download replaces the entry, and cachedFile()
    // offers it from then on.
    QCOMPARE(service.requestCount(), complete ? 0 : 1);
    QCOMPARE(readFile(finished), complete ? content(20, 'z') : content(30));
    QCOMPARE(progress.last(),
             complete ? std::make_pair(qint64(20), qint64(20))
                      : std::make_pair(qint64(30), qint64(30)));
    QCOMPARE(awaitTask(cache.cachedFile(kKey)), std::optional<QString>(finished));
}

void TestMediaFileCache::sizeInBytesCountsEveryFile()
{
    MediaFileCache cache(m_directory);
    // A missing directory counts as 0 bytes, and neither creating the cache nor asking for the
    // size makes one.
    QCOMPARE(awaitTask(cache.sizeInBytes()), qint64(0));
    QVERIFY(!QFileInfo::exists(m_directory));

    writeFile(entryFile(m_directory, kKey, QStringLiteral(".media")), content(20));
    writeFile(entryFile(m_directory, kKey, QStringLiteral(".media.json")), "{}");
    writeFile(entryFile(m_directory, QStringLiteral("b"), QStringLiteral(".media.part")),
              content(7));
    writeFile(m_directory + QStringLiteral("/nested/ignored"), content(50));
    // Finished file, metadata and part add up to 20 + 2 + 7 = 29; the 50 bytes in the nested
    // directory are not counted.
    QCOMPARE(awaitTask(cache.sizeInBytes()), qint64(29));

    // Clearing removes the directory itself, including the nested one that the size leaves out.
    awaitTask(cache.clear());
    QVERIFY(!QFileInfo::exists(m_directory));
    QCOMPARE(awaitTask(cache.sizeInBytes()), qint64(0));
}

void TestMediaFileCache::nonWebUrlsFailBeforeAnyRead_data()
{
    QTest::addColumn<QString>("scheme");

    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("data") << QStringLiteral("data");
}

void TestMediaFileCache::nonWebUrlsFailBeforeAnyRead()
{
    QFETCH(QString, scheme);
    const QByteArray secret = content(100, 'S');
    const QString local = m_temporary->filePath(QStringLiteral("private.bin"));
    // The file really exists and is readable, so the failure must come from the URL's scheme and
    // not from a missing file. It lies beside the cache's directory, not in it.
    writeFile(local, secret);
    const QUrl url = scheme == u"file"
                         ? QUrl::fromLocalFile(local)
                         : QUrl(QStringLiteral("data:application/octet-stream;base64,") +
                                QString::fromLatin1(secret.toBase64()));
    HttpClient client;
    MediaFileCache cache(m_directory);

    const QString failure = failureOf(cache.getFile(kKey, get(client, url)));

    QVERIFY2(failure.startsWith(u"http:unknown:"), qPrintable(failure));
    QVERIFY(!QFile::exists(entryFile(m_directory, kKey, QStringLiteral(".media"))));
    // The part may be absent or empty; what counts is that none of the local bytes were copied
    // into it.
    QVERIFY(readFile(entryFile(m_directory, kKey, QStringLiteral(".media.part"))).isEmpty());
}

// Creates a QCoreApplication without a GUI, which supplies the event loop that network requests
// need. The .moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestMediaFileCache)
#include "tst_media_file_cache.moc"
