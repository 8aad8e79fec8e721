/*
 * Drives a TavviMediaPageState against a fake HTTP service and checks how the media of a job is
 * fetched, resumed, played, saved to the gallery and released. A test that downloads first sets
 * the answer for kDownloadPath, then builds the state with makeState() or prepared() and reads its
 * flags, file and player. init() creates the fixtures the state is built from, and the callbacks
 * set in makeState() collect what the user would see in m_toasts and m_shared. Temporary files are
 * steered into m_temp through TMPDIR, which must be set before a state creates its folder, and
 * cleanup() empties that folder between tests.
 */
#include "tavvi_service_fixture.h"

#include "features/studio/tavvi/tavvi_media_kind.h"
#include "features/studio/tavvi/tavvi_media_library.h"
#include "features/studio/tavvi/tavvi_media_page_state.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/app_lifecycle.h"
#include "core/detached_task.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"
#include "platform/desktop/app_toast.h"
#include "platform/photo_library.h"
#include "platform/video_view.h"

#include "support/dev_service_fixtures.h"
#include "support/file_size_limit.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kOrg = u"personal-1"_s;
const QString kProject = u"p1"_s;
const QString kJob = u"j1"_s;
// Spells out the values of kProject and kJob, so the three must change together. A request for any
// other job does not match the routes set up with this path.
const char kDownloadPath[] = "/api/studio/tavvi/projects/p1/jobs/j1/download";

// Encodes a small one-colour picture in memory, so the image tests need no file on disk. The
// gallery tests depend on its being a real PNG, because one of their rows expects a body that is
// not a picture to be refused.
QByteArray png()
{
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array. A comparison with this result
    // therefore only means something when the expected bytes are known not to be empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray clip()
{
    return readFile(TestPaths::build(KESTRIN_TAVVI_TEST_CLIP));
}

// Builds a finished job with the fixed id. With an empty mime the result is left unset instead of
// holding an empty string, which is how the rows without a mime reach the file naming.
TavviJob jobOf(const QString &kind, const QString &mime = {})
{
    TavviJob job;
    job.id = kJob;
    job.kind = kind;
    job.status = u"succeeded"_s;
    if (!mime.isEmpty())
        job.result = Json{{"mime", mime.toStdString()}};
    return job;
}

// A body that drops after its first part, then answers byte ranges against its validator.
FakeResponse firstPartThenDrop(const QByteArray &body, qsizetype part)
{
    // The headers set by the helper are cleared so that Content-Length can announce the whole body
    // while only the first part is sent. With part 3355443 of 10485760 bytes the client can tell
    // that the answer was cut short. The ETag has to equal the one sent with the later range
    // answer, since it identifies both as the same content.
    FakeResponse response = FakeResponse::droppedAfter({body.left(part)}, 20);
    response.contentType = "application/octet-stream";
    response.headers.clear();
    return response.withHeader("Content-Length", QByteArray::number(body.size()))
        .withHeader("ETag", "\"v1\"");
}

} // namespace

// The data-driven tests pass these types through QTest columns, which rely on Qt's meta-type
// system. The macro specialises a Qt template, so it has to stand at global scope, after the
// anonymous namespace is closed.
Q_DECLARE_METATYPE(TavviMediaKind)
Q_DECLARE_METATYPE(TavviGalleryFailure)
Q_DECLARE_METATYPE(PhotoLibraryException::Reason)

class TestTavviMediaPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void namesTheLocalCopy_data();
    void namesTheLocalCopy();
    void timeText_data();
    void timeText();
    void downloadText_data();
    void downloadText();
    void displayChangesOncePerStep();
    void interruptedDownloadResumesWithRange();
    void subtitlesDownloadAsSrt();
    void savePressedTwiceSavesOnce();
    void deniedGalleryKeepsShareUsable();
    void galleryFailures_data();
    void galleryFailures();
    void libraryReasons_data();
    void libraryReasons();
    void folderGoneAfterClose();
    void uncachedClipPlaysBeforeItsCopy();
    void cachedClipPlaysFromTheFile();
    void hiddenMediaReleasesThePlayer();
    void organisationSwitchStopsPlayback();
    void developmentMediaResumeAndDeliver();

