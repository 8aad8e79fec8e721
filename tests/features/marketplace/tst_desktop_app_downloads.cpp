/*
 * Checks how the desktop-apps service downloads an installer: what it refuses outright, where the
 * bytes land, which redirects it follows, and what stays on disk after a failure or a cancel. Most
 * tests queue replies in the fixture's script, run download() through failureOf(), which turns the
 * result into text, and then compare the script's counters and the remaining download folders. The
 * last test swaps the script for the network transport and a local TLS server.
 */
#include "desktop_apps_fixture.h"

#include "core/format_exception.h"
#include "core/http/http_exception.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/test_paths.h"

#include <QFile>
#include <QSslCertificate>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Lets both types serve as columns of the data tables below.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(ScriptedDownloadTransport::Reply)

namespace {

const QString kTlsFolder = TestPaths::source(KESTRIN_TEST_TLS_DIR);
const QString kRelease = u"https://github.com/owner/app/releases/download/v1.2.0/App.dmg"_s;
// Ten characters a thousand times, 10000 bytes: cut at 1024 that is nine full chunks and one of
// 784. The progress and size checks below rest on these numbers.
const QByteArray kBytes = QByteArray("installer ").repeated(1000);

// The last chunk is shorter when size does not divide the length, and empty input gives no chunks
// at all. The size must be positive or the loop would not advance.
QList<QByteArray> chunksOf(const QByteArray &bytes, qsizetype size)
{
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        chunks.append(bytes.mid(at, size));
    return chunks;
}

ScriptedDownloadTransport::Reply body(const QByteArray &bytes = kBytes)
{
    ScriptedDownloadTransport::Reply reply;
    reply.chunks = chunksOf(bytes, 1024);
    return reply;
}

// A null location leaves the header out altogether.
ScriptedDownloadTransport::Reply redirect(int status, const QString &location)
{
    ScriptedDownloadTransport::Reply reply;
    reply.status = status;
    if (!location.isNull())
        reply.headers.set(u"location"_s, location);
    reply.chunks = QList<QByteArray>{"redirect page"};
    return reply;
}

// The size and digest fit kBytes, so a body() reply passes the checks on content. The redirect
// rows share this record, including those that download from another url.
Json releaseInstaller()
{
    Json installer = installerFor(kBytes);
    installer["url"] = kRelease.toStdString();
    return installer;
}

// What the download threw, as text: the fixed message, or the transport kind and status.
QString failureOf(QCoro::Task<QString> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const FormatException &error) {
        return error.message();
    } catch (const HttpException &error) {
        // A refused status reads "http badResponse 302"; a failure without a response, such as a
        // cancel, has the kind alone. Exceptions of other types are not caught here and surface in
        // the test.
        QString text = u"http "_s + httpFailureKindName(error.kind());
        if (error.response())
            text += u' ' + QString::number(error.response()->statusCode);
        return text;
    }
    return u"downloaded"_s;
}

QSslConfiguration trustingTestCertificate()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the whole list of authorities, so this configuration accepts the test certificate
    // and none of the system's.
    configuration.setCaCertificates(
        QSslCertificate::fromPath(kTlsFolder + QStringLiteral("/test_certificate.pem")));
    return configuration;
}

} // namespace

// A slot ending in _data fills the rows for the test of the same name, which Qt Test then runs
// once for each row.
class TstDesktopAppDownloads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedBeforeDiskOrNetwork_data();
    void refusedBeforeDiskOrNetwork();
    void downloadsIntoAPrivateFolder();
    void redirectRule_data();
    void redirectRule();
    void bodyFailures_data();
    void bodyFailures();
    void noByteBeyondTheExpectedSize();
    void cancelLeavesNoFolder();
    void cancelBeforeTheAnswer();
    void realAdapterOverTls();
};

