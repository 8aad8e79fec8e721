/*
 * Drives the video creation page as a whole against a development service filled from fixtures,
 * from a picked image to a merged video and then through the paged history. Each test builds its
 * own DevelopmentPage, which signs in, nests the scopes around a navigator and pushes the page;
 * the test then clicks real widgets and reads the page state and the recorded requests. Polling
 * runs on a manual clock that the test has to advance, while requests and widget updates are
 * waited for in real time. The workspace must have loaded before the first click.
 */
#include "in_memory_video_draft_store.h"

#include "features/video/page/video_creation_page.h"
#include "features/video/page/video_history_artifact_model.h"
#include "features/video/page/video_history_job_model.h"
#include "features/video/page/video_history_sheet.h"
#include "features/video/page/video_result_card.h"
#include "features/video/page/video_text_model.h"
#include "features/video/video_service.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/history_pagination_bar.h"
#include "platform/navigation/app_navigator.h"

#include "dev_service/auth.h"
#include "support/await_task.h"
#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

// The page driven as a user against the development service: a product image from the
// picker, its brief, a subtitle typed, the generate button through keyframes, the job, the
// gate and the merge, and the result card at the end; then the history paged through.
class TestVideoPageWalkthrough : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageToResultCard();
    void historyPagesTheDevelopmentLibrary();
};

namespace {

// The page in a window with every scope it reads, signed in to the development service.
struct DevelopmentPage
{
    // Builds from the inside out: service data and account first, then the signed-in session, the
    // video service and image cache that use it, and last the widget tree. The defaults give the
    // English, light page that the generation test uses.
    explicit DevelopmentPage(const AppStrings &texts = AppStrings::english(),
                             VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        // A failed load is only printed, so its reason stands in the log ahead of whichever check
        // fails later for want of data.
        if (!fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)))
            qWarning("%s", qPrintable(fixtures.error()));
        fixtures.applyTo(session.service);
        session.auth.addAccount(
            DevServiceDemo::kEmail, DevServiceDemo::kPassword, DevServiceDemo::kUserId);
        session.initialize();
        // Sign-in and profile are awaited one after the other, so the page below is constructed
        // with a controller that is already signed in.
        awaitTask(session.controller->signInWithPassword(
            DevServiceDemo::kEmail, DevServiceDemo::kPassword, std::nullopt));
        awaitTask(session.controller->loadProfile());
        videos = std::make_unique<VideoService>(*session.client);
        cache = std::make_unique<ImageFileCache>(cacheFolder.path());
        // The nesting runs window (strings), theme, reports, images, navigator, page. The page has
        // to sit inside all of the scopes to read from them.
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        auto *reports = new ContentReportScope();
        theme->setChild(reports);
        auto *images = new ImageCacheScope(cache.get());
        reports->setChild(images);
        navigator = new AppNavigator;
        images->setChild(navigator);
        // Stands in for the file picker: counts the call and returns a real 64 x 48 PNG, encoded
        // in memory, so no dialog opens. The mime type stays empty. It captures this, so a
        // DevelopmentPage must stay where it was built.
        auto pick = [this]() -> QCoro::Task<std::optional<PickedProductImage>> {
            ++picks;
            QImage image(64, 48, QImage::Format_ARGB32);
            image.fill(Qt::darkCyan);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            co_return PickedProductImage{
                .bytes = buffer.data(), .name = u"lamp.png"_s, .mimeType = {}};
        };
        // The page is handed the fixture's own draft store and clock, so drafts stay in memory and
        // the three-second poll elapses when a test advances the clock.
        page = new VideoCreationPage({.session = *session.controller,
                                      .videos = *videos,
                                      .onLoginRequested = {},
                                      .pickProductImage = pick,
                                      .pollInterval = std::chrono::milliseconds(3000),
                                      .draftStore = drafts,
                                      .clock = &clock});
        navigator->push(AppRoute::page(page, u"video"_s));
        window.resize(1280, 900);
        window.show();
    }

    // "Recent videos", once its refresh after the first frame has ended.
    VideoHistorySheet *openHistory()
    {
        // Counts the job list requests recorded so far; compared before and after the click, it
        // shows that the sheet has sent its own.
        const auto loads = [this] {
            return session.service.requests(u"GET", u"/api/media/video-generations").size();
        };
        const qsizetype before = loads();
        QTest::mouseClick(page->historyButton(), Qt::LeftButton);
        VideoHistorySheet *sheet = nullptr;
        // All four conditions are needed: right after the click refreshing() can still be false
        // because the refresh has not begun, and only a higher request count tells that apart from
        // a refresh that has ended.
        const bool open = QTest::qWaitFor([&] {
            sheet = page->historySheet();
            return sheet && sheet->isVisible() && loads() > before && !sheet->state().refreshing();
        });
        // Null means the wait timed out. QVERIFY returns without a value and so cannot be used in
        // this function; callers check the pointer instead.
        return open ? sheet : nullptr;
    }

    // Declaration order matters: members are destroyed in reverse, so the window goes before the
    // cache, drafts, clock, video service and session that its widgets were given.
    SessionFixture session;
    DevServiceFixtures fixtures;
    std::unique_ptr<VideoService> videos;
    ManualClock clock;
    InMemoryVideoDraftStore drafts;
    QTemporaryDir cacheFolder;
    std::unique_ptr<ImageFileCache> cache;
    AppStringsScope window;
    AppNavigator *navigator = nullptr;
    VideoCreationPage *page = nullptr;
    int picks = 0;
};

} // namespace