private:
    // Creates and starts the state but leaves followDependencies() to the caller, so a test can
    // connect to changed() or call onProgress() by hand before preparation is followed.
    void makeState(const TavviJob &job, const QString &project = kProject);
    // A started state that has finished its first preparation.
    void prepared(const TavviJob &job);

    QTemporaryDir m_temp;
    // Declared so that users come after what they use: the reports controller is built from the
    // account and the service, and the state from nearly all of them. Destruction runs in reverse
    // order, and cleanup() resets them in that same order.
    std::unique_ptr<TavviServiceFixture> m_tavvi;
    std::unique_ptr<SessionFixture> m_account;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<PhotoLibrary> m_library;
    // Null except in hiddenMediaReleasesThePlayer(), which creates it before the state because
    // makeState() hands over the pointer.
    std::unique_ptr<ReportedContentController> m_reports;
    QStringList m_toasts;
    QStringList m_shared;
    std::unique_ptr<TavviMediaPageState> m_state;
};

void TestTavviMediaPage::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The page's folders go here. Qt answers the canonical path, so it must exist first.
    const QString temp = QDir(m_temp.path()).filePath(u"tmp"_s);
    QVERIFY(QDir().mkpath(temp));
    // On Unix QDir::tempPath() reads TMPDIR, so from here on code that asks Qt for the temporary
    // folder gets the one inside m_temp.
    qputenv("TMPDIR", temp.toLocal8Bit());
}

void TestTavviMediaPage::init()
{
    // Checks that the redirection took effect. cleanup() removes what it finds under
    // QDir::tempPath(), so that path has to be the test's own folder.
    QCOMPARE(QDir::tempPath(), QDir(m_temp.path()).filePath(u"tmp"_s));
    m_tavvi = std::make_unique<TavviServiceFixture>();
    m_account = std::make_unique<SessionFixture>();
    // Two organisations are needed so that organisationSwitchStopsPlayback() has somewhere to
    // switch to and can then come back.
    m_account->setMemberships(Json::array({SessionFixture::membership(kOrg, u"personal"_s),
                                           SessionFixture::membership(u"org-b"_s, u"team"_s)}));
    m_account->signIn();
    m_lifecycle = std::make_unique<AppLifecycle>();
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    const QDir root(m_temp.path());
    // The gallery folders lie under m_temp and are not created here.
    // deniedGalleryKeepsShareUsable() needs that, because it puts a plain file at the image
    // folder's path first.
    m_library = std::make_unique<PhotoLibrary>(root.filePath(u"Pictures/Kestrin"_s),
                                               root.filePath(u"Videos/Kestrin"_s));
    m_toasts.clear();
    m_shared.clear();
}

void TestTavviMediaPage::cleanup()
{
    // The state goes first because it was given the library and the reports controller as plain
    // pointers, which must stay valid as long as it lives. The fake service goes last.
    m_state.reset();
    m_reports.reset();
    m_library.reset();
    m_lifecycle.reset();
    m_account.reset();
    m_tavvi.reset();
    // The gallery folders are siblings of the temporary folder, so the loop below does not reach
    // them. Left in place, a saved picture or a blocking file would change the folder listings of
    // the next test.
    QDir(QDir(m_temp.path()).filePath(u"Pictures"_s)).removeRecursively();
    QDir(QDir(m_temp.path()).filePath(u"Videos"_s)).removeRecursively();
    const QDir temp(QDir::tempPath());
    for (const QString &entry : temp.entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
        QDir(temp.filePath(entry)).removeRecursively();
}

void TestTavviMediaPage::makeState(const TavviJob &job, const QString &project)
{
    m_state = std::make_unique<TavviMediaPageState>(
        TavviMediaPageState::Dependencies{.service = *m_tavvi->tavvi,
                                          .api = *m_tavvi->client,
                                          .auth = *m_account->controller,
                                          .lifecycle = *m_lifecycle,
                                          .photoLibrary = m_library.get()},
        kOrg,
        project,
        job);
    // The callbacks and the reports controller are set before start(), so nothing the state does
    // from then on can miss them. The share callback takes its path by value, which gives the
    // coroutine its own copy, and it finishes without suspending. With makePlayer left empty, the
    // video tests still get a VideoView from player().
    m_state->setUi({
        .toast = [this](AppToastTone, const QString &text) { m_toasts.append(text); },
        .share = [this](QString path) -> QCoro::Task<> {
            m_shared.append(path);
            co_return;
        },
        .makePlayer = {},
    });
    m_state->setReports(m_reports.get());
    m_state->start();
}

// Waits up to 20 seconds for loading() to end, whether it ended in success or in failure. A failed
// check in here returns from this helper only and the calling test runs on, so callers check
// error() or file() themselves.
void TestTavviMediaPage::prepared(const TavviJob &job)
{
    makeState(job);
    m_state->followDependencies();
    QVERIFY(m_state->started());
    QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading(), 20000);
}