void TstDesktopAppDownloads::refusedBeforeDiskOrNetwork_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<Json>("changes");
    const Json none = Json::object();
    QTest::newRow("http") << u"http://downloads.example.test/App.dmg"_s << none;
    QTest::newRow("user info") << u"https://me:pw@downloads.example.test/App.dmg"_s << none;
    QTest::newRow("no host") << u"https:///App.dmg"_s << none;
    QTest::newRow("relative") << u"/App.dmg"_s << none;
    QTest::newRow("file") << u"file:///etc/passwd"_s << none;
    // The filename changes along with the url, so both agree on the extension that is refused.
    QTest::newRow("exe") << u"https://downloads.example.test/App.exe"_s
                         << Json{{"filename", "App.exe"}};
    // One byte over 1 GiB: 1073741824 + 1.
    QTest::newRow("too large") << u"https://downloads.example.test/App.dmg"_s
                               << Json{{"size_bytes", (qint64(1) << 30) + 1}};
    // The length is right for a SHA-256 in hexadecimal and "A" is a hexadecimal digit, so the case
    // of the letters is what this row tests.
    QTest::newRow("digest in capitals")
        << u"https://downloads.example.test/App.dmg"_s << Json{{"sha256", std::string(64, 'A')}};
}

void TstDesktopAppDownloads::refusedBeforeDiskOrNetwork()
{
    QFETCH(QString, url);
    QFETCH(Json, changes);
    DesktopAppsFixture fixture;
    Json installer = installerFor(kBytes);
    installer.update(changes);
    QCOMPARE(failureOf(fixture.service->download(
                 QUrl(url), DesktopInstaller(installer), CancelToken::create(), {})),
             u"Invalid installer"_s);
    // The refusal has to come before either side effect: no transport has been made, and the
    // download area does not even exist yet.
    QCOMPARE(fixture.script->transportsMade, 0);
    QVERIFY(!QFileInfo::exists(fixture.service->downloadArea()));
}

void TstDesktopAppDownloads::downloadsIntoAPrivateFolder()
{
    DesktopAppsFixture fixture;
    fixture.script->replies = {body()};
    QList<double> progress;
    const QString file = awaitTask(
        fixture.service->download(QUrl(u"https://downloads.example.test/App.dmg?sig=1"_s),
                                  DesktopInstaller(installerFor(kBytes)),
                                  CancelToken::create(),
                                  [&progress](double fraction) { progress.append(fraction); }));
    // The query is part of the request and must arrive unchanged.
    QCOMPARE(fixture.script->requested,
             QList<QUrl>({QUrl(u"https://downloads.example.test/App.dmg?sig=1"_s)}));
    QFile downloaded(file);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), kBytes);
    const QFileInfo info(file);
    // The name on disk does not follow the url, which ends in App.dmg.
    QCOMPARE(info.fileName(), u"installer.dmg"_s);
    QVERIFY(info.dir().dirName().startsWith(DesktopAppsService::kDownloadFolderPrefix));
    QCOMPARE(QDir::cleanPath(info.dir().absolutePath() + u"/.."_s),
             fixture.service->downloadArea());
    // Only this user sees into the area and the folder.
    for (const QString &folder : {fixture.service->downloadArea(), info.dir().absolutePath()}) {
        struct stat status
        {};
        // lstat() does not follow a symbolic link, so a link put in place of the folder would be
        // judged by its own mode.
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0700));
    }
    // One report for each of the ten chunks, the last at 10000 / 10000.
    QCOMPARE(progress.size(), 10);
    QCOMPARE(progress.last(), 1.0);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    QCOMPARE(fixture.script->transportsClosed, 1);

    // The area is made private again even when someone opened it.
    QVERIFY(QFile::setPermissions(fixture.service->downloadArea(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadOther | QFile::ExeOther));
    // The first download used up its reply, and without a new one the scripted get() would throw a
    // connection error.
    fixture.script->replies = {body()};
    awaitTask(fixture.service->download(QUrl(u"https://downloads.example.test/App.dmg"_s),
                                        DesktopInstaller(installerFor(kBytes)),
                                        CancelToken::create(),
                                        {}));
    struct stat status
    {};
    QCOMPARE(::lstat(QFile::encodeName(fixture.service->downloadArea()).constData(), &status), 0);
    // The permissions set above amount to 0705, so 0700 here shows that the second download put
    // the mode back on a folder that already existed.
    QCOMPARE(status.st_mode & 0777, mode_t(0700));
}

