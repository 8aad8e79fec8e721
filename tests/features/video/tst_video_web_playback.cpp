/*
 * Plays clips through VideoResultPlayback and checks which of its two players ends up showing
 * them. initTestCase() serves the clips from m_media and builds one window, cache and client for
 * the whole run. show() then puts a fresh playback into that window's column, and inputs() sends
 * its cache requests to m_client while counting them in m_fetches. Qt Test runs the slots in
 * declaration order, so the cache and the counter carry over from one test to the next.
 */
#include "features/video/playback/local_video_player.h"
#include "features/video/playback/video_result_playback.h"
#include "features/video/playback/video_web_view.h"

#include "core/api/api_client.h"
#include "core/media/media_file_cache.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/video_view.h"

#include "support/fake_service.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray clipBytes(const QString &name)
{
    // A clip that cannot be opened comes back as empty bytes, which initTestCase() turns into a
    // failure.
    QFile file(TestPaths::build(KESTRIN_VIDEO_CLIPS) + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The length ffprobe reads from the container, in milliseconds; -1 when it cannot.
qint64 probedDuration(const QString &name)
{
    QProcess probe;
    probe.start(QStandardPaths::findExecutable(u"ffprobe"_s),
                {u"-v"_s,
                 u"error"_s,
                 u"-show_entries"_s,
                 u"format=duration"_s,
                 u"-of"_s,
                 u"default=noprint_wrappers=1:nokey=1"_s,
                 TestPaths::build(KESTRIN_VIDEO_CLIPS) + u'/' + name});
    // A -1 fails the callers' comparison too: a player's 2000 ms would be 2001 away from it, far
    // over the 42 allowed.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds =
        QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toDouble(&ok);
    // Rounds instead of truncating: 2.041667 seconds give 2042, not 2041.
    return ok ? qint64(std::llround(seconds * 1000)) : -1;
}

constexpr int kEngineTimeout = 45000;
// One frame of the clips, at 24 frames a second.
constexpr qint64 kFrameMs = 42;

} // namespace

// The real web engine and the real player against clips ffmpeg made at build time: an H.264
// MP4 plays in the web view, an HEVC one (which Debian's engine cannot decode) switches to the
// local player through the media cache, once per video, and a file URL never reaches it.
class TestVideoWebPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void h264PlaysInTheWebView();
    void hevcSwitchesToTheLocalPlayer();
    void fileUrlStaysInTheWebView();

private:
    VideoPlaybackInputs inputs();
    VideoResultPlayback *show(const QString &url);
    int clientDownloads(const QString &path) const;

    // Members are destroyed in reverse order, so the window and its playbacks go before the client
    // their callback uses, and the client before the cache and session it was built on.
    std::unique_ptr<SessionFixture> m_session;
    QTemporaryDir m_folder;
    std::unique_ptr<MediaFileCache> m_cache;
    std::unique_ptr<ApiClient> m_client;
    FakeService m_media;
    std::unique_ptr<AppStringsScope> m_window;
    QVBoxLayout *m_column = nullptr;
    // Counts calls of the cachedFile callback, including those the cache answers without a
    // download.
    int m_fetches = 0;
};

void TestVideoWebPlayback::initTestCase()
{
    const QByteArray h264 = clipBytes(u"h264.mp4"_s);
    const QByteArray hevc = clipBytes(u"hevc.mp4"_s);
    // A failure here makes Qt Test skip all the tests, so none of them runs against an empty clip.
    QVERIFY2(!h264.isEmpty() && !hevc.isEmpty(), "the clips were not made at build time");
    m_media.route(
        "GET", "/clips/h264.mp4", FakeResponse::bytes(h264, "video/mp4").withByteRanges());
    m_media.route(
        "GET", "/clips/hevc.mp4", FakeResponse::bytes(hevc, "video/mp4").withByteRanges());

    m_session = std::make_unique<SessionFixture>();
    m_session->signIn();
    m_cache = std::make_unique<MediaFileCache>(m_folder.filePath(u"media"_s));
    m_client = std::make_unique<ApiClient>(
        *m_session->controller, m_session->config, m_session->apiTransport, m_cache.get());

    m_window = std::make_unique<AppStringsScope>(AppStrings::english());
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Dark));
    m_window->setChild(theme);
    auto *host = new QWidget;
    m_column = new QVBoxLayout(host);
    theme->setChild(host);
    m_window->resize(640, 420);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

VideoPlaybackInputs TestVideoWebPlayback::inputs()
{
    VideoPlaybackInputs made;
    made.cachedFile = [this](QString url, VideoPlaybackInputs::Progress progress) {
        ++m_fetches;
        return m_client->cachedMediaFile(url, url, {}, std::move(progress));
    };
    return made;
}

VideoResultPlayback *TestVideoWebPlayback::show(const QString &url)
{
    // takeAt() hands over the layout item but not its widget, so both are deleted. Pointers from
    // an earlier show() dangle after this.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    auto *playback = new VideoResultPlayback(url, false, inputs());
    m_column->addWidget(playback);
    return playback;
}