void TestTavviMediaPage::namesTheLocalCopy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("name");
    QTest::addColumn<TavviMediaKind>("treatedAs");

    // For images the mime type picks the extension. For the video, export, audio and subtitles
    // rows the kind alone decides: "video/webm" still gives video.mp4, and subtitles labelled as a
    // zip still give delivery.srt.
    QTest::newRow("png image") << u"image"_s << u"image/png"_s << u"reference.png"_s
                               << TavviMediaKind::image;
    QTest::newRow("jpeg image") << u"image"_s << u"image/jpeg"_s << u"reference.jpg"_s
                                << TavviMediaKind::image;
    QTest::newRow("webp image") << u"image"_s << u"image/webp"_s << u"reference.webp"_s
                                << TavviMediaKind::image;
    QTest::newRow("video") << u"video"_s << u"video/webm"_s << u"video.mp4"_s
                           << TavviMediaKind::video;
    QTest::newRow("export") << u"export"_s << QString() << u"video.mp4"_s << TavviMediaKind::video;
    QTest::newRow("audio") << u"audio"_s << u"audio/wav"_s << u"speech.mp3"_s
                           << TavviMediaKind::audio;
    QTest::newRow("subtitles of any type")
        << u"subtitles"_s << u"application/zip"_s << u"delivery.srt"_s << TavviMediaKind::document;
    // The remaining kinds are named "delivery" with an extension taken from the mime type. A
    // missing or unknown type ends in .png, yet the job is still treated as a document, because
    // tavviMediaKind() looks at the kind and not at the file name.
    QTest::newRow("zip bundle") << u"bundle"_s << u"application/zip"_s << u"delivery.zip"_s
                                << TavviMediaKind::document;
    QTest::newRow("json") << u"jianying"_s << u"application/json"_s << u"delivery.json"_s
                          << TavviMediaKind::document;
    QTest::newRow("plain text") << u"bundle"_s << u"text/plain"_s << u"delivery.srt"_s
                                << TavviMediaKind::document;
    QTest::newRow("subrip") << u"bundle"_s << u"application/x-subrip"_s << u"delivery.srt"_s
                            << TavviMediaKind::document;
    QTest::newRow("no mime") << u"bundle"_s << QString() << u"delivery.png"_s
                             << TavviMediaKind::document;
    QTest::newRow("unknown mime") << u"bundle"_s << u"application/pdf"_s << u"delivery.png"_s
                                  << TavviMediaKind::document;
}

void TestTavviMediaPage::namesTheLocalCopy()
{
    QFETCH(QString, kind);
    QFETCH(QString, mime);
    QFETCH(QString, name);
    QFETCH(TavviMediaKind, treatedAs);

    QCOMPARE(tavviMediaFileName(jobOf(kind, mime)), name);
    QCOMPARE(tavviMediaKind(kind), treatedAs);
}

void TestTavviMediaPage::timeText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("seconds") << qint64(5) << u"0:05"_s;
    QTest::newRow("minutes") << qint64(90) << u"1:30"_s;
    // Minutes are not carried over into hours: 3723 seconds are 62 times 60 plus 3, so the text is
    // 62:03 and not 1:02:03. Seconds are padded to two digits, minutes are not.
    QTest::newRow("past an hour") << qint64(3723) << u"62:03"_s;
    QTest::newRow("longer") << qint64(4503) << u"75:03"_s;
}

void TestTavviMediaPage::timeText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);

    QCOMPARE(TavviMediaPageState::time(seconds), text);
}