void TstDesktopAppDownloads::redirectRule_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<ScriptedDownloadTransport::Reply>("first");
    QTest::addColumn<ScriptedDownloadTransport::Reply>("second");
    QTest::addColumn<QString>("outcome");
    // 1 when the first answer settles the outcome, 2 when its redirect is followed.
    QTest::addColumn<int>("requests");
    const QString other = u"https://cdn.example.test/App.dmg"_s;
    const QString asset = u"https://objects.githubusercontent.com/production/App.dmg?x=1"_s;
    const QString newAsset = u"https://release-assets.githubusercontent.com/a/App.dmg"_s;
    const ScriptedDownloadTransport::Reply ok = body();
    // Rows that should stop at the first answer still carry a good second reply: if the redirect
    // were followed by mistake, the outcome would read "downloaded" and the row would fail.
    QTest::newRow("release, 200") << kRelease << ok << ok << u"downloaded"_s << 1;
    QTest::newRow("other, 200") << other << ok << ok << u"downloaded"_s << 1;
    QTest::newRow("release, 302 to the asset host")
        << kRelease << redirect(302, asset) << ok << u"downloaded"_s << 2;
    QTest::newRow("release, 307 to the other asset host")
        << kRelease << redirect(307, newAsset) << ok << u"downloaded"_s << 2;
    // The same 302 and target are followed from a release url; from any other url the redirect
    // counts as a bad status.
    QTest::newRow("other, 302") << other << redirect(302, asset) << ok << u"http badResponse 302"_s
                                << 1;
    // The target is an accepted asset host in this row and in those for 303 and 308, so the status
    // alone makes the difference: only 302 and 307 are followed.
    QTest::newRow("release, 301") << kRelease << redirect(301, asset) << ok
                                  << u"http badResponse 301"_s << 1;
    QTest::newRow("release, 303") << kRelease << redirect(303, asset) << ok
                                  << u"http badResponse 303"_s << 1;
    QTest::newRow("release, 308") << kRelease << redirect(308, asset) << ok
                                  << u"http badResponse 308"_s << 1;
    // Refused as the first answer of a release url, location or not; the last row shows that the
    // asset host may answer 206.
    QTest::newRow("release, 206") << kRelease << redirect(206, asset) << ok
                                  << u"http badResponse 206"_s << 1;
    QTest::newRow("release, 404") << kRelease << redirect(404, QString()) << ok
                                  << u"http badResponse 404"_s << 1;
    QTest::newRow("to http") << kRelease
                             << redirect(302, u"http://objects.githubusercontent.com/App.dmg"_s)
                             << ok << u"Invalid installer redirect"_s << 1;
    // 443 is the default port of https, yet writing it out is enough for a refusal.
    QTest::newRow("with a port") << kRelease
                                 << redirect(302,
                                             u"https://objects.githubusercontent.com:443/App.dmg"_s)
                                 << ok << u"Invalid installer redirect"_s << 1;
    QTest::newRow("with user info")
        << kRelease << redirect(302, u"https://me@objects.githubusercontent.com/App.dmg"_s) << ok
        << u"Invalid installer redirect"_s << 1;
    QTest::newRow("to another host")
        << kRelease << redirect(302, other) << ok << u"Invalid installer redirect"_s << 1;
    // Begins with the full name of an accepted host, so a comparison by prefix would let it
    // through.
    QTest::newRow("to a lookalike host")
        << kRelease << redirect(302, u"https://objects.githubusercontent.com.evil.test/a"_s) << ok
        << u"Invalid installer redirect"_s << 1;
    // The host a release url starts from is not itself accepted as a target.
    QTest::newRow("back to the web host")
        << kRelease << redirect(302, u"https://github.com/owner/app/archive.zip"_s) << ok
        << u"Invalid installer redirect"_s << 1;
    QTest::newRow("relative") << kRelease << redirect(302, u"/production/App.dmg"_s) << ok
                              << u"Invalid installer redirect"_s << 1;
    QTest::newRow("no location") << kRelease << redirect(302, QString()) << ok
                                 << u"Invalid installer redirect"_s << 1;
    // redirect() skips the header for a null string, so it is set by hand here: the header is
    // present but has no text, unlike in the row above.
    ScriptedDownloadTransport::Reply emptyLocation = redirect(302, QString());
    emptyLocation.headers.set(u"location"_s, QString());
    QTest::newRow("empty location")
        << kRelease << emptyLocation << ok << u"Invalid installer redirect"_s << 1;
    // The second target would be accepted on a first redirect; the row shows that one hop is the
    // limit.
    QTest::newRow("a second redirect") << kRelease << redirect(302, asset)
                                       << redirect(302, newAsset) << u"http badResponse 302"_s << 2;
    QTest::newRow("the asset is gone")
        << kRelease << redirect(302, asset) << redirect(404, QString()) << u"http badResponse 404"_s
        << 2;
    // The lambda is called on the spot to build a reply with the complete body under status 206,
    // so size and digest still match.
    QTest::newRow("the asset answers 206") << kRelease << redirect(302, asset) << [] {
        ScriptedDownloadTransport::Reply partial = body();
        partial.status = 206;
        return partial;
    }() << u"downloaded"_s << 2;
}

