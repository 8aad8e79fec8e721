/*
 * Tests how a generated video is played: in a web view first, and from a locally cached file once
 * that view fails or cannot be created. FakePlayback supplies the web views and the cache, so a
 * test triggers a failure by emitting a signal and then reads which URLs were fetched and which
 * views are still alive. The later tests put the same inputs behind the desktop player, the
 * preview page and the result card, where navigation and reported content decide whether playback
 * may go on. Web views may be deleted late, so their end is mostly awaited.
 */
#include "fake_video_web_view.h"
#include "video_card_harness.h"

#include "features/reporting/content_report_button.h"
#include "features/video/page/video_result_card.h"
#include "features/video/playback/desktop_video_player.h"
#include "features/video/playback/local_video_player.h"
#include "features/video/playback/video_playback_html.h"
#include "features/video/playback/video_preview_page.h"
#include "features/video/playback/video_report_targets.h"
#include "features/video/playback/video_result_playback.h"

#include "core/app_exception.h"
#include "core/reporting/content_report_service.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"

#include "support/button_drive.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Inputs whose web views are fakes (counted) and whose cache hands out one path per URL.
struct FakePlayback
{
    // Both callbacks hold a pointer to this fake and write to its lists, so they must not be
    // called once it is gone. Several players can share one fake; their views and fetches then
    // land in the same lists.
    VideoPlaybackInputs inputs()
    {
        VideoPlaybackInputs made;
        made.makeWebView = [this](QWidget *parent) -> VideoWebView * {
            // Checked at call time, so a test can set engineFails before it builds the playback.
            // The throw leaves no entry in views.
            if (engineFails)
                throw AppException(u"no engine"_s);
            auto *view = new FakeVideoWebView(parent);
            views.append(view);
            return view;
        };
        // Takes the URL by value, because a coroutine keeps its parameters in its own frame while
        // a reference could outlive the caller's string. The body never suspends, so the file is
        // ready at once.
        made.cachedFile = [this](QString url,
                                 VideoPlaybackInputs::Progress progress) -> QCoro::Task<QString> {
            fetched.append(url);
            // The progress callback may be empty. When there is one, it gets a single halfway
            // report, 50 of 100.
            if (progress)
                progress(50, 100);
            QString copy = file;
            co_return copy;
        };
        return made;
    }

    // Counts the views that still exist. The list itself never shrinks: a deleted view leaves a
    // null QPointer, so views.size() tells how many were ever made and this how many are left.
    int liveViews() const
    {
        int live = 0;
        for (const QPointer<FakeVideoWebView> &view : views)
            live += view ? 1 : 0;
        return live;
    }

    QList<QPointer<FakeVideoWebView>> views;
    QStringList fetched;
    // The file does not exist, so the tests check the switch to the local player and the path it
    // was given, not decoding.
    QString file = u"/nonexistent/cached.mp4"_s;
    bool engineFails = false;
};

// The URL carries an ampersand and quotes to exercise the escaping in the page's HTML. The
// download URL differs from it, so a test can tell which of the two was opened.
const VideoGenerationResult kResult{.url = u"https://cdn.test/a.mp4?x=1&y=\"2\""_s,
                                    .downloadUrl = u"https://cdn.test/a.mp4?download=1"_s,
                                    .storageKey = u"video/a.mp4"_s};

} // namespace

// The playback behind a fake web view: the page it loads, the one-way switch to the local
// player and what it fetches; the desktop player's life against the navigation; the preview
// and its report.
class TestVideoPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before each test function and each data row. The variable has to be set
    // before Qt Multimedia loads its backend, which happens with the first media object.
    void init() { qputenv("QT_MEDIA_BACKEND", "ffmpeg"); }
    void webViewLoadsThePageOnce();
    void failureSwitchesOnceToTheLocalPlayer();
    void engineThatDoesNotStartSwitchesAtOnce();
    void onlyWebUrlsAreFetched_data();
    void onlyWebUrlsAreFetched();
    void desktopPlayerFollowsTheRoute();
    void desktopPlayerKeepsItsFrame();
    void previewShowsPlaybackAndActions();
    void previewWithoutDownloadUrl();
    void previewSwitchesToTheHiddenText();
    void reportClosesThePreview();
    void openPreviewRefusesHiddenResults();
    void localTimeLabel_data();
    void localTimeLabel();
    void playButtonWays_data();
    void playButtonWays();
    void screenshots();
};