void TestVideoPageWalkthrough::imageToResultCard()
{
    DevelopmentPage dev;
    SessionFixture &session = dev.session;
    ManualClock &clock = dev.clock;
    // A reference, not a copy, so that the check after the click sees the counter as the picker
    // left it.
    const int &picks = dev.picks;
    VideoCreationPage *page = dev.page;
    VideoCreationPageState &state = page->state();
    // The page loads its workspace asynchronously after it is shown; clicking earlier would act on
    // a page with no model selected.
    QTRY_VERIFY(!state.loadingWorkspace() && state.selectedModel());

    QTest::mouseClick(page->findChild<QPushButton *>(u"video-creation-choose-image"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(state.briefResult().has_value());
    QCOMPARE(picks, 1);
    // The name comes from the service's brief, not from the picked file, which is called lamp.png.
    QCOMPARE(state.productName().text(), u"Aurora desk lamp"_s);
    QPlainTextEdit *line = nullptr;
    // The lookup is repeated inside the macro because the line's editor may appear only after the
    // brief has arrived.
    QTRY_VERIFY((line = page->findChild<QPlainTextEdit *>(u"video-creation-subtitle-line-1"_s)) &&
                line->isVisible());
    // Selecting everything first makes the typed text replace what the editor holds instead of
    // being inserted into it.
    line->selectAll();
    QTest::keyClicks(line, u"Light the late hours"_s);
    QCOMPARE(state.subtitleLine(1).text(), u"Light the late hours"_s);

    auto *generate = page->findChild<QPushButton *>(u"video-creation-generate"_s);
    QTRY_VERIFY(generate->isEnabled());
    // Drops the requests made by loading and by the brief, so the list checked below starts at the
    // generate click.
    session.service.clearRequests();
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY(state.generating());
    QTRY_COMPARE(generate->text(), u"Creating and validating keyframes..."_s);
    // Each pass moves the clock by one poll interval. The limit of 80 passes, 240 seconds of
    // manual time, keeps a generation that never ends from hanging the test.
    for (int i = 0; i < 80 && state.generating(); ++i) {
        // Waits for a timer to be pending before time is advanced; otherwise the clock could move
        // while a request is still under way and no poll would be due. The second check of
        // generating() covers a run that ended during this wait.
        QTest::qWaitFor([&] { return !state.generating() || clock.pendingTimers() > 0; }, 5000);
        if (state.generating())
            clock.advance(std::chrono::seconds(3));
    }
    QVERIFY(!state.generating());
    QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
    QStringList seen;
    // Keeps the first appearance of each POST and skips the polling GETs: POST A, POST A, GET B,
    // POST C becomes A, C. Repeated keyframe calls therefore do not upset the order check.
    for (const RecordedRequest &request : session.service.requests()) {
        const QString step = request.method + u' ' + request.path;
        if (request.method == u"POST" && !seen.contains(step))
            seen.append(step);
    }
    // Keyframes, their comparison, the job, the gate and the merge, in that order.
    QCOMPARE(seen,
             QStringList({u"POST /api/media/generations"_s,
                          u"POST /api/media/keyframes/compare"_s,
                          u"POST /api/media/video-generations"_s,
                          u"POST /api/media/product-video-quality"_s,
                          u"POST /api/media/video-merge"_s}));
    // Looked up once, so the card must exist as soon as generating() turns false; only its
    // visibility is retried.
    auto *result = page->findChild<VideoResultCard *>(VideoResultCard::keyFor(0));
    QTRY_VERIFY(result && result->isVisible());
    QVERIFY(result->result().url.endsWith(u"/files/video/merged.mp4"));
    QVERIFY(!page->findChild<QWidget *>(u"desktop-video-placeholder"_s)->isVisible());
    QCOMPARE(generate->text(), u"Generate video"_s);

    // The job leads the history.
    VideoHistorySheet *sheet = dev.openHistory();
    QVERIFY(sheet);
    QCOMPARE(sheet->jobModel()->job(0).id, u"video-job-1"_s);
    QCOMPARE(sheet->jobModel()->job(0).status, u"succeeded"_s);
}

void TestVideoPageWalkthrough::historyPagesTheDevelopmentLibrary()
{
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            // A fresh page for each of the four language and brightness pairs, destroyed at the
            // end of the pass, so no paging position carries over to the next.
            DevelopmentPage dev(chinese ? AppStrings::chinese() : AppStrings::english(),
                                brightness);
            VideoCreationPage *page = dev.page;
            QTRY_VERIFY(!page->state().loadingWorkspace() && page->state().selectedModel());
            // Gives names such as zh-dark or en-light, which keep the four sets of pictures apart.
            const QString suffix =
                u"%1-%2"_s.arg(chinese ? u"zh"_s : u"en"_s,
                               brightness == VantleBrightness::Dark ? u"dark"_s : u"light"_s);
            // The pane: the library's images and videos, more than one page of each list.
            VideoHistorySheet *pane = page->historyPane();
            QTRY_COMPARE(pane->artifactModel()->rowCount(), 6);
            QVERIFY(pane->artifactPager()->forwardButton()->isEnabled());
            QVERIFY(pane->jobPager()->forwardButton()->isEnabled());
            QTest::qWait(300);
            // QPixmap::save does not create folders, so the path has to exist first. The result of
            // the save is not checked: the pictures are for looking at, not part of the verdict.
            QDir().mkpath(u"/tmp/shots/video"_s);
            dev.window.grab().save(u"/tmp/shots/video/dev-history-pane-%1.png"_s.arg(suffix));

            VideoHistorySheet *sheet = dev.openHistory();
            QVERIFY(sheet);
            QCOMPARE(sheet->jobModel()->rowCount(), 6);
            // The newest job still runs; a failed one is among the first six.
            QCOMPARE(sheet->jobModel()->job(0).status, u"running"_s);
            QVERIFY(
                std::ranges::any_of(sheet->jobModel()->jobs(), [](const VideoGenerationJob &job) {
                    return job.status == u"failed";
                }));
            // Videos only here: the three of the library's first page.
            QCOMPARE(sheet->artifactModel()->rowCount(), 3);
            // 14 jobs: three pages, then paging ends.
            for (int pageIndex = 1; pageIndex < 3; ++pageIndex) {
                QTest::mouseClick(sheet->jobPager()->forwardButton(), Qt::LeftButton);
                // The index is awaited before the loading flag, since loadingJobs() may still be
                // false just after the click. Indexes count from zero, so the loop reaches 1 and
                // 2.
                QTRY_COMPARE(sheet->state().jobPageIndex(), pageIndex);
                QTRY_VERIFY(!sheet->state().loadingJobs());
            }
            // Two full pages of 6 leave 14 - 12 = 2 jobs for the last one.
            QCOMPARE(sheet->jobModel()->rowCount(), 2);
            QVERIFY(!sheet->jobPager()->forwardButton()->isEnabled());
            // The library's second page holds images only: the empty text, and more to come.
            QTest::mouseClick(sheet->artifactPager()->forwardButton(), Qt::LeftButton);
            QTRY_COMPARE(sheet->state().artifactPageIndex(), 1);
            QTRY_VERIFY(!sheet->state().loadingArtifacts());
            // A page can be empty after the filter and still have a successor, so the forward
            // button must not be derived from the row count.
            QCOMPARE(sheet->artifactModel()->rowCount(), 0);
            QVERIFY(sheet->artifactPager()->forwardButton()->isEnabled());
            QTest::mouseClick(sheet->artifactPager()->backButton(), Qt::LeftButton);
            QTRY_COMPARE(sheet->artifactModel()->rowCount(), 3);
            QTest::qWait(100);
            dev.window.grab().save(u"/tmp/shots/video/dev-history-modal-%1.png"_s.arg(suffix));
            // Closes the sheet before the page and its window are torn down at the end of the
            // pass.
            dev.navigator->pop();
        }
    }
}

// Supplies main() with an application object for the widgets. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestVideoPageWalkthrough)
#include "tst_video_page_walkthrough.moc"
