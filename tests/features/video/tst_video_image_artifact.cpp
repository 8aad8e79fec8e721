/*
 * Drives the page that shows one library image, from opening it through its use and download
 * buttons to saved pictures of it. The harness puts a navigator into the card window and pushes a
 * plain widget as the first route, so depth 1 means the image page is closed and depth 2 means it
 * is open. The tests open the page through openVideoImageArtifact with the harness's state, then
 * watch the navigator for the page and the state for the chosen product image. Routes, hidden keys
 * and language have to be set before the page is opened.
 */
#include "video_card_harness.h"

#include "features/video/page/video_image_artifact_page.h"
#include "features/video/playback/video_report_targets.h"

#include "platform/cached_network_image.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"

#include "support/button_drive.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Both addresses end in the key, so a test can tell them apart: key i/7 gives a url ending in i/7
// and, only when asked for, a download_url ending in download/i/7. Without the flag the field is
// absent, which is the case the download fallback needs.
VideoArtifact libraryImage(const QString &key, const QString &name, bool withDownload = false)
{
    Json json{{"storage_key", key.toStdString()},
              {"mime_type", "image/png"},
              {"name", name.toStdString()},
              {"url", (u"https://cdn.test/"_s + key).toStdString()}};
    if (withDownload)
        json["download_url"] = (u"https://cdn.test/download/"_s + key).toStdString();
    return VideoArtifact::fromJson(json);
}

// The card harness with a navigator whose first route stands for the video page.
struct ImagePageHarness : VideoCardHarness
{
    explicit ImagePageHarness(const QString &role = u"owner"_s) : VideoCardHarness(role)
    {
        navigator = new AppNavigator;
        column->addWidget(navigator);
        home = new QWidget;
        // The task is not awaited, because the first route stays in place for the whole test and
        // no test needs its result.
        QCoro::Task<AppNavigator::Result> shown = navigator->push(AppRoute::page(home, u"video"_s));
        Q_UNUSED(shown);
        show();
    }

    // Returns null when the route on top is not an image page, which is how a refused opening
    // shows. The zero wait lets pending events run before the current route is read.
    VideoImageArtifactPage *open(const VideoArtifact &artifact)
    {
        openVideoImageArtifact(home, *state, artifact);
        QTest::qWait(0);
        return qobject_cast<VideoImageArtifactPage *>(navigator->currentRoute()->widget);
    }

    AppNavigator *navigator = nullptr;
    QWidget *home = nullptr;
};

} // namespace

class TestVideoImageArtifact : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hiddenImageOpensNothing();
    void titleAndLabels_data();
    void titleAndLabels();
    void useButtonFollowsTheWorkspace_data();
    void useButtonFollowsTheWorkspace();
    void useClosesThePageAndTakesTheImage_data();
    void useClosesThePageAndTakesTheImage();
    void downloadOpensTheDownloadUrlOrElseTheUrl_data();
    void downloadOpensTheDownloadUrlOrElseTheUrl();
    void screenshots();
};

void TestVideoImageArtifact::hiddenImageOpensNothing()
{
    ImagePageHarness h;
    h.useReportedContent();
    const VideoArtifact hidden = libraryImage(u"i/7"_s, u"lamp.png"_s);
    // Hides the image by the keys its report target derives from the artifact's result, so the
    // test does not have to know what these keys look like.
    h.hide(videoReportTarget(hidden.result()).visibilityKeys());
    QVERIFY(!h.open(hidden));
    QCOMPARE(h.navigator->depth(), 1);
    // Opening an image that is not hidden, in the same harness, shows that the refusal concerns
    // i/7 alone and that the page does open otherwise.
    QVERIFY(h.open(libraryImage(u"i/8"_s, u"desk.png"_s)));
    QCOMPARE(h.navigator->depth(), 2);
    QCOMPARE(h.navigator->currentRoute()->name, u"video-image-artifact"_s);
}

// An image without a name takes a general title in the current language, whereas a given name is
// shown as it is.
void TestVideoImageArtifact::titleAndLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("download");
    QTest::newRow("named") << u"lamp.png"_s << false << u"lamp.png"_s << u"Use as product image"_s
                           << u"Download"_s;
    QTest::newRow("unnamed") << QString() << false << u"Preview"_s << u"Use as product image"_s
                             << u"Download"_s;
    QTest::newRow("unnamed, Chinese")
        << QString() << true << u"预览"_s << u"用作商品图"_s << u"下载"_s;
}

void TestVideoImageArtifact::titleAndLabels()
{
    QFETCH(QString, name);
    QFETCH(bool, chinese);
    QFETCH(QString, title);
    QFETCH(QString, use);
    QFETCH(QString, download);
    ImagePageHarness h;
    // The language is set before the page is opened, so the labels are in it from the start.
    h.setLook(false, chinese);
    VideoImageArtifactPage *page = h.open(libraryImage(u"i/7"_s, name));
    QVERIFY(page);
    QCOMPARE(page->appBar()->title(), title);
    QCOMPARE(page->useButton()->text(), use);
    QCOMPARE(page->downloadButton()->toolTip(), download);
    QCOMPARE(page->downloadButton()->accessibleName(), download);
    QCOMPARE(page->image()->url(), u"https://cdn.test/i/7"_s);
    QCOMPARE(page->image()->fit(), CachedNetworkImage::Fit::contain);
}