// The normal path: one view, one page loaded into it, and no fetch as long as playback does not
// fail.
void TestVideoPlayback::webViewLoadsThePageOnce()
{
    FakePlayback fake;
    VideoResultPlayback playback(kResult.url, true, fake.inputs());
    QCOMPARE(playback.mode(), VideoResultPlayback::Mode::web);
    QCOMPARE(fake.views.size(), 1);
    QCOMPARE(fake.views.first()->loaded, QList<QString>{videoPlaybackHtml(kResult.url)});
    // Unescaped, the quotes in the URL would end the src attribute early; they must arrive as
    // &quot; and the ampersand as &amp;.
    QVERIFY(fake.views.first()->loaded.first().contains(
        u"src=\"https://cdn.test/a.mp4?x=1&amp;y=&quot;2&quot;\""_s));
    // Metadata arriving is the sign of success, so it must neither change the mode nor start a
    // fetch.
    Q_EMIT fake.views.first()->metadataLoaded(4000);
    QCOMPARE(playback.mode(), VideoResultPlayback::Mode::web);
    QVERIFY(fake.fetched.isEmpty());
}

// Reports the same failure twice and expects one switch: web to preparing while the file is
// fetched, then local.
void TestVideoPlayback::failureSwitchesOnceToTheLocalPlayer()
{
    FakePlayback fake;
    VideoResultPlayback playback(kResult.url, false, fake.inputs());
    QSignalSpy modes(&playback, &VideoResultPlayback::modeChanged);
    // A QPointer, so that the deletion of the view can be observed below.
    QPointer<FakeVideoWebView> view = fake.views.first();
    Q_EMIT view->playbackFailed(u"media error 4"_s);
    // The second signal still goes through the view, so the switch may not delete it inside the
    // first one; it has to go later, from the event loop.
    Q_EMIT view->playbackFailed(u"media error 4"_s);
    QTRY_COMPARE(playback.mode(), VideoResultPlayback::Mode::local);
    QCOMPARE(fake.fetched, QStringList{kResult.url});
    QCOMPARE(playback.localFile(), fake.file);
    QVERIFY(playback.localPlayer());
    QTRY_VERIFY(!view);
    // Two changes in all, preparing and local. A second switch caused by the repeated failure
    // would add more.
    QCOMPARE(modes.size(), 2);
    QCOMPARE(modes.at(0).at(0).value<VideoResultPlayback::Mode>(),
             VideoResultPlayback::Mode::preparing);
    // For good: nothing brings the web view back.
    QCOMPARE(fake.views.size(), 1);
}

// No failure signal is sent here: the exception from makeWebView alone must lead to the same fetch
// and the local player.
void TestVideoPlayback::engineThatDoesNotStartSwitchesAtOnce()
{
    FakePlayback fake;
    fake.engineFails = true;
    VideoResultPlayback playback(kResult.url, true, fake.inputs());
    QTRY_COMPARE(playback.mode(), VideoResultPlayback::Mode::local);
    QVERIFY(!playback.webView());
    QCOMPARE(fake.fetched, QStringList{kResult.url});
}

void TestVideoPlayback::onlyWebUrlsAreFetched_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("https") << u"https://cdn.test/a.mp4"_s << true;
    QTest::newRow("http") << u"http://127.0.0.1:9/a.mp4"_s << true;
    QTest::newRow("upper-case scheme") << u"HTTPS://cdn.test/a.mp4"_s << true;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("local path") << u"/tmp/a.mp4"_s << false;
    QTest::newRow("data") << u"data:video/mp4;base64,AAAA"_s << false;
    QTest::newRow("custom scheme") << u"vantle://video/a.mp4"_s << false;
    QTest::newRow("no host") << u"https:///a.mp4"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestVideoPlayback::onlyWebUrlsAreFetched()
{
    QFETCH(QString, url);
    QFETCH(bool, fetched);
    // The rule is checked on its own first, then through a playback, which has to obey it when its
    // web view fails.
    QCOMPARE(VideoResultPlayback::isFetchable(url), fetched);
    FakePlayback fake;
    VideoResultPlayback playback(url, true, fake.inputs());
    Q_EMIT fake.views.first()->playbackFailed(u"media error 4"_s);
    if (fetched) {
        QTRY_COMPARE(playback.mode(), VideoResultPlayback::Mode::local);
        QCOMPARE(fake.fetched, QStringList{url});
    } else {
        // An absence cannot be awaited, so the event loop gets a short time in which an unwanted
        // fetch would show up.
        QTest::qWait(20);
        QVERIFY(fake.fetched.isEmpty());
        // The web view stays, in its own error state.
        QCOMPARE(playback.mode(), VideoResultPlayback::Mode::web);
        QVERIFY(playback.webView());
        QVERIFY(!playback.localPlayer());
    }
}