void TstDesktopAppDownloads::redirectRule()
{
    QFETCH(QString, url);
    QFETCH(ScriptedDownloadTransport::Reply, first);
    QFETCH(ScriptedDownloadTransport::Reply, second);
    QFETCH(QString, outcome);
    QFETCH(int, requests);
    DesktopAppsFixture fixture;
    // Both replies are queued for every row; how many were used shows in the number of requests.
    fixture.script->replies = {first, second};
    QCOMPARE(failureOf(fixture.service->download(
                 QUrl(url), DesktopInstaller(releaseInstaller()), CancelToken::create(), {})),
             outcome);
    QCOMPARE(fixture.script->requested.size(), requests);
    QCOMPARE(fixture.script->requested.first(), QUrl(url));
    // The followed url must equal the location header to the letter, query included.
    if (requests == 2)
        QCOMPARE(fixture.script->requested.at(1).toString(),
                 first.headers.value(u"location"_s).value());
    // A success keeps its one folder, which holds the file for the caller; a failure leaves none.
    if (outcome != u"downloaded")
        QVERIFY(fixture.downloadFolders().isEmpty());
    else
        QCOMPARE(fixture.downloadFolders().size(), 1);
    // One close even for two requests, so both hops run on the same transport.
    QCOMPARE(fixture.script->transportsClosed, 1);
    // The body of the redirect page counts too and must have been released.
    QCOMPARE(fixture.script->bodiesOpen, 0);
}

void TstDesktopAppDownloads::bodyFailures_data()
{
    QTest::addColumn<ScriptedDownloadTransport::Reply>("reply");
    QTest::addColumn<QString>("failure");
    ScriptedDownloadTransport::Reply noBody;
    // Without chunks get() leaves the answer's body null, which differs from the "empty" row,
    // where a body exists and ends at once.
    noBody.chunks.reset();
    QTest::newRow("no body") << noBody << u"Missing installer"_s;
    // 10001 bytes against an expected 10000: the last chunk has 785 bytes and crosses the limit.
    QTest::newRow("too long") << body(kBytes + "x") << u"Installer exceeds expected size"_s;
    // A short body has no message of its own: it ends normally at 9999 bytes and is caught by the
    // digest.
    QTest::newRow("too short") << body(kBytes.chopped(1)) << u"Installer checksum mismatch"_s;
    QTest::newRow("empty") << body(QByteArray()) << u"Installer checksum mismatch"_s;
    QByteArray altered = kBytes;
    // The length stays at 10000 and position 500 held an "i", so only the digest can tell the
    // difference.
    altered[500] = 'X';
    QTest::newRow("other bytes") << body(altered) << u"Installer checksum mismatch"_s;
    // Four full chunks arrive before the failure, so a partly written file has to be cleaned up.
    ScriptedDownloadTransport::Reply dropped = body(kBytes.first(4096));
    dropped.failAfterChunks = HttpFailureKind::connectionError;
    QTest::newRow("connection lost") << dropped << u"http connectionError"_s;
    ScriptedDownloadTransport::Reply silent = body(kBytes.first(4096));
    silent.failAfterChunks = HttpFailureKind::receiveTimeout;
    QTest::newRow("receive time-out") << silent << u"http receiveTimeout"_s;
}