int TestVideoWebPlayback::clientDownloads(const QString &path) const
{
    // The engine fetches the clip itself too; the API client's requests are not the browser's.
    int count = 0;
    for (const RecordedRequest &request : m_media.requests(u"GET", path)) {
        // Qt's engine names itself in its user agent. Three engine requests and one from the
        // client therefore count as 1.
        if (!request.header("user-agent").contains("QtWebEngine"))
            ++count;
    }
    return count;
}

void TestVideoWebPlayback::h264PlaysInTheWebView()
{
    VideoResultPlayback *playback = show(m_media.url(u"/clips/h264.mp4"_s).toString());
    QVERIFY(playback->webView());
    // The spies are attached before the event loop runs again, so they are in place when the
    // engine reports.
    QSignalSpy metadata(playback->webView(), &VideoWebView::metadataLoaded);
    QSignalSpy failures(playback->webView(), &VideoWebView::playbackFailed);
    QTRY_VERIFY_WITH_TIMEOUT(!metadata.isEmpty(), kEngineTimeout);
    QVERIFY(failures.isEmpty());
    QVERIFY(qAbs(metadata.first().first().toLongLong() - probedDuration(u"h264.mp4"_s)) <=
            kFrameMs);
    QCOMPARE(playback->mode(), VideoResultPlayback::Mode::web);
    // The view streams the clip itself. This count covers the callback, and the next one any
    // client download made around it.
    QCOMPARE(m_fetches, 0);
    QCOMPARE(clientDownloads(u"/clips/h264.mp4"_s), 0);
}

void TestVideoWebPlayback::hevcSwitchesToTheLocalPlayer()
{
    const QString url = m_media.url(u"/clips/hevc.mp4"_s).toString();
    VideoResultPlayback *playback = show(url);
    QTRY_COMPARE_WITH_TIMEOUT(playback->mode(), VideoResultPlayback::Mode::local, kEngineTimeout);
    QCOMPARE(clientDownloads(u"/clips/hevc.mp4"_s), 1);
    QVERIFY(playback->localFile().startsWith(m_cache->directory()));
    VideoView *view = playback->localPlayer()->view();
    QCOMPARE(view->file(), playback->localFile());
    // It waits for the user's play.
    QVERIFY(!view->isPlaying());
    // The duration is not known at once, so the comparison has to wait for a positive one.
    QTRY_VERIFY_WITH_TIMEOUT(view->duration() > 0, 15000);
    QVERIFY(qAbs(view->duration() - probedDuration(u"hevc.mp4"_s)) <= kFrameMs);
    view->setMuted(true);
    QTest::mouseClick(playback->localPlayer()->playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!view->currentFrame().isNull(), 15000);
    QVERIFY(!view->hasError());
    // This is the decoded picture's size, not that of the widget in the 640 by 420 window.
    QCOMPARE(view->currentFrame().size(), QSize(320, 180));
    m_window->grab().save(u"/tmp/shots/video/hevc_fallback_dark_en.png"_s);

    // A second play of the same video neither downloads nor copies it.
    const QString cached = playback->localFile();
    VideoResultPlayback *again = show(url);
    QTRY_COMPARE_WITH_TIMEOUT(again->mode(), VideoResultPlayback::Mode::local, kEngineTimeout);
    QCOMPARE(clientDownloads(u"/clips/hevc.mp4"_s), 1);
    QCOMPARE(again->localFile(), cached);
    // One callback for each of the two plays, while the download count above stays at 1: the
    // second was answered from the cache.
    QCOMPARE(m_fetches, 2);
}

void TestVideoWebPlayback::fileUrlStaysInTheWebView()
{
    // Earlier tests have already raised the counter, so only its change matters here.
    const int fetches = m_fetches;
    // The HEVC clip is used because it fails in the web view, which over HTTP leads to the switch.
    // An H.264 clip would play and prove nothing.
    const QString url = u"file://"_s + TestPaths::build(KESTRIN_VIDEO_CLIPS) + u"/hevc.mp4"_s;
    VideoResultPlayback *playback = show(url);
    QSignalSpy failures(playback->webView(), &VideoWebView::playbackFailed);
    QTRY_VERIFY_WITH_TIMEOUT(!failures.isEmpty(), kEngineTimeout);
    // Gives a wrong switch time to happen; checked right after the failure signal, the mode could
    // still be web only because nothing had run yet.
    QTest::qWait(200);
    QCOMPARE(playback->mode(), VideoResultPlayback::Mode::web);
    QVERIFY(playback->webView());
    QVERIFY(!playback->localPlayer());
    // Searches the whole subtree, so it also finds a view that localPlayer() does not return.
    QVERIFY(!playback->findChild<VideoView *>());
    QCOMPARE(m_fetches, fetches);
}

QTEST_MAIN(TestVideoWebPlayback)
#include "tst_video_web_playback.moc"