// The player makes its web view on the press of the button and gives it up when another route
// covers its page. Coming back shows the button and does not resume.
void TestVideoPlayback::desktopPlayerFollowsTheRoute()
{
    VideoCardHarness h;
    FakePlayback fake;
    auto *navigator = new AppNavigator;
    h.column->addWidget(navigator);
    auto *page = new QWidget;
    auto *pageColumn = new QVBoxLayout(page);
    auto *player = new DesktopVideoPlayer(kResult, fake.inputs(), page);
    pageColumn->addWidget(player);
    navigator->push(AppRoute::page(page, u"video"_s));
    h.show();

    // Nothing is created up front, so a page with a finished video costs no web view until the
    // user asks for it.
    QCOMPARE(fake.views.size(), 0);
    QVERIFY(!player->isPlaying());
    QVERIFY(player->playButton()->isVisible());
    QCOMPARE(player->playButton()->text(), u"Play video"_s);
    QTest::mouseClick(player->playButton(), Qt::LeftButton);
    QVERIFY(player->isPlaying());
    QCOMPARE(fake.liveViews(), 1);
    QVERIFY(player->playback()->isInline());
    QVERIFY(!player->playButton()->isVisible());

    // A dialog over the page stops the video; closing it shows the button again.
    navigator->push(AppRoute::dialog(new QWidget, u"dialog"_s));
    // Retried because the view's deletion may be deferred to the event loop.
    QTRY_COMPARE(fake.liveViews(), 0);
    QVERIFY(!player->isPlaying());
    navigator->pop();
    QTRY_VERIFY(player->playButton()->isVisible());
    QVERIFY(!player->isPlaying());

    // So does a page pushed over it.
    QTest::mouseClick(player->playButton(), Qt::LeftButton);
    QCOMPARE(fake.liveViews(), 1);
    navigator->push(AppRoute::page(new QWidget, u"history"_s));
    QTRY_COMPARE(fake.liveViews(), 0);
    navigator->pop();
    QTRY_VERIFY(player->playButton()->isVisible());
    // Two presses, two views: each start makes a new one instead of reviving the old.
    QCOMPARE(fake.views.size(), 2);
}

// The frame keeps 16:9 within its maximum size and is centred in a player that is wider than it.
void TestVideoPlayback::desktopPlayerKeepsItsFrame()
{
    VideoCardHarness h;
    FakePlayback fake;
    auto *player = new DesktopVideoPlayer(kResult, fake.inputs(), h.host);
    h.column->addWidget(player);
    h.show(1200, 800);
    QCOMPARE(player->heightForWidth(1000), DesktopVideoPlayer::kMaxHeight);
    // Below the maximum the ratio decides: 320 * 9 / 16 = 180.
    QCOMPARE(player->heightForWidth(320), 180);
    QTest::mouseClick(player->playButton(), Qt::LeftButton);
    const QRect frame = player->playback()->geometry();
    QVERIFY(frame.width() <= DesktopVideoPlayer::kMaxWidth);
    QVERIFY(frame.height() <= DesktopVideoPlayer::kMaxHeight);
    // Compares the ratio without dividing. A tolerance of 16 is one pixel of height: 321 wide and
    // 180 high gives 2889 - 2880 = 9, which passes.
    QVERIFY(qAbs(frame.width() * 9 - frame.height() * 16) <= 16);
    // QRect::center() rounds down, so a frame from 0 to 319 has its centre at 159 while half of
    // 320 is 160; hence the one pixel allowed.
    QVERIFY(qAbs(frame.center().x() - player->width() / 2) <= 1);
}