void TstDesktopAppDownloads::bodyFailures()
{
    QFETCH(ScriptedDownloadTransport::Reply, reply);
    QFETCH(QString, failure);
    DesktopAppsFixture fixture;
    fixture.script->replies = {reply};
    QCOMPARE(failureOf(fixture.service->download(QUrl(u"https://cdn.example.test/App.dmg"_s),
                                                 DesktopInstaller(installerFor(kBytes)),
                                                 CancelToken::create(),
                                                 {})),
             failure);
    QVERIFY(fixture.downloadFolders().isEmpty());
    QCOMPARE(fixture.script->transportsClosed, 1);
}

void TstDesktopAppDownloads::noByteBeyondTheExpectedSize()
{
    // The body has 4048 bytes in chunks of 1024, 1024, 1024 and 976, with 3000 expected: 2048
    // still fits, 3072 does not.
    DesktopAppsFixture fixture;
    // The third chunk crosses the size: the first two are on disk, the third never is.
    fixture.script->replies = {body(kBytes.first(2048) + QByteArray(2000, 'z'))};
    // The digest belongs to the shorter content as well, but the size check must stop the download
    // before it matters.
    Json installer = installerFor(kBytes.first(3000));
    // The transport closes before the folder goes: what is on disk then is all that was written.
    QString sizeOnDisk;
    fixture.script->onClose = [&fixture, &sizeOnDisk] {
        const QStringList folders = fixture.downloadFolders();
        if (folders.size() == 1)
            sizeOnDisk = QString::number(QFileInfo(fixture.service->downloadArea() + u'/' +
                                                   folders.first() + u"/installer.dmg"_s)
                                             .size());
    };
    QList<double> progress;
    const auto watch = [&progress](double fraction) {
        progress.append(fraction);
    };
    QCOMPARE(failureOf(fixture.service->download(QUrl(u"https://cdn.example.test/App.dmg"_s),
                                                 DesktopInstaller(installer),
                                                 CancelToken::create(),
                                                 watch)),
             u"Installer exceeds expected size"_s);
    // The chunk that crosses the size is not reported either, so progress never goes above 1.
    QCOMPARE(progress, QList<double>({1024.0 / 3000.0, 2048.0 / 3000.0}));
    QCOMPARE(sizeOnDisk, u"2048"_s);
    QVERIFY(fixture.downloadFolders().isEmpty());
}

void TstDesktopAppDownloads::cancelLeavesNoFolder()
{
    DesktopAppsFixture fixture;
    // Four chunks and then silence, so the fraction stops at 4096 / 10000 = 0.4096. The callback
    // arms the cancel at that value and not at the three reports before it.
    ScriptedDownloadTransport::Reply stalling = body(kBytes.first(4096));
    stalling.stallAfterChunks = true;
    fixture.script->replies = {stalling};
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    bool sawTheFolder = false;
    QCoro::Task<QString> download = fixture.service->download(
        QUrl(u"https://cdn.example.test/App.dmg"_s),
        DesktopInstaller(installerFor(kBytes)),
        token,
        [&fixture, &sawTheFolder, token](double fraction) {
            // Looked up during the download: without this, the check for no folders at the end
            // would also pass if none had ever been made.
            sawTheFolder = fixture.downloadFolders().size() == 1;
            // While the body waits for more.
            if (fraction >= 4096.0 / kBytes.size())
                QTimer::singleShot(20, token.get(), [token] { token->cancel(u"closed"_s); });
        });
    QCOMPARE(failureOf(std::move(download)), u"http cancel"_s);
    QVERIFY(sawTheFolder);
    QVERIFY(fixture.downloadFolders().isEmpty());
    QCOMPARE(fixture.script->transportsClosed, 1);
    // The body was suspended in its wait when the cancel came, and must still be destroyed.
    QCOMPARE(fixture.script->bodiesOpen, 0);
}

