/*
 * Exercises the state behind the video history sheet: paging, source filtering, refreshing and
 * deleting over a list of jobs and a list of artifacts, plus opening a single job in the creation
 * page's state. The helpers build first pages through the records' own fromJson, and the tests
 * hand them to the state's constructor. Later pages come from routes set on the fixture's service,
 * so a route has to be registered before the call that needs it, and the request count or last
 * request shows what was asked. Tasks are awaited to the end except where a test needs a load
 * still in flight. The date test relies on main having set the time zone before the application
 * object exists.
 */
#include "video_state_fixture.h"

#include "features/video/page/video_history_sheet_state.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"

#include <QApplication>
#include <QSignalSpy>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

using Placement = VideoHistorySheetState::Placement;

// A null cursor leaves nextCursor out of the object entirely, instead of writing a null or an
// empty text. That lets a test build a last page, or a page that claims more but names no cursor.
// For example, one id with more true and cursor "2" gives one job, hasMore true and nextCursor
// "2".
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

// Takes the items as raw JSON so that a test can mix MIME types and sources. As with the job
// pages, nextCursor is written only when a cursor is given.
MediaArtifactPage library(const Json &items, bool more = false, const char *cursor = nullptr)
{
    Json page{{"data", items}, {"hasMore", more}};
    if (cursor)
        page["nextCursor"] = cursor;
    return MediaArtifactPage::fromJson(page);
}

// The source defaults to "generated", which is what makes such an item disappear under the
// "uploaded" filter in uploadedFilterWorksOnTheLoadedPage.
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
    void formatDate();
    void openJob_data();
    void openJob();
};

void TestVideoHistoryState::formatDate()
{
    QCOMPARE(VideoHistorySheetState::formatDate(std::nullopt), QString());
    const QDateTime local(QDate(2024, 3, 5), QTime(9, 7), Qt::LocalTime);
    QCOMPARE(VideoHistorySheetState::formatDate(local), u"2024-03-05 09:07"_s);
    // A UTC time shows in the local zone (Berlin: one hour ahead in March).
    const QDateTime utc(QDate(2024, 3, 5), QTime(8, 7), Qt::UTC);
    QCOMPARE(VideoHistorySheetState::formatDate(utc), u"2024-03-05 09:07"_s);
}

// Each row gives the service's answer, which of the two hiding predicates returns true, and the
// state expected afterwards. A preview is expected only where a visible result remains. A running
// job has no results yet but is followed, so generating() is true, and a failed one ends with its
// provider's text in the error.
void TestVideoHistoryState::openJob_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("hideJob");
    QTest::addColumn<bool>("hideResults");
    QTest::addColumn<int>("results");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("following");
    QTest::addColumn<QString>("error");
    // The slashes in the URL are escaped as JSON permits, and the parser turns each pair back into
    // a plain slash.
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
    // The route for j1 is in place before the state is created and the job opened, so the call
    // finds the row's answer.
    std::unique_ptr<VideoCreationPageState> state = fixture.loadedState();
    QSignalSpy previews(state.get(), &VideoCreationPageState::previewRequested);
    // The job handed over carries nothing but its id. Status, results and error can therefore only
    // come from the answer fetched for j1.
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
    // A hidden job must be turned away before the request, not after it. An empty result list
    // alone would not tell the two apart, so the request log is checked as well.
    if (hideJob)
        QVERIFY(
            fixture.session.service.requests("GET", "/api/media/video-generations/j1").isEmpty());
}

// One page with a video, an image and a plain text goes to both placements. The modal one keeps
// only the video, so 1 item, and lists it. The embedded one keeps video and image, so 2 items, in
// the comfortable layout. The text file appears in neither.
void TestVideoHistoryState::placementsFilterImagesAndPickTheLayout()
{
    VideoStateFixture fixture;
    const MediaArtifactPage page = library(Json::array(
        {item("v/1", "video/mp4"), item("i/2", "image/png"), item("d/3", "text/plain")}));
    VideoHistorySheetState modal(*fixture.videos, Placement::modal, jobs({}), page);
    QCOMPARE(modal.artifactPage().items.size(), 1);
    QCOMPARE(modal.artifactViewMode(), u"list"_s);
    VideoHistorySheetState embedded(*fixture.videos, Placement::embedded, jobs({}), page);
    QCOMPARE(embedded.artifactPage().items.size(), 2);
    QCOMPARE(embedded.artifactViewMode(), u"comfortable"_s);
}