void TestVideoPlayback::previewShowsPlaybackAndActions()
{
    VideoCardHarness h;
    FakePlayback fake;
    QList<QUrl> opened;
    // Replaces the call that would open a browser and records the URL instead; returning true
    // reports the link as opened.
    setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    auto *page = new VideoPreviewPage(kResult, fake.inputs(), h.host);
    h.column->addWidget(page);
    h.show();
    QVERIFY(!page->showsHiddenText());
    QCOMPARE(page->appBar()->title(), u"Preview"_s);
    QVERIFY(page->playback());
    QVERIFY(!page->playback()->isInline());
    QVERIFY(page->findChild<ContentReportButton *>(u"video-preview-report"_s)->isVisible());
    auto *download = page->findChild<QToolButton *>(u"video-preview-download"_s);
    QVERIFY(download->isVisible());
    QCOMPARE(download->toolTip(), u"Download"_s);
    QTest::mouseClick(download, Qt::LeftButton);
    // Reset before the comparison, because a failing QCOMPARE returns from the test and the opener
    // refers to the local list.
    setExternalLinkOpenerForTesting({});
    QCOMPARE(opened, QList<QUrl>{QUrl(*kResult.downloadUrl)});
}

// Without a download URL the button is not created at all, unlike the hidden state below, where it
// exists but is invisible.
void TestVideoPlayback::previewWithoutDownloadUrl()
{
    VideoCardHarness h;
    FakePlayback fake;
    auto *page =
        new VideoPreviewPage(VideoGenerationResult{.url = kResult.url}, fake.inputs(), h.host);
    h.column->addWidget(page);
    h.show();
    QVERIFY(!page->findChild<QToolButton *>(u"video-preview-download"_s));
    QVERIFY(page->playback());
}

// Hides the result while its preview is open: the playback must go, not merely be covered, and the
// title and both actions with it.
void TestVideoPlayback::previewSwitchesToTheHiddenText()
{
    VideoCardHarness h;
    h.useReportedContent();
    FakePlayback fake;
    auto *page = new VideoPreviewPage(kResult, fake.inputs(), h.host);
    h.column->addWidget(page);
    h.show();
    QCOMPARE(fake.liveViews(), 1);
    // The visibility keys come from the same report target that the preview is matched by, so the
    // test does not spell out their format.
    h.hide(videoReportTarget(kResult).visibilityKeys());
    QTRY_VERIFY(page->showsHiddenText());
    // Not retried: once the page says it shows the hidden text, the view must already be gone.
    QCOMPARE(fake.liveViews(), 0);
    QVERIFY(!page->playback());
    QCOMPARE(page->appBar()->title(), QString());
    QVERIFY(!page->findChild<ContentReportButton *>(u"video-preview-report"_s)->isVisible());
    QVERIFY(!page->findChild<QToolButton *>(u"video-preview-download"_s)->isVisible());
    auto *text = page->findChild<QLabel *>(u"video-preview-hidden"_s);
    QVERIFY(text->isVisible());
    QCOMPARE(text->text(),
             u"This response has been hidden. Thank you for your report; it will be reviewed."_s);
}