// Only the row with an owner and nothing running enables the button. Each other row changes a
// single condition, so a failure points to the one that was ignored. Generating keyframes blocks
// it just as a running video does.
void TestVideoImageArtifact::useButtonFollowsTheWorkspace_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("uploading");
    QTest::addColumn<bool>("generating");
    QTest::addColumn<QString>("keyframes");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("idle") << u"owner"_s << false << false << u"idle"_s << true;
    QTest::newRow("read-only member") << u"readonly"_s << false << false << u"idle"_s << false;
    QTest::newRow("uploading") << u"owner"_s << true << false << u"idle"_s << false;
    QTest::newRow("generating") << u"owner"_s << false << true << u"idle"_s << false;
    QTest::newRow("keyframes generating")
        << u"owner"_s << false << false << u"generating"_s << false;
}

void TestVideoImageArtifact::useButtonFollowsTheWorkspace()
{
    QFETCH(QString, role);
    QFETCH(bool, uploading);
    QFETCH(bool, generating);
    QFETCH(QString, keyframes);
    QFETCH(bool, enabled);
    ImagePageHarness h(role);
    VideoImageArtifactPage *page = h.open(libraryImage(u"i/7"_s, u"lamp.png"_s));
    QVERIFY(page);
    // The page is open before the workspace starts working: the button follows it.
    h.state->setBusyForTesting(uploading, false, generating, keyframes);
    QCOMPARE(page->useButton()->isEnabled(), enabled);
    if (!enabled) {
        // A click on the disabled button must have no effect at all: the page stays open at depth
        // 2, and i/7 does not become the product image. Another product image may be set, so only
        // the key is compared.
        QTest::mouseClick(page->useButton(), Qt::LeftButton);
        QCOMPARE(h.navigator->depth(), 2);
        QVERIFY(!h.state->productImage() || h.state->productImage()->key != u"i/7"_s);
    }
}

// One row for each way of pressing that the button driver offers, so every one of them has to lead
// to the same result.
void TestVideoImageArtifact::useClosesThePageAndTakesTheImage_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::pressWays())
        QTest::newRow(qPrintable(way)) << way;
}

void TestVideoImageArtifact::useClosesThePageAndTakesTheImage()
{
    QFETCH(QString, way);
    ImagePageHarness h;
    VideoImageArtifactPage *page = h.open(libraryImage(u"i/7"_s, u"lamp.png"_s));
    QVERIFY(page);
    QVERIFY(ButtonDrive::drive(page->useButton(), way));
    // Closing the page and taking the image may finish after the press has returned, so both are
    // polled for. Only then are key and preview address compared.
    QTRY_COMPARE(h.navigator->depth(), 1);
    QTRY_VERIFY(h.state->productImage().has_value());
    QCOMPARE(h.state->productImage()->key, u"i/7"_s);
    QCOMPARE(h.state->previewUrl(), std::optional(u"https://cdn.test/i/7"_s));
}

void TestVideoImageArtifact::downloadOpensTheDownloadUrlOrElseTheUrl_data()
{
    QTest::addColumn<bool>("withDownload");
    QTest::addColumn<QString>("opened");
    QTest::newRow("download URL") << true << u"https://cdn.test/download/i/7"_s;
    QTest::newRow("no download URL") << false << u"https://cdn.test/i/7"_s;
}

void TestVideoImageArtifact::downloadOpensTheDownloadUrlOrElseTheUrl()
{
    QFETCH(bool, withDownload);
    QFETCH(QString, opened);
    ImagePageHarness h;
    QStringList asked;
    // The opener only notes the address and reports success. Comparing the list with exactly one
    // entry also catches a second opening.
    setExternalLinkOpenerForTesting([&asked](const QUrl &url) {
        asked << url.toString();
        return true;
    });
    VideoImageArtifactPage *page = h.open(libraryImage(u"i/7"_s, u"lamp.png"_s, withDownload));
    QVERIFY(page);
    QVERIFY(ButtonDrive::drive(page->downloadButton(), u"press action"_s));
    setExternalLinkOpenerForTesting({});
    QCOMPARE(asked, QStringList{opened});
    // Downloading leaves the page where it is.
    QCOMPARE(h.navigator->depth(), 2);
}

void TestVideoImageArtifact::screenshots()
{
    ImagePageHarness h;
    // Answers every path under /frames/ with a PNG, so the picture shown does not depend on a file
    // or a network.
    h.fixture.session.service.route("GET", "/frames/*", [](const RecordedRequest &) {
        return FakeResponse::bytes(VideoCardHarness::framePicture(true),
                                   QByteArrayLiteral("image/png"));
    });
    VideoArtifact artifact = libraryImage(u"i/7"_s, u"lamp.png"_s);
    // The helper's address is replaced by one on the fixture's own service, where the route above
    // answers. The key and name stay those of the helper.
    artifact.url = h.fixture.session.service.url(u"/frames/kf-1.png"_s).toString();
    VideoImageArtifactPage *page = h.open(artifact);
    QVERIFY(page);
    // Loading is asynchronous, and a picture taken earlier would not show the image yet.
    QTRY_COMPARE(page->image()->state(), CachedNetworkImage::State::loaded);
    QVERIFY(h.saveShots({{u"image-artifact"_s, &h.window}}));

    // This page keeps the helper's address, which the fixture does not serve. Its image ends as
    // failed, and the second picture shows that state, with no name given. It is opened on top of
    // the first page.
    VideoImageArtifactPage *missing = h.open(libraryImage(u"i/8"_s, QString()));
    QVERIFY(missing);
    QTRY_COMPARE(missing->image()->state(), CachedNetworkImage::State::failed);
    QVERIFY(h.saveShots({{u"image-artifact-missing"_s, &h.window}}));
}

QTEST_MAIN(TestVideoImageArtifact)
#include "tst_video_image_artifact.moc"
