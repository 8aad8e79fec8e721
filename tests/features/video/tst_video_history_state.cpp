#include "video_state_fixture.h"

#include "features/video/page/video_history_sheet_state.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

using Placement = VideoHistorySheetState::Placement;

Json jobsJson(const QStringList &ids, bool more, const char *cursor)
{
    Json jobs = Json::array();
    for (const QString &id : ids)
        jobs.push_back({{"id", id.toStdString()}, {"status", "succeeded"}, {"model", "m"}});
    Json page{{"jobs", jobs}, {"hasMore", more}};
    if (cursor)
        page["nextCursor"] = cursor;
    return page;
}

VideoHistoryPage jobs(const QStringList &ids, bool more = false, const char *cursor = nullptr)
{
    return VideoHistoryPage::fromJson(jobsJson(ids, more, cursor));
}

MediaArtifactPage library(const Json &items, bool more = false, const char *cursor = nullptr)
{
    Json page{{"data", items}, {"hasMore", more}};
    if (cursor)
        page["nextCursor"] = cursor;
    return MediaArtifactPage::fromJson(page);
}

Json item(const char *key, const char *type, const char *source = "generated")
{
    return {{"storage_key", key},
            {"mime_type", type},
            {"url", "https://cdn.test/x"},
            {"source", source}};
}

} // namespace

class TestVideoHistoryState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placementsFilterImagesAndPickTheLayout();
    void emptyFirstPageHasNoMore();
    void pagesForwardAndBackWithoutReloading();
    void repeatedCursorEndsPaging();
    void uploadedFilterWorksOnTheLoadedPage();
    void refreshReplacesBothOrNeither();
    void nextPageAfterARefreshIsDropped();
    void deletionOnPageTwoKeepsTheIndex();
    void historyErrorTexts();
    void openJob_data();
    void openJob();
};

void TestVideoHistoryState::openJob_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("hideJob");
    QTest::addColumn<bool>("hideResults");
    QTest::addColumn<int>("results");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("following");
    QTest::addColumn<QString>("error");
    const QString done =
        u"{\"status\": \"succeeded\", \"data\": [{\"url\": \"https:\\/\\/cdn.test/a.mp4\", \"storageKey\": \"v/a\"}]}"_s;
    QTest::newRow("succeeded") << done << false << false << 1 << true << false << QString();
    QTest::newRow("succeeded, all hidden")
        << done << false << true << 0 << false << false << QString();
    QTest::newRow("hidden job") << done << true << false << 0 << false << false << QString();
    QTest::newRow("running") << u"{\"status\": \"running\"}"_s << false << false << 0 << false
                             << true << QString();
    QTest::newRow("failed") << u"{\"status\": \"failed\", \"error\": \"Provider refused\"}"_s
                            << false << false << 0 << false << false << u"Provider refused"_s;
}

void TestVideoHistoryState::openJob()
{
    QFETCH(QString, answer);
    QFETCH(bool, hideJob);
    QFETCH(bool, hideResults);
    QFETCH(int, results);
    QFETCH(bool, preview);
    QFETCH(bool, following);
    QFETCH(QString, error);
    VideoStateFixture fixture;
    fixture.session.service.route("GET",
                                  "/api/media/video-generations/j1",
                                  FakeResponse::json(Json::parse(answer.toStdString())));
    std::unique_ptr<VideoCreationPageState> state = fixture.loadedState();
    QSignalSpy previews(state.get(), &VideoCreationPageState::previewRequested);
    const VideoGenerationJob job = VideoGenerationJob::fromJson({{"id", "j1"}});
    awaitTask(state->openJob(
        job,
        [hideJob](const VideoGenerationJob &) { return hideJob; },
        [hideResults](const VideoGenerationResult &) { return hideResults; }));
    QCOMPARE(int(state->results().size()), results);
    QCOMPARE(previews.size(), preview ? 1 : 0);
    QCOMPARE(state->generating(), following);
    if (following)
        QCOMPARE(state->currentJobId(), std::optional(u"j1"_s));
    if (error.isEmpty())
        QVERIFY(!state->error());
    else
        QVERIFY(state->error().value_or(QString()).contains(error));
    if (hideJob)
        QVERIFY(
            fixture.session.service.requests("GET", "/api/media/video-generations/j1").isEmpty());
}

QTEST_MAIN(TestVideoHistoryState)
#include "tst_video_history_state.moc"