void TestTavviMediaPage::downloadText_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");

    // A total of -1 means the size is not known. With nothing received either, there are no
    // figures to show and the general text appears.
    QTest::newRow("nothing yet") << qint64(0) << qint64(-1) << u"Preparing preview…"_s;
    // One MB is 1048576 bytes here: 3355443 bytes come to 3.2 and 10485760 to exactly 10.0.
    QTest::newRow("interrupted")
        << qint64(3355443) << qint64(10485760)
        << u"Downloaded 3.2 MB / 10.0 MB. Retry to resume interrupted downloads."_s;
    QTest::newRow("size unknown") << qint64(1048576) << qint64(-1)
                                  << u"Downloaded 1.0 MB. Retry to resume interrupted downloads."_s;
}

void TestTavviMediaPage::downloadText()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, text);

    QCOMPARE(TavviMediaPageState::loadingText(TavviStrings(AppStrings::english()), received, total),
             text);
    // The same figures in the other language.
    const QString chinese =
        TavviMediaPageState::loadingText(TavviStrings(AppStrings::chinese()), received, total);
    // The translated text must differ from the English one and still carry the same figure. It is
    // recomputed here with one decimal place, so 3355443 bytes have to appear as "3.2 MB" in both
    // languages.
    QVERIFY(chinese != text);
    if (received > 0)
        QVERIFY(chinese.contains(QString::number(received / 1048576.0, 'f', 1) + u" MB"_s));
}

void TestTavviMediaPage::displayChangesOncePerStep()
{
    makeState(jobOf(u"bundle"_s, u"application/zip"_s));
    QList<qint64> shown;
    // changed() can be emitted for other reasons than progress, so a value is noted only when it
    // differs from the last one noted.
    connect(m_state.get(), &TavviMediaPageState::changed, this, [this, &shown] {
        if (shown.isEmpty() || shown.last() != m_state->received())
            shown.append(m_state->received());
    });
    // This call must not emit changed(). The list is still empty, so a signal would add 0 to it,
    // and the expected list starts at 300000.
    m_state->onProgress(0, -1);
    QCOMPARE(m_state->total(), qint64(-1));
    for (qint64 received = 100000; received <= 1000000; received += 100000)
        m_state->onProgress(received, 1000000);
    // Ten reports lead to four visible values. An advance of 200000 bytes is not shown, one of
    // 300000 is, giving 300000, 600000 and 900000. The last value is only 100000 further, but it
    // equals the total and so is shown anyway, which lets the display reach the end.
    QCOMPARE(shown, (QList<qint64>{300000, 600000, 900000, 1000000}));
    QCOMPARE(m_state->total(), qint64(1000000));
    // A count that starts again lower shows at once.
    m_state->onProgress(50000, 1000000);
    QCOMPARE(m_state->received(), qint64(50000));
}