void TstDesktopAppDownloads::cancelBeforeTheAnswer()
{
    DesktopAppsFixture fixture;
    fixture.script->replies = {body()};
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    QCoro::Task<QString> download =
        fixture.service->download(QUrl(u"https://cdn.example.test/App.dmg"_s),
                                  DesktopInstaller(installerFor(kBytes)),
                                  token,
                                  {});
    // The scripted get() answers only after a timer has fired, and the test has not run the event
    // loop yet, so the cancel comes before the answer.
    token->cancel();
    QCOMPARE(failureOf(std::move(download)), u"http cancel"_s);
    QVERIFY(fixture.downloadFolders().isEmpty());
}

void TstDesktopAppDownloads::realAdapterOverTls()
{
    FakeService service(
        FakeService::Tls{kTlsFolder + u"/test_certificate.pem"_s, kTlsFolder + u"/test_key.pem"_s});
    const QByteArray bytes = QByteArray("0123456789abcdef").repeated(64 * 1024);
    // The cookie gives the second download something to send back if the transport kept it.
    service.route("GET",
                  "/files/App.dmg",
                  FakeResponse::bytes(bytes).withHeader("set-cookie", "tracker=1; Path=/"));
    // The target is an accepted asset host, so what rules the redirect out is that the starting
    // url is no release.
    service.route("GET",
                  "/moved/App.dmg",
                  FakeResponse::bytes("moved", "text/plain", 302)
                      .withHeader("location", "https://objects.githubusercontent.com/App.dmg"));
    const QUrl url = service.url(u"/files/App.dmg"_s);

    DesktopAppsService::Options options;
    // Takes the place of the scripted transport, so this fixture's script sees none of these
    // requests.
    options.transportFactory = [] {
        return DesktopDownloadTransport::network(trustingTestCertificate());
    };
    DesktopAppsFixture fixture(options);
    const QString file =
        awaitTask(fixture.service->download(
                      url, DesktopInstaller(installerFor(bytes)), CancelToken::create(), {}),
                  30000);
    QCOMPARE(QFileInfo(file).size(), bytes.size());
    // A second download sends no cookie and no session header.
    awaitTask(fixture.service->download(
                  url, DesktopInstaller(installerFor(bytes)), CancelToken::create(), {}),
              30000);
    const QList<RecordedRequest> requests = service.requests("GET", "/files/App.dmg");
    QCOMPARE(requests.size(), 2);
    for (const RecordedRequest &request : requests) {
        // The header's name is passed as the message, so a failure tells which one was sent.
        for (const char *header : {"cookie", "authorization", "x-org-id", "x-vantle-client"})
            QVERIFY2(request.header(header).isNull(), header);
    }
    // A redirect of a download that is no release is a refused status, not followed.
    QCOMPARE(failureOf(fixture.service->download(service.url(u"/moved/App.dmg"_s),
                                                 DesktopInstaller(installerFor(bytes)),
                                                 CancelToken::create(),
                                                 {})),
             u"http badResponse 302"_s);
    // Two downloads and the refused redirect; the attempt below is not yet included.
    QCOMPARE(service.requestCount(), 3);

    // Trusted for that transport only: the default one refuses the test certificate.
    DesktopAppsFixture untrusting(DesktopAppsService::Options{.transportFactory = [] {
        return DesktopDownloadTransport::network();
    }});
    QCOMPARE(failureOf(untrusting.service->download(
                 url, DesktopInstaller(installerFor(bytes)), CancelToken::create(), {})),
             u"http badCertificate"_s);
    // Each of the two finished downloads keeps its own folder, and the refused redirect added
    // none.
    QCOMPARE(fixture.downloadFolders().size(), 2);
    QVERIFY(untrusting.downloadFolders().isEmpty());
}

// Runs without a GUI but with a core application, whose event loop the timers and network need.
QTEST_GUILESS_MAIN(TstDesktopAppDownloads)
#include "tst_desktop_app_downloads.moc"
