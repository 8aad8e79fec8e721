#include "in_memory_video_draft_store.h"

#include "features/video/page/video_creation_page.h"
#include "features/video/page/video_result_card.h"
#include "features/video/page/video_text_model.h"
#include "features/video/video_service.h"

#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include "dev_service/auth.h"
#include "support/await_task.h"
#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

// The page driven as a user against the development service: a product image from the
// picker, its brief, a subtitle typed, the generate button through keyframes, the job, the
// gate and the merge, and the result card at the end.
class TestVideoPageWalkthrough : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageToResultCard();
};

void TestVideoPageWalkthrough::imageToResultCard()
{
    SessionFixture session;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(QStringLiteral(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(session.service);
    session.auth.addAccount(
        DevServiceDemo::kEmail, DevServiceDemo::kPassword, DevServiceDemo::kUserId);
    session.initialize();
    awaitTask(session.controller->signInWithPassword(
        DevServiceDemo::kEmail, DevServiceDemo::kPassword, std::nullopt));
    awaitTask(session.controller->loadProfile());
    VideoService videos(*session.client);
    ManualClock clock;
    InMemoryVideoDraftStore drafts;
    QTemporaryDir cacheFolder;
    ImageFileCache cache(cacheFolder.path());

    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    window.setChild(theme);
    auto *reports = new ContentReportScope();
    theme->setChild(reports);
    auto *images = new ImageCacheScope(&cache);
    reports->setChild(images);
    auto *navigator = new AppNavigator;
    images->setChild(navigator);
    int picks = 0;
    auto pick = [&picks]() -> QCoro::Task<std::optional<PickedProductImage>> {
        ++picks;
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return PickedProductImage{.bytes = buffer.data(), .name = u"lamp.png"_s, .mimeType = {}};
    };
    auto *page = new VideoCreationPage({.session = *session.controller,
                                        .videos = videos,
                                        .onLoginRequested = {},
                                        .pickProductImage = pick,
                                        .pollInterval = std::chrono::milliseconds(3000),
                                        .draftStore = drafts,
                                        .clock = &clock});
    navigator->push(AppRoute::page(page, u"video"_s));
    window.resize(1280, 900);
    window.show();
    VideoCreationPageState &state = page->state();
    QTRY_VERIFY(!state.loadingWorkspace() && state.selectedModel());

    QTest::mouseClick(page->findChild<QPushButton *>(u"video-creation-choose-image"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(state.briefResult().has_value());
    QCOMPARE(picks, 1);
    QCOMPARE(state.productName().text(), u"Aurora desk lamp"_s);
    QPlainTextEdit *line = nullptr;
    QTRY_VERIFY((line = page->findChild<QPlainTextEdit *>(u"video-creation-subtitle-line-1"_s)) &&
                line->isVisible());
    line->selectAll();
    QTest::keyClicks(line, u"Light the late hours"_s);
    QCOMPARE(state.subtitleLine(1).text(), u"Light the late hours"_s);

    auto *generate = page->findChild<QPushButton *>(u"video-creation-generate"_s);
    QTRY_VERIFY(generate->isEnabled());
    session.service.clearRequests();
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY(state.generating());
    QTRY_COMPARE(generate->text(), u"Creating and validating keyframes..."_s);
    for (int i = 0; i < 80 && state.generating(); ++i) {
        QTest::qWaitFor([&] { return !state.generating() || clock.pendingTimers() > 0; }, 5000);
        if (state.generating())
            clock.advance(std::chrono::seconds(3));
    }
    QVERIFY(!state.generating());
    QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
    QStringList seen;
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
    auto *result = page->findChild<VideoResultCard *>(VideoResultCard::keyFor(0));
    QTRY_VERIFY(result && result->isVisible());
    QVERIFY(result->result().url.endsWith(u"/files/video/merged.mp4"));
    QVERIFY(!page->findChild<QWidget *>(u"desktop-video-placeholder"_s)->isVisible());
    QCOMPARE(generate->text(), u"Generate video"_s);
}

QTEST_MAIN(TestVideoPageWalkthrough)
#include "tst_video_page_walkthrough.moc"