void TestTavviMediaPage::interruptedDownloadResumesWithRange()
{
    const qsizetype size = 10485760;
    const qsizetype part = 3355443;
    // The byte pattern repeats after 256 positions, because 7 is odd. A resumed part joined at a
    // wrong offset would thus differ from the body unless the error were a multiple of 256, which
    // a body of equal bytes could not reveal.
    QByteArray body(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char(i * 7);
    const FakeResponse first = firstPartThenDrop(body, part);
    // Chosen by the request, not by its number: Qt's HTTP layer may send a request once more
    // on its own when the connection closes before it has read the answer.
    m_tavvi->service.route("GET", kDownloadPath, [first, body](const RecordedRequest &r) {
        const QByteArray range = r.header("range");
        if (!range.startsWith("bytes=") || !range.endsWith('-'))
            return first;
        // Takes the number out of an open-ended range. For "bytes=3355443-" it drops the six
        // leading characters and the final dash, and answers with "bytes
        // 3355443-10485759/10485760" and the remaining 7130317 bytes. The last position is the
        // size minus one because HTTP ranges include both ends.
        const qsizetype from = range.mid(6).chopped(1).toLongLong();
        const QByteArray contentRange = "bytes " + QByteArray::number(from) + '-' +
                                        QByteArray::number(body.size() - 1) + '/' +
                                        QByteArray::number(body.size());
        return FakeResponse::bytes(body.mid(from), "application/octet-stream", 206)
            .withHeader("Content-Range", contentRange)
            .withHeader("ETag", "\"v1\"");
    });

    prepared(jobOf(u"bundle"_s, u"application/zip"_s));
    QVERIFY(m_state->error());
    QVERIFY(!m_state->file());
    // The total is known even though the download failed, since Content-Length announced the full
    // size before the connection was cut.
    QCOMPARE(m_state->total(), qint64(size));
    // How much of the part arrived before the cut depends on how fast the page read it.
    const qint64 shownAtFailure = m_state->received();
    QVERIFY(shownAtFailure > 0 && shownAtFailure <= part);
    // Nothing of the failed attempt is left in the temporary folder.
    QCOMPARE(QDir(QDir::tempPath()).entryList({u"tavvi-media-*"_s}, QDir::Dirs), QStringList());

    const TavviStrings strings(AppStrings::english());
    // load() is started without waiting, so the checks that follow see the state while the retry
    // is still running. loading() must already be true when the call returns, and the earlier
    // total must still be there for the text to say 10.0 MB.
    runDetached(m_state->load());
    QVERIFY(m_state->loading());
    const QString text =
        TavviMediaPageState::loadingText(strings, m_state->received(), m_state->total());
    QVERIFY2(
        QRegularExpression(
            uR"(^Downloaded [0-3]\.\d MB / 10\.0 MB\. Retry to resume interrupted downloads\.$)"_s)
            .match(text)
            .hasMatch(),
        qPrintable(text));
    QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading(), 20000);
    QVERIFY(!m_state->error());
    QVERIFY(m_state->file());
    QVERIFY(m_state->file()->endsWith(u"/delivery.zip"_s));
    QCOMPARE(readFile(*m_state->file()), body);
    // The retry asks for the rest from the last byte kept, which the first attempt shows.
    const QList<RecordedRequest> requests = m_tavvi->service.requests("GET", kDownloadPath);
    QVERIFY(requests.size() >= 2);
    // Only the last request may carry a range. Those before it are the first attempt and possible
    // repeats sent by Qt's HTTP layer, so their number is not fixed.
    for (qsizetype i = 0; i + 1 < requests.size(); ++i)
        QVERIFY(requests.at(i).header("range").isEmpty());
    const QByteArray range = requests.last().header("range");
    QVERIFY2(range.startsWith("bytes=") && range.endsWith('-'), range.constData());
    const qint64 reached = range.mid(6).chopped(1).toLongLong();
    // The kept bytes can be ahead of the count shown at the failure, because the display moves in
    // steps. They cannot exceed the part that was sent.
    QVERIFY(reached >= shownAtFailure && reached <= part);
    QCOMPARE(m_state->received(), qint64(size));
}

void TestTavviMediaPage::subtitlesDownloadAsSrt()
{
    m_tavvi->service.route(
        "GET", kDownloadPath, FakeResponse::bytes("1\n00:00:00,500 --> 00:00:02,500\nHi\n"));
    prepared(jobOf(u"subtitles"_s, u"application/x-subrip"_s));
    QVERIFY(!m_state->error());
    QVERIFY(m_state->file());
    QCOMPARE(QFileInfo(*m_state->file()).fileName(), u"delivery.srt"_s);
    QVERIFY(QFileInfo(*m_state->tempDirectory()).fileName().startsWith(u"tavvi-media-"_s));

    awaitTask(m_state->share());
    QCOMPARE(m_shared, QStringList{*m_state->file()});
}

void TestTavviMediaPage::savePressedTwiceSavesOnce()
{
    m_tavvi->service.route("GET", kDownloadPath, FakeResponse::bytes(png(), "image/png"));
    makeState(jobOf(u"image"_s, u"image/png"_s));
    // Both presses come before the copy is there: the first waits for it, the second is
    // refused while the first runs.
    QCoro::Task<> first = m_state->share(true);
    QCoro::Task<> second = m_state->share(true);
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    // One request shows that the save did not start a second download. One file and one message
    // show that the refused press neither wrote a copy nor reported anything.
    QCOMPARE(m_tavvi->service.requests("GET", kDownloadPath).size(), 1);
    QCOMPARE(QDir(m_library->imageFolder()).entryList(QDir::Files),
             QStringList{u"reference.png"_s});
    QCOMPARE(m_toasts, QStringList{u"Saved to Photos"_s});
    QVERIFY(!m_state->sharing());
}