// The whole way round: the card opens the preview, the preview opens the report form, and a
// successful report closes the preview and hides the video in the card that opened it.
void TestVideoPlayback::reportClosesThePreview()
{
    VideoCardHarness h;
    FakeService &service = h.fixture.session.service;
    // The answer has to be in place before the form is submitted, since the preview closes on an
    // accepted report.
    service.route("POST", "/api/content-reports", FakeResponse::json({{"reported", true}}));
    ContentReportService reportService(*h.fixture.session.client);
    h.reports->setService(&reportService);
    h.useReportedContent();
    auto *navigator = new AppNavigator;
    h.column->addWidget(navigator);
    navigator->push(AppRoute::page(new QWidget, u"video"_s));
    h.show();
    FakePlayback fake;
    // The card gets the fake inputs because it passes playback on to the preview it opens.
    auto *card = new VideoResultCard(*h.state, kResult, 0, {.playback = fake.inputs()});
    navigator->currentRoute()->widget->setLayout(new QVBoxLayout);
    navigator->currentRoute()->widget->layout()->addWidget(card);
    QTest::mouseClick(card->findChild<QPushButton *>(u"video-creation-result-preview"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(navigator->depth(), 2);
    auto *page = qobject_cast<VideoPreviewPage *>(navigator->currentRoute()->widget);
    QVERIFY(page);

    QTest::mouseClick(page->findChild<ContentReportButton *>(u"video-preview-report"_s),
                      Qt::LeftButton);
    QRadioButton *reason = nullptr;
    // Searched from the window, not from the preview page, as the form is not part of that page.
    QTRY_VERIFY((reason = h.window.findChild<QRadioButton *>(
                     u"content-report-reason-misinformation_or_scam"_s)));
    QTest::mouseClick(reason, Qt::LeftButton);
    QTest::mouseClick(h.window.findChild<QPushButton *>(u"content-report-submit"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!service.requests(u"POST", u"/api/content-reports").isEmpty());
    // Depth 1 leaves only the page with the card: the form and the preview have both gone.
    QTRY_COMPARE(navigator->depth(), 1);
    // The same video is gone from the result card too.
    QTRY_VERIFY(card->isHiddenAsReported());
}

// Hidden results must not open even when asked for directly. The second call, with a result that
// was not reported, shows that the first was refused for its content and not because opening fails
// altogether.
void TestVideoPlayback::openPreviewRefusesHiddenResults()
{
    VideoCardHarness h;
    h.useReportedContent();
    auto *navigator = new AppNavigator;
    h.column->addWidget(navigator);
    auto *home = new QWidget;
    navigator->push(AppRoute::page(home, u"video"_s));
    h.show();
    FakePlayback fake;
    h.hide(videoReportTarget(kResult).visibilityKeys());
    openVideoPreview(home, kResult, fake.inputs());
    QCOMPARE(navigator->depth(), 1);
    const VideoGenerationResult other{.url = u"https://cdn.test/b.mp4"_s};
    openVideoPreview(home, other, fake.inputs());
    QCOMPARE(navigator->depth(), 2);
    QCOMPARE(navigator->currentRoute()->name, u"video-preview"_s);
}

void TestVideoPlayback::localTimeLabel_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("label");
    QTest::newRow("start") << qint64(0) << qint64(4000) << u"0:00 / 0:04"_s;
    // Milliseconds are cut off, not rounded: 3999 is still 0:03, and 65500 is 65 whole seconds, so
    // 1:05. Seconds take two digits, minutes as many as they need.
    QTest::newRow("truncates") << qint64(3999) << qint64(65500) << u"0:03 / 1:05"_s;
    QTest::newRow("unknown length") << qint64(0) << qint64(0) << u"0:00 / 0:00"_s;
}

void TestVideoPlayback::localTimeLabel()
{
    QFETCH(qint64, position);
    QFETCH(qint64, duration);
    QFETCH(QString, label);
    QCOMPARE(LocalVideoPlayer::timeLabel(position, duration), label);
}

// One row for each way of pressing that ButtonDrive knows, so a way added there is tested here
// without a change.
void TestVideoPlayback::playButtonWays_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

void TestVideoPlayback::playButtonWays()
{
    QFETCH(QString, way);
    VideoCardHarness h;
    FakePlayback fake;
    auto *player = new DesktopVideoPlayer(kResult, fake.inputs(), h.host);
    h.column->addWidget(player);
    h.show();
    // Assistive technology falls back to a button's text when it has no accessible name, so either
    // one may carry the label.
    QCOMPARE(player->playButton()->accessibleName().isEmpty()
                 ? player->playButton()->text()
                 : player->playButton()->accessibleName(),
             u"Play video"_s);
    QVERIFY(ButtonDrive::drive(player->playButton(), way));
    // A screen reader's press animates the click, which lands a moment later.
    QTRY_VERIFY(player->isPlaying());
    QCOMPARE(fake.liveViews(), 1);
}

// Puts the player, a preview and a hidden preview in one column and saves a picture of each. The
// hidden one has its own URL, because hiding kResult would also blank the ordinary preview.
void TestVideoPlayback::screenshots()
{
    VideoCardHarness h;
    h.useReportedContent();
    FakePlayback fake;
    auto *player = new DesktopVideoPlayer(kResult, fake.inputs(), h.host);
    auto *preview = new VideoPreviewPage(kResult, fake.inputs(), h.host);
    const VideoGenerationResult hiddenResult{.url = u"https://cdn.test/hidden.mp4"_s};
    auto *hidden = new VideoPreviewPage(hiddenResult, fake.inputs(), h.host);
    h.column->addWidget(player);
    h.column->addWidget(preview, 1);
    h.column->addWidget(hidden, 1);
    h.show(760, 1100);
    // Hidden after the window is shown, so the picture is of a page that has switched; the wait
    // below makes sure it has before the shots are taken.
    h.hide(videoReportTarget(hiddenResult).visibilityKeys());
    QTRY_VERIFY(hidden->showsHiddenText());
    QVERIFY(h.saveShots(
        {{u"desktop_player"_s, player}, {u"preview"_s, preview}, {u"preview_hidden"_s, hidden}}));
}

QTEST_MAIN(TestVideoPlayback)
#include "tst_video_playback.moc"