void TestVideoHistoryState::emptyFirstPageHasNoMore()
{
    VideoStateFixture fixture;
    VideoHistorySheetState state(
        *fixture.videos, Placement::modal, jobs({}), library(Json::array()));
    QVERIFY(state.visibleJobs({}).isEmpty());
    QVERIFY(!VideoHistorySheetState::hasMore(state.jobPage().hasMore, state.jobPage().nextCursor));
    // With no further page, asking for the next one must finish without a request and leave the
    // index at 0. Comparing the count before and after shows that nothing was sent.
    const qsizetype before = fixture.session.service.requestCount();
    awaitTask(state.nextJobPage());
    QCOMPARE(fixture.session.service.requestCount(), before);
    QCOMPARE(state.jobPageIndex(), 0);
}

void TestVideoHistoryState::pagesForwardAndBackWithoutReloading()
{
    VideoStateFixture fixture;
    fixture.session.service.route("GET",
                                  "/api/media/video-generations",
                                  FakeResponse::json(jobsJson({u"j7"_s}, false, nullptr)));
    VideoHistorySheetState state(
        *fixture.videos, Placement::modal, jobs({u"j1"_s}, true, "2"), library(Json::array()));
    awaitTask(state.nextJobPage());
    QCOMPARE(state.jobPageIndex(), 1);
    QCOMPARE(state.jobPage().jobs.first().id, u"j7"_s);
    // The cursor of the page on show, here "2", has to travel in the query of the request for the
    // following page.
    QVERIFY(fixture.session.service.lastRequest().target.contains("cursor=2"));
    state.previousJobPage();
    QCOMPARE(state.jobPageIndex(), 0);
    // Page two is already held after the step back, so going forward again must reuse it. The
    // index moves from 0 to 1 while the request count stays the same.
    const qsizetype before = fixture.session.service.requestCount();
    awaitTask(state.nextJobPage());
    QCOMPARE(state.jobPageIndex(), 1);
    QCOMPARE(fixture.session.service.requestCount(), before);
}

void TestVideoHistoryState::repeatedCursorEndsPaging()
{
    VideoStateFixture fixture;
    // The answer names c1, the very cursor it was fetched with, and still claims more. Following
    // it would ask for the same page again and again, so the state must treat this page as the
    // last one.
    fixture.session.service.route(
        "GET",
        "/api/media/artifacts",
        FakeResponse::json({{"data", Json::array({item("v/9", "video/mp4")})},
                            {"hasMore", true},
                            {"nextCursor", "c1"}}));
    VideoHistorySheetState state(*fixture.videos,
                                 Placement::modal,
                                 jobs({}),
                                 library(Json::array({item("v/1", "video/mp4")}), true, "c1"));
    awaitTask(state.nextArtifactPage());
    QCOMPARE(state.artifactPageIndex(), 1);
    QVERIFY(!VideoHistorySheetState::hasMore(state.artifactPage().hasMore,
                                             state.artifactPage().nextCursor));
    QVERIFY(fixture.session.service.lastRequest().target.contains("limit=6"));
}

// Filtering narrows what is shown of the loaded page but does not touch its paging data. The only
// item is generated, so "uploaded" shows nothing, yet hasMore stays true because an uploaded item
// may be on a later page.
void TestVideoHistoryState::uploadedFilterWorksOnTheLoadedPage()
{
    VideoStateFixture fixture;
    VideoHistorySheetState state(*fixture.videos,
                                 Placement::modal,
                                 jobs({}),
                                 library(Json::array({item("v/1", "video/mp4")}), true, "2"));
    state.setSourceFilter(u"uploaded"_s);
    QVERIFY(state.visibleArtifacts({}).isEmpty());
    QVERIFY(VideoHistorySheetState::hasMore(state.artifactPage().hasMore,
                                            state.artifactPage().nextCursor));
    state.setSourceFilter(u"generated"_s);
    QCOMPARE(state.visibleArtifacts({}).size(), 1);
    // The hiding predicate applies on top of the source filter: the item passes "generated" but is
    // still left out when the predicate returns true.
    QVERIFY(state.visibleArtifacts([](const VideoArtifact &) { return true; }).isEmpty());
}

// A refresh loads jobs and artifacts together and must not show a new list beside an old one. When
// the artifacts fail with 500, the job list stays at "old", the service's message becomes the
// error text and refreshing is switched off. When both succeed, both pages are replaced and the
// error is cleared.
void TestVideoHistoryState::refreshReplacesBothOrNeither()
{
    VideoStateFixture fixture;
    VideoHistorySheetState state(
        *fixture.videos, Placement::modal, jobs({u"old"_s}), library(Json::array()));
    fixture.session.service.route(
        "GET", "/api/media/artifacts", FakeResponse::error(500, u"x"_s, u"Library down"_s));
    awaitTask(state.refresh());
    QCOMPARE(state.jobPage().jobs.first().id, u"old"_s);
    QCOMPARE(state.errorText(), std::optional(u"Library down"_s));
    QVERIFY(!state.refreshing());
    fixture.session.service.route(
        "GET", "/api/media/artifacts", FakeResponse::json(VideoStateFixture::library()));
    awaitTask(state.refresh());
    QCOMPARE(state.jobPage().jobs.first().id, u"j1"_s);
    QCOMPARE(state.artifactPage().items.size(), 1);
    QVERIFY(!state.errorText());
}