void TestTavviMediaPage::deniedGalleryKeepsShareUsable()
{
    m_tavvi->service.route("GET", kDownloadPath, FakeResponse::bytes(png(), "image/png"));
    // A file where the library's folder would go: the desktop has nobody to ask.
    QVERIFY(QDir().mkpath(QDir(m_temp.path()).filePath(u"Pictures"_s)));
    QFile blocker(m_library->imageFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    prepared(jobOf(u"image"_s, u"image/png"_s));

    awaitTask(m_state->share(true));
    QCOMPARE(m_toasts,
             QStringList{u"Photo access was denied. You can still save using the system share "
                         u"sheet."_s});
    QVERIFY(!m_state->sharing());
    // The same call without the argument goes to the share callback instead of the gallery. It
    // must still work after the refusal and hand over the copy that was already prepared.
    awaitTask(m_state->share());
    QCOMPARE(m_shared, QStringList{*m_state->file()});
}

void TestTavviMediaPage::galleryFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("toast");

    QTest::newRow("folder cannot be written")
        << u"folder"_s << png()
        << u"Photo access was denied. You can still save using the system share sheet."_s;
    QTest::newRow("disk full") << u"full"_s << png()
                               << u"Not enough device storage. Free up space and try again."_s;
    // The service labels this body as image/png and the local copy is named accordingly, so the
    // refusal has to come from looking at the content.
    QTest::newRow("a text named .png")
        << u"none"_s << QByteArray("hello, not a picture")
        << u"Photos cannot import this media format. Save the file using the share sheet."_s;
    QTest::newRow("anything else")
        << u"gone"_s << png()
        << u"Could not save to Photos. Try saving the file using the share sheet."_s;
}

void TestTavviMediaPage::galleryFailures()
{
    QFETCH(QString, failure);
    QFETCH(QByteArray, body);
    QFETCH(QString, toast);

    m_tavvi->service.route("GET", kDownloadPath, FakeResponse::bytes(body, "image/png"));
    prepared(jobOf(u"image"_s, u"image/png"_s));
    QVERIFY(m_state->file());
    // Access is granted and the copy is ready before anything is broken. The failure then belongs
    // to the save itself and not to the preparation.
    QCOMPARE(m_library->ensureAccess(PhotoLibrary::Media::images), PhotoLibrary::Access::granted);
    std::unique_ptr<FileSizeLimit> limit;
    if (failure == u"folder") {
        QVERIFY(QDir(m_library->imageFolder()).removeRecursively());
        QFile blocker(m_library->imageFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (failure == u"full") {
        // The limit is set only now because the download also writes a file, which would run into
        // the 64 bytes as well.
        limit = std::make_unique<FileSizeLimit>(64);
    } else if (failure == u"gone") {
        QVERIFY(QFile::remove(*m_state->file()));
    }
    awaitTask(m_state->share(true));
    limit.reset();
    QCOMPARE(m_toasts, QStringList{toast});
    // No failure may leave a file behind, including a partly written one in the disk-full row.
    // Where a plain file replaced the folder, the listing is empty too.
    QCOMPARE(QDir(m_library->imageFolder()).entryList(QDir::Files), QStringList());
}

void TestTavviMediaPage::libraryReasons_data()
{
    using Reason = PhotoLibraryException::Reason;
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<TavviGalleryFailure>("failure");

    QTest::newRow("access denied") << Reason::accessDenied << TavviGalleryFailure::accessDenied;
    // Seven reasons are reduced to four failures: both wrong-format reasons share one, and the
    // last three rows fall together as unexpected because the user gets no specific advice for
    // them.
    QTest::newRow("not an image") << Reason::notAnImage << TavviGalleryFailure::unsupportedFormat;
    QTest::newRow("not a video") << Reason::notAVideo << TavviGalleryFailure::unsupportedFormat;
    QTest::newRow("no space") << Reason::notEnoughSpace << TavviGalleryFailure::notEnoughSpace;
    QTest::newRow("write failed") << Reason::writeFailed << TavviGalleryFailure::unexpected;
    QTest::newRow("invalid name") << Reason::invalidName << TavviGalleryFailure::unexpected;
    QTest::newRow("unreadable") << Reason::sourceUnreadable << TavviGalleryFailure::unexpected;
}

void TestTavviMediaPage::libraryReasons()
{
    QFETCH(PhotoLibraryException::Reason, reason);
    QFETCH(TavviGalleryFailure, failure);

    QCOMPARE(tavviGalleryFailure(reason), failure);
}

void TestTavviMediaPage::folderGoneAfterClose()
{
    m_tavvi->service.route("GET", kDownloadPath, FakeResponse::bytes(png(), "image/png"));
    prepared(jobOf(u"image"_s, u"image/png"_s));
    QVERIFY(m_state->tempDirectory());
    // The path is copied out because it can no longer be asked for once the state is gone. The
    // wait afterwards allows the removal to finish after the destructor has returned.
    const QString folder = *m_state->tempDirectory();
    QVERIFY(QFileInfo(folder).isDir());
    m_state.reset();
    QTRY_VERIFY(!QFileInfo::exists(folder));
}

void TestTavviMediaPage::uncachedClipPlaysBeforeItsCopy()
{
    const QByteArray video = clip();
    QVERIFY(!video.isEmpty());
    m_tavvi->service.route(
        "GET", kDownloadPath, FakeResponse::bytes(video, "video/mp4").withByteRanges());
    makeState(jobOf(u"video"_s, u"video/mp4"_s));
    // Records whether the local copy existed at the first moment the player was ready. The
    // optional keeps "never ready" apart from "ready without a copy", and the second is what the
    // test expects. The connection is made before followDependencies() so that this moment is not
    // missed.
    std::optional<bool> copiedWhenReady;
    connect(m_state.get(), &TavviMediaPageState::changed, this, [this, &copiedWhenReady] {
        if (!m_state->loading() && m_state->player() && !copiedWhenReady)
            copiedWhenReady = m_state->file().has_value();
    });
    m_state->followDependencies();
    QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading(), 20000);
    QVERIFY(!m_state->error());
    QVERIFY(m_state->player());
    QCOMPARE(copiedWhenReady, std::optional<bool>(false));
    QVERIFY(m_state->player()->duration() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_state->file().has_value(), 20000);
    QCOMPARE(readFile(*m_state->file()), video);
}

void TestTavviMediaPage::cachedClipPlaysFromTheFile()
{
    const QByteArray video = clip();
    m_tavvi->service.route("GET", kDownloadPath, FakeResponse::bytes(video, "video/mp4"));
    // An earlier visit left the clip in the media cache.
    awaitTask(m_tavvi->tavvi->download(
        kOrg, kProject, kJob, QDir(m_temp.path()).filePath(u"earlier.mp4"_s), {}));
    m_tavvi->service.clearRequests();

    prepared(jobOf(u"video"_s, u"video/mp4"_s));
    QVERIFY(!m_state->error());
    QVERIFY(m_state->player());
    QVERIFY(m_state->file());
    QCOMPARE(m_state->player()->file(), *m_state->file());
    QCOMPARE(m_tavvi->service.requests().size(), 0);
}

void TestTavviMediaPage::hiddenMediaReleasesThePlayer()
{
    m_tavvi->service.route(
        "GET", kDownloadPath, FakeResponse::bytes(clip(), "video/mp4").withByteRanges());
    m_reports = std::make_unique<ReportedContentController>(
        *m_account->controller,
        m_tavvi->service.baseUrl(),
        *m_account->preferences,
        []() -> QCoro::Task<QStringList> { co_return {}; });
    // The controller has to finish loading its empty list first, so that hiding below is a change
    // and not part of the initial load.
    QTRY_VERIFY(m_reports->isLoaded());
    prepared(jobOf(u"video"_s, u"video/mp4"_s));
    QPointer<VideoView> player = m_state->player();
    QVERIFY(player);

    awaitTask(m_reports->hide(m_state->reportTarget().visibilityKeys()));
    QVERIFY(m_state->hidden());
    // player() turns null at once while the view object still exists and has stopped playing. The
    // QPointer clears when the object is deleted, which may take another turn of the event loop.
    QVERIFY(!m_state->player());
    QVERIFY(!player->isPlaying());
    QTRY_VERIFY(!player);
}

void TestTavviMediaPage::organisationSwitchStopsPlayback()
{
    m_tavvi->service.route(
        "GET", kDownloadPath, FakeResponse::bytes(clip(), "video/mp4").withByteRanges());
    prepared(jobOf(u"video"_s, u"video/mp4"_s));
    QPointer<VideoView> player = m_state->player();
    QVERIFY(player);
    m_state->togglePlay();
    QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 10000);

    awaitTask(m_account->controller->switchOrg(u"org-b"_s));
    QVERIFY(m_state->scopeChanged());
    QVERIFY(!m_state->player());
    QVERIFY(!m_state->file());
    QTRY_VERIFY(!player);

    // Returning to the original organisation does not bring the media back. Once the scope has
    // changed, this state stays invalid and a new one is needed.
    awaitTask(m_account->controller->switchOrg(kOrg));
    QVERIFY(m_state->scopeChanged());
    QVERIFY(!m_state->validScope());
    QVERIFY(!m_state->player());
}