void TestVideoHistoryState::nextPageAfterARefreshIsDropped()
{
    VideoStateFixture fixture;
    // The route matches only the request with cursor 2 and answers after 300 ms, which leaves time
    // to replace the pages while the load is under way.
    fixture.session.service.route(
        "GET",
        "/api/media/video-generations",
        FakeRouteMatch{.query = {{u"cursor"_s, u"2"_s}}, .body = {}, .bodyKeys = {}},
        FakeResponse::json(jobsJson({u"late"_s}, false, nullptr)).withDelay(300));
    VideoHistorySheetState state(
        *fixture.videos, Placement::modal, jobs({u"a"_s}, true, "2"), library(Json::array()));
    // Awaiting here would let the load finish before setPages. Started detached and then waited
    // for until loadingJobs is true, it is certain to be in flight when the fresh pages arrive.
    runDetached(state.nextJobPage(), u"next"_s);
    QTRY_VERIFY(state.loadingJobs());
    state.setPages(jobs({u"fresh"_s}), library(Json::array()));
    QTRY_VERIFY(!state.loadingJobs());
    // The late answer belongs to a list that is no longer there. Appending it would make the page
    // count 2 and put "late" behind "fresh", so it has to be discarded.
    QCOMPARE(state.jobPageCount(), 1);
    QCOMPARE(state.jobPage().jobs.first().id, u"fresh"_s);
}

void TestVideoHistoryState::deletionOnPageTwoKeepsTheIndex()
{
    VideoStateFixture fixture;
    fixture.session.service.route("GET",
                                  "/api/media/video-generations",
                                  FakeResponse::json(jobsJson({u"x"_s, u"y"_s}, false, nullptr)));
    VideoHistorySheetState state(
        *fixture.videos, Placement::modal, jobs({u"a"_s}, true, "2"), library(Json::array()));
    int asked = 0;
    // The callback carries out the deletion, and its result decides whether the job leaves the
    // list. The counter shows that it was asked exactly once.
    state.setDeleteJob([&asked](VideoGenerationJob) -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    });
    awaitTask(state.nextJobPage());
    awaitTask(state.deleteJob(state.jobPage().jobs.first()));
    QCOMPARE(asked, 1);
    // The route would still answer with x and y, so a page holding only y shows that the entry was
    // taken out of the loaded page and not fetched again. The index stays on 1, the second page.
    QCOMPARE(state.jobPageIndex(), 1);
    QCOMPARE(state.jobPage().jobs.size(), 1);
    QCOMPARE(state.jobPage().jobs.first().id, u"y"_s);
    // When the callback answers false, the job was not deleted and must stay visible.
    state.setDeleteJob([](VideoGenerationJob) -> QCoro::Task<bool> { co_return false; });
    awaitTask(state.deleteJob(state.jobPage().jobs.first()));
    QCOMPARE(state.jobPage().jobs.size(), 1);
}

void TestVideoHistoryState::historyErrorTexts()
{
    VideoStateFixture fixture;
    VideoHistorySheetState state(
        *fixture.videos, Placement::modal, jobs({}), library(Json::array()));
    // Only an API exception carries a message meant for the user. Any other exception, such as a
    // runtime_error with "x", gives the general failure text in the current language, and its own
    // message does not show.
    QCOMPARE(state.historyError(std::make_exception_ptr(ApiRequestException(u"Nope"_s))),
             u"Nope"_s);
    QCOMPARE(state.historyError(std::make_exception_ptr(std::runtime_error("x"))),
             u"Video generation failed. Please try again."_s);
    state.setStrings(AppStrings::chinese());
    QCOMPARE(state.historyError(std::make_exception_ptr(std::runtime_error("x"))),
             VideoTexts::chinese().videoGenerationFailedMessage());
}

int main(int argc, char *argv[])
{
    // Before Qt reads any local time.
    qputenv("TZ", "Europe/Berlin");
    // Setting the variable alone may not reach a C library that has already read the zone. tzset
    // makes it read TZ again.
    tzset();
    QApplication app(argc, argv);
    TestVideoHistoryState test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_video_history_state.moc"