void TestTavviMediaPage::developmentMediaResumeAndDeliver()
{
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_tavvi->service);
    const QString project = u"dev-tavvi-media"_s;
    const QString path = u"/api/studio/tavvi/projects/dev-tavvi-media/jobs/%1/download"_s;

    // The large video plays at once; its first full copy stops halfway and a retry resumes it.
    TavviJob video = jobOf(u"video"_s, u"video/mp4"_s);
    video.id = u"dev-media-large-video"_s;
    makeState(video, project);
    m_state->followDependencies();
    QTRY_VERIFY_WITH_TIMEOUT(!m_state->loading(), 20000);
    QVERIFY(m_state->player());
    // The player is already usable when the background copy fails, so this failure appears in
    // downloadError() and leaves the player in place.
    QTRY_VERIFY_WITH_TIMEOUT(m_state->downloadError() != nullptr, 20000);
    QVERIFY(!m_state->file());
    QVERIFY(m_state->player());
    awaitTask(m_state->cacheMedia().result());
    QVERIFY(m_state->file());
    QCOMPARE(QFileInfo(*m_state->file()).size(), qint64(10485760));
    // The copy went on from what the cut attempt kept, at most the half the service sent; the
    // player's own ranges come without "if-range".
    QByteArrayList resumes;
    for (const RecordedRequest &request : m_tavvi->service.requests("GET", path.arg(video.id))) {
        if (!request.header("if-range").isEmpty())
            resumes.append(request.header("range"));
    }
    QCOMPARE(resumes.size(), 1);
    QVERIFY2(resumes.first().startsWith("bytes=") && resumes.first().endsWith('-'),
             resumes.first().constData());
    const qint64 from = resumes.first().mid(6).chopped(1).toLongLong();
    // Zero would mean that the copy started over. The upper limit 5242880 is half of the 10485760
    // bytes, the most the first attempt can have received.
    QVERIFY2(from > 0 && from <= 5242880, resumes.first().constData());
    // Resetting explicitly ends the old state before the next is built. The assignment in
    // makeState() alone would construct the new one first, and both would exist for a moment.
    m_state.reset();

    TavviJob subtitles = jobOf(u"subtitles"_s, u"application/x-subrip"_s);
    subtitles.id = u"dev-media-subtitles"_s;
    makeState(subtitles, project);
    m_state->followDependencies();
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(m_state->file());
    QCOMPARE(readFile(*m_state->file()),
             readFile(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES "/tavvi/media/delivery.srt")));
    m_state.reset();

    TavviJob bundle = jobOf(u"bundle"_s, u"application/zip"_s);
    bundle.id = u"dev-media-bundle"_s;
    makeState(bundle, project);
    m_state->followDependencies();
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(m_state->file());
    QVERIFY(m_state->file()->endsWith(u"/delivery.zip"_s));
    QVERIFY(readFile(*m_state->file()).startsWith("PK\x03\x04"));
}

QTEST_MAIN(TestTavviMediaPage)
#include "tst_tavvi_media_page.moc"
