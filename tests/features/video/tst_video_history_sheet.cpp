/*
 * Runs the video history against a fake service in its two placements: the modal sheet opened from
 * the page's button, and the pane embedded in the page. Tests that need a page build their own
 * HistoryHarness, which routes canned job and library answers and reloads the lists, so the tests
 * share no state. They then act through clicks, accessible presses or state setters and check
 * models, widgets and recorded requests. Routing a path again mid-test changes what the next
 * request gets, so the order of route and action matters. Results that arrive through the event
 * loop are polled with QTRY macros.
 */
#include "video_page_harness.h"

#include "features/reporting/content_report_button.h"
#include "features/video/page/video_history_artifact_model.h"
#include "features/video/page/video_history_job_model.h"
#include "features/video/page/video_history_list_view.h"
#include "features/video/page/video_history_sheet.h"
#include "features/video/page/video_image_artifact_page.h"
#include "features/video/page/video_message_card.h"
#include "support/button_drive.h"

#include "core/reporting/content_report_service.h"
#include "platform/controls/collapsible_history_header.h"
#include "platform/controls/history_pagination_bar.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/external_link.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

using Layout = VideoHistoryDelegate::Layout;

// The id is repeated in the prompt, so a row can be recognised by its title: "j1" shows as "Prompt
// j1", which the accessibility test reads back.
Json job(const QString &id, const char *status = "succeeded")
{
    return {{"id", id.toStdString()},
            {"status", status},
            {"model", "motion"},
            {"prompt", (u"Prompt "_s + id).toStdString()}};
}

// A null cursor makes a last page: hasMore is false and nextCursor is absent. With "2" the page
// says hasMore true and carries "2" as nextCursor.
Json jobsPage(const QStringList &ids, const char *cursor)
{
    // Starts as an array and not as a default null value, so an empty id list would still send [].
    Json jobs = Json::array();
    for (const QString &id : ids)
        jobs.push_back(job(id));
    Json page{{"jobs", jobs}, {"hasMore", cursor != nullptr}};
    if (cursor)
        page["nextCursor"] = cursor;
    return page;
}

// The view link and the download link differ by the "/d/" part, so a test can tell which of them
// was opened. The key also serves as the name, which is why a card's accessible name reads like
// "v/c.mp4".
Json item(const QString &key, const char *type, const char *source)
{
    return {{"storage_key", key.toStdString()},
            {"name", key.toStdString()},
            {"mime_type", type},
            {"url", (u"https://cdn.test/"_s + key).toStdString()},
            {"download_url", (u"https://cdn.test/d/"_s + key).toStdString()},
            {"source_type", source}};
}

// A library page of two generated videos, an uploaded video and an image, with more behind.
Json libraryPage()
{
    // Tests rely on this order and mix. Index 2 is the only uploaded item and index 3 the only
    // image, so "generated" leaves 3 rows, "uploaded" leaves 1, and a list of videos alone has 3.
    return {{"data",
             Json::array({item(u"v/a.mp4"_s, "video/mp4", "generated"),
                          item(u"v/b.mp4"_s, "video/mp4", "generated"),
                          item(u"v/c.mp4"_s, "video/mp4", "uploaded"),
                          item(u"i/d.png"_s, "image/png", "generated")})},
            {"hasMore", true},
            {"nextCursor", "L2"}};
}

// Presses through the accessibility action, without a mouse position. A failed check returns from
// this helper alone; the calling test carries on, though it is marked as failed.
void press(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// A harness whose history and library answer with the pages above.
struct HistoryHarness : VideoPageHarness
{
    // Leaves the page with three jobs and four library items loaded, and a further page announced
    // for both lists. Texts and brightness are fixed here, so another language or theme needs a
    // new harness.
    explicit HistoryHarness(const AppStrings &texts = AppStrings::english(),
                            VantleBrightness brightness = VantleBrightness::Light)
        : VideoPageHarness(u"owner"_s, texts, brightness)
    {
        FakeService &service = session.service;
        service.route("GET",
                      "/api/media/video-generations",
                      FakeResponse::json(jobsPage({u"j1"_s, u"j2"_s, u"j3"_s}, "2")));
        service.route("GET", "/api/media/artifacts", FakeResponse::json(libraryPage()));
        waitLoaded();
        // The first load may have gone out before these routes: load the lists again.
        awaitTask(page->state().refreshHistory());
        // Gives the event loop one turn, so that work queued by the reload runs before the test
        // looks at the widgets.
        QTest::qWait(0);
    }

    // Counts the list requests since the harness began, its own loads included. Tests therefore
    // take a number first and compare against it later.
    qsizetype historyLoads() const
    {
        return session.service.requests(u"GET", u"/api/media/video-generations").size();
    }

    // Clicks the history button and waits until the sheet is ready for use. QVERIFY cannot be used
    // here because it returns without a value, so a timeout only warns and the last pointer seen
    // is returned. That is null if no sheet appeared, hence the check in the callers.
    VideoHistorySheet *openModal()
    {
        // Taken before the click, so that the load started by opening can be told from earlier
        // ones.
        const qsizetype before = historyLoads();
        QTest::mouseClick(page->historyButton(), Qt::LeftButton);
        VideoHistorySheet *sheet = nullptr;
        // Open, and its refresh after the first frame done.
        if (!QTest::qWaitFor([this, &sheet, before] {
                // Read again on each poll, since the sheet may not exist yet when the click
                // returns. The request count has to rise as well: before the refresh starts,
                // refreshing() is false too, and the wait would end too early.
                sheet = page->historySheet();
                return sheet && sheet->isVisible() && historyLoads() > before &&
                       !sheet->state().refreshing();
            }))
            qWarning("the history did not open");
        return sheet;
    }

    VideoHistorySheet *pane() const { return page->historyPane(); }
};

// Counts what the model offers now, after paging, filtering and hiding, which can be fewer than
// the server sent: the modal has 3 library rows from a page of 4.
int rows(const VideoHistorySheet *sheet, bool jobs)
{
    return jobs ? sheet->jobModel()->rowCount() : sheet->artifactModel()->rowCount();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself; it fills the table that the slot of the same name reads with QFETCH, once for each row.
class TestVideoHistorySheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modalHeight_data();
    void modalHeight();
    void modalOpensRefreshedUnderItsKey();
    void embeddedShowsThePageListsAndFollowsThem();
    void pagingThroughTheBars();
    void filtersWorkOnTheLoadedPage();
    void filterChipActsEveryWay_data();
    void filterChipActsEveryWay();
    void failedPageShowsTheServerMessage();
    void layouts_data();
    void layouts();
    void reportFromACardHidesIt();
    void refreshHidesEverythingWhileTheHiddenListReloads();
    void deleteOnPageTwoKeepsThePage();
    void tapsOpenJobsAndArtifacts();
    void downloadOpensTheDownloadLink();
    void runningJobSpins();
    void headerPressesToggle();
    void accessibleItemsPressLikeClicks();
    void rowTexts_data();
    void rowTexts();
    void screenshots();
};

// The expected heights follow nine tenths of the window up to a cap: 500 gives 450 and 700 gives
// 630, while 900 would give 810 and is held at 648.
void TestVideoHistorySheet::modalHeight_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("height");
    QTest::newRow("short window") << 500 << 450;
    QTest::newRow("under the cap") << 700 << 630;
    QTest::newRow("at the cap") << 900 << 648;
}

// The height rule is a static function, so it can be checked without building a page.
void TestVideoHistorySheet::modalHeight()
{
    QFETCH(int, window);
    QFETCH(int, height);
    QCOMPARE(VideoHistorySheet::modalHeightFor(window), height);
}

void TestVideoHistorySheet::modalOpensRefreshedUnderItsKey()
{
    HistoryHarness h;
    QCOMPARE(h.page->historyButton()->objectName(), u"video-creation-history-button"_s);
    QCOMPARE(h.page->historyButton()->toolTip(), u"Recent videos"_s);
    // Read before opening, so the later comparison can demand exactly one more load; openModal
    // itself accepts one or more.
    const qsizetype before = h.historyLoads();
    VideoHistorySheet *sheet = h.openModal();
    QVERIFY(sheet);
    QCOMPARE(sheet->objectName(), u"video-creation-history"_s);
    QCOMPARE(sheet->placement(), VideoHistorySheet::Placement::modal);
    QCOMPARE(sheet->height(), VideoHistorySheet::modalHeightFor(h.window.window()->height()));
    // Refreshed once it was shown: the first pages again, without a cursor.
    QTRY_COMPARE(h.historyLoads(), before + 1);
    // The newest request must have no cursor, which shows that opening asks for the first page
    // again and does not continue from the page's stored cursor.
    QVERIFY(h.session.service.requests(u"GET", u"/api/media/video-generations")
                .last()
                .queryValue(u"cursor")
                .isEmpty());
    QCOMPARE(rows(sheet, true), 3);
    // Videos only here: the image is left out.
    QCOMPARE(rows(sheet, false), 3);
    QCOMPARE(sheet->state().artifactViewMode(), u"list"_s);
    QTest::mouseClick(sheet->findChild<QToolButton *>(u"video-creation-history-close"_s),
                      Qt::LeftButton);
    // Closing finishes through the event loop, so the page may still hold the sheet right after
    // the click. It must end up with none.
    QTRY_VERIFY(!h.page->historySheet());
}

// The pane has no first load of its own: it shows what the page has loaded, and starts again at
// the first page when the page replaces its lists.
void TestVideoHistorySheet::embeddedShowsThePageListsAndFollowsThem()
{
    HistoryHarness h;
    VideoHistorySheet *pane = h.pane();
    QVERIFY(pane);
    QCOMPARE(pane->placement(), VideoHistorySheet::Placement::embedded);
    QVERIFY(pane->isVisible());
    // The leading block sits inside the pane's one list.
    QVERIFY(
        pane->scrollArea()->widget()->isAncestorOf(h.find<QWidget>(u"desktop-video-current"_s)));
    // No load of its own.
    const qsizetype loads = h.historyLoads();
    // Leaves 50 ms for a late request to show up. Comparing at once would pass even if the pane
    // had a load queued.
    QTest::qWait(50);
    QCOMPARE(h.historyLoads(), loads);
    QCOMPARE(rows(pane, true), 3);
    // Images too, in the cards layout.
    QCOMPARE(rows(pane, false), 4);
    QCOMPARE(pane->state().artifactViewMode(), u"comfortable"_s);

    // Moves the pane off the first page, so that the return to index 0 further down proves
    // something.
    QTest::mouseClick(pane->jobPager()->forwardButton(), Qt::LeftButton);
    QTRY_COMPARE(pane->state().jobPageIndex(), 1);
    // The page replaces its lists: back to page 1, other flags kept.
    pane->state().setSourceFilter(u"generated"_s);
    // Routed only after the page turn, so it is the reload that gets this answer. It holds one job
    // and no cursor, so afterwards there is nothing to page through.
    h.session.service.route(
        "GET", "/api/media/video-generations", FakeResponse::json(jobsPage({u"j9"_s}, nullptr)));
    awaitTask(h.page->state().refreshHistory());
    QTRY_COMPARE(pane->state().jobPageIndex(), 0);
    QCOMPARE(rows(pane, true), 1);
    QCOMPARE(pane->jobModel()->job(0).id, u"j9"_s);
    QCOMPARE(pane->state().sourceFilter(), u"generated"_s);
    // With a single page the bar is hidden. The paging test shows the other side: on a later page
    // it stays, even when that page is empty.
    QVERIFY(!pane->jobPager()->isVisible());
}

// Goes forward and back in the job list, then forward in the library, and checks the buttons, the
// requests and the empty state of a later page.
void TestVideoHistorySheet::pagingThroughTheBars()
{
    HistoryHarness h;
    VideoHistorySheet *sheet = h.openModal();
    QVERIFY(sheet);
    HistoryPaginationBar *jobs = sheet->jobPager();
    HistoryPaginationBar *library = sheet->artifactPager();
    QCOMPARE(jobs->forwardButton()->objectName(), u"video-creation-history-next"_s);
    QCOMPARE(jobs->backButton()->objectName(), u"video-creation-history-previous"_s);
    QCOMPARE(library->forwardButton()->objectName(), u"video-creation-artifact-history-next"_s);
    QCOMPARE(library->backButton()->objectName(), u"video-creation-artifact-history-previous"_s);
    QVERIFY(jobs->isVisible());
    QVERIFY(!jobs->backButton()->isEnabled());

    // The server answers the next page with the cursor it was given: the last page.
    press(jobs->forwardButton());
    QTRY_COMPARE(sheet->state().jobPageIndex(), 1);
    // The back and forward buttons are judged only once the load has ended, so the checks below
    // see their settled state.
    QTRY_VERIFY(!sheet->state().loadingJobs());
    QCOMPARE(h.session.service.requests(u"GET", u"/api/media/video-generations")
                 .last()
                 .queryValue(u"cursor"),
             u"2"_s);
    QCOMPARE(jobs->pageText(), u"Page 2"_s);
    // The route still answers hasMore true with nextCursor "2", the very cursor that was sent. A
    // cursor that does not advance counts as the end, otherwise forward would fetch the same page
    // again and again.
    QVERIFY(!jobs->forwardButton()->isEnabled());
    QVERIFY(jobs->backButton()->isEnabled());
    // Going back must not send a request: the count taken here has to be the same once the index
    // is 0 again.
    const qsizetype loads = h.historyLoads();
    press(jobs->backButton());
    QTRY_COMPARE(sheet->state().jobPageIndex(), 0);
    QCOMPARE(h.historyLoads(), loads);

    // Replaces the library answer before the forward click, so that the second page comes back
    // empty and final while the first one stays as loaded.
    h.session.service.route("GET",
                            "/api/media/artifacts",
                            FakeResponse::json({{"data", Json::array()}, {"hasMore", false}}));
    QTest::mouseClick(library->forwardButton(), Qt::LeftButton);
    QTRY_COMPARE(sheet->state().artifactPageIndex(), 1);
    // An empty later page still shows the bar, and its empty text.
    QTRY_VERIFY(!sheet->state().loadingArtifacts());
    QVERIFY(library->isVisible());
    QVERIFY(library->backButton()->isEnabled());
    QCOMPARE(rows(sheet, false), 0);
    QVERIFY(sheet->findChild<QLabel *>(u"video-creation-artifact-history-empty"_s)->isVisible());
}

// Makes one row for each way ButtonDrive can operate a button, so a way added there is tested here
// without a change.
void TestVideoHistorySheet::filterChipActsEveryWay_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

// However the chip is operated, the result must match: the filter is set and one row, the uploaded
// video, remains.
void TestVideoHistorySheet::filterChipActsEveryWay()
{
    QFETCH(QString, way);
    HistoryHarness h;
    VideoHistorySheet *pane = h.pane();
    auto *chip = pane->findChild<QAbstractButton *>(u"video-creation-artifact-source-uploaded"_s);
    QVERIFY(chip);
    QVERIFY(ButtonDrive::drive(chip, way));
    QCOMPARE(pane->state().sourceFilter(), u"uploaded"_s);
    QCOMPARE(rows(pane, false), 1);
}

// The source filter sorts out rows of the page already loaded. It sends no request and does not
// move the paging.
void TestVideoHistorySheet::filtersWorkOnTheLoadedPage()
{
    HistoryHarness h;
    VideoHistorySheet *pane = h.pane();
    // Counts requests of every kind, not just list loads, so any traffic caused by a filter click
    // would show.
    const qsizetype requests = h.session.service.requestCount();
    QTest::mouseClick(pane->findChild<QWidget *>(u"video-creation-artifact-source-uploaded"_s),
                      Qt::LeftButton);
    QCOMPARE(pane->state().sourceFilter(), u"uploaded"_s);
    QCOMPARE(rows(pane, false), 1);
    // Indexes follow the filtered rows: this video is third in the loaded page but row 0 once the
    // filter hides the others.
    QCOMPARE(pane->artifactModel()->artifact(0).storageKey, u"v/c.mp4"_s);
    QTest::mouseClick(pane->findChild<QWidget *>(u"video-creation-artifact-source-generated"_s),
                      Qt::LeftButton);
    // Source and type are separate matters: the two generated videos and the generated image all
    // match, which gives 3.
    QCOMPARE(rows(pane, false), 3);
    QTest::mouseClick(pane->findChild<QWidget *>(u"video-creation-artifact-source-all"_s),
                      Qt::LeftButton);
    QCOMPARE(rows(pane, false), 4);
    // Nothing loaded, paging unchanged.
    QCOMPARE(h.session.service.requestCount(), requests);
    QVERIFY(pane->artifactPager()->isVisible());
}

// A failed page turn shows the server's own message and leaves the current page in place.
void TestVideoHistorySheet::failedPageShowsTheServerMessage()
{
    HistoryHarness h;
    VideoHistorySheet *pane = h.pane();
    auto *card = pane->findChild<VideoMessageCard *>(u"video-creation-history-error"_s);
    // The card exists from the start and is merely hidden, so the pointer taken here can be polled
    // after the failure.
    QVERIFY(card && !card->isVisible());
    h.session.service.route("GET",
                            "/api/media/video-generations",
                            FakeResponse::error(503, u"busy"_s, u"The history is resting"_s));
    QTest::mouseClick(pane->jobPager()->forwardButton(), Qt::LeftButton);
    QTRY_VERIFY(card->isVisible());
    QCOMPARE(card->text(), u"The history is resting"_s);
    // The lists stay as they were.
    QCOMPARE(pane->state().jobPageIndex(), 0);
    QCOMPARE(rows(pane, true), 3);
    // Forward stays enabled after the failure, so the same page can be asked for again.
    QVERIFY(pane->jobPager()->forwardButton()->isEnabled());
}

// In tileHeight, a positive value is the expected height itself, -1 means that the test works it
// out from the list's width, and 0 goes with the list mode, which has no tiles.
void TestVideoHistorySheet::layouts_data()
{
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("tileHeight");
    // The pane is 1280 - 430 - 8 = 842 wide, its list 842 - 32.
    QTest::newRow("embedded list") << true << u"list"_s << false << 0;
    QTest::newRow("embedded cards") << true << u"comfortable"_s << true << 212;
    QTest::newRow("embedded compact") << true << u"compact"_s << true << 148;
    QTest::newRow("modal list") << false << u"list"_s << false << 0;
    QTest::newRow("modal cards") << false << u"comfortable"_s << true << -1;
    QTest::newRow("modal compact") << false << u"compact"_s << true << -1;
}

// Switches the view by its button, then recomputes the geometry from the viewport width and
// compares it with what the list and its delegate report.
void TestVideoHistorySheet::layouts()
{
    QFETCH(bool, embedded);
    QFETCH(QString, mode);
    QFETCH(bool, grid);
    QFETCH(int, tileHeight);
    HistoryHarness h;
    VideoHistorySheet *sheet = embedded ? h.pane() : h.openModal();
    QVERIFY(sheet);
    QTest::mouseClick(sheet->findChild<QWidget *>(u"video-creation-artifact-view-"_s + mode),
                      Qt::LeftButton);
    QCOMPARE(sheet->state().artifactViewMode(), mode);
    VideoHistoryListView *list = sheet->artifactList();
    QCOMPARE(list->viewMode() == QListView::IconMode, grid);
    const int width = list->viewport()->width();
    const int count = rows(sheet, false);
    // Plain rows have a fixed height, so the list is as high as its row count times that height:
    // four rows in the pane, three in the modal, where the image is left out.
    if (!grid) {
        QCOMPARE(list->height(), count * VideoHistoryDelegate::kRowHeight);
        return;
    }
    const Layout layout = mode == u"compact" ? Layout::compact : Layout::comfortable;
    const int columns = VideoHistoryListView::columnsFor(layout, width);
    QCOMPARE(list->historyDelegate()->columns(), columns);
    // Takes the gaps between the columns off first and shares the rest. The whole-number division
    // can leave up to columns - 1 pixels over.
    const int tileWidth = (width - (columns - 1) * VideoHistoryDelegate::kGap) / columns;
    // Without a given height, the tile's width is divided by the layout's aspect ratio and
    // rounded: 132 wide gives 100 in the comfortable layout, 105 wide gives 100 in the compact
    // one.
    const int expected =
        tileHeight > 0 ? tileHeight
                       : int(std::lround(tileWidth / (layout == Layout::compact ? 1.05 : 1.32)));
    QCOMPARE(list->historyDelegate()->tileHeight(), expected);
    // Rounds up, so a partly filled row counts as a whole one: 4 tiles in 3 columns give (4 + 2) /
    // 3 = 2.
    const int lines = (count + columns - 1) / columns;
    // The grid does not scroll: it is as high as its rows.
    QCOMPARE(list->height(),
             lines * (expected + VideoHistoryDelegate::kGap) - VideoHistoryDelegate::kGap);
    // The tiles of a row touch both edges.
    QCOMPARE(list->tileAt(0).left(), 0);
    // Needs a full first row. QRect::right() is one less than left plus width, hence the + 1. The
    // tolerance covers the pixels lost in the division: 400 wide with 3 columns and a gap of 10
    // gives tiles of 126, which reach 398, and 2 is less than 3.
    if (count >= columns && columns > 1)
        QVERIFY(qAbs(list->tileAt(columns - 1).right() + 1 - width) < columns);
}

// Reports the first card through the dialog and expects it to leave the pane at once, with the
// following cards moving up.
void TestVideoHistorySheet::reportFromACardHidesIt()
{
    HistoryHarness h;
    FakeService &service = h.session.service;
    service.route("POST", "/api/content-reports", FakeResponse::json({{"reported", true}}));
    // The controller's callback holds this object by reference, so it must be declared before the
    // controller and thus outlive it.
    ContentReportService reports(*h.session.client);
    ReportedContentController controller(*h.session.controller,
                                         service.baseUrl(),
                                         *h.session.preferences,
                                         [&reports] { return reports.loadHiddenKeys(); });
    auto *scope = h.window.findChild<ContentReportScope *>();
    // The scope lives in the harness window and outlives these two local objects, so both pointers
    // have to be taken back at the end of the test.
    scope->setService(&reports);
    scope->setController(&controller);
    awaitTask(controller.refresh());
    QTRY_VERIFY(controller.isLoaded());
    VideoHistorySheet *pane = h.pane();
    // Until the hidden list is loaded, reportable items count as hidden. Seeing all four rows
    // shows that the list has arrived and hides nothing yet.
    QTRY_COMPARE(rows(pane, false), 4);
    VideoHistoryListView *list = pane->artifactList();
    // A card's buttons are described by an action and a rectangle in viewport coordinates, so the
    // click goes to the viewport at the centre of the rectangle.
    const QList<VideoHistoryDelegate::Button> buttons = list->buttonsAt(0);
    QVERIFY(!buttons.isEmpty());
    QCOMPARE(buttons.first().action, u"report"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttons.first().rect.center());
    QRadioButton *reason = nullptr;
    // The dialog is built some time after the click, so the radio button is looked up again until
    // it is found.
    QTRY_VERIFY((reason = h.window.findChild<QRadioButton *>(
                     u"content-report-reason-misinformation_or_scam"_s)));
    QTest::mouseClick(reason, Qt::LeftButton);
    QTest::mouseClick(h.window.findChild<QPushButton *>(u"content-report-submit"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!service.requests(u"POST", u"/api/content-reports").isEmpty());
    QTRY_COMPARE(rows(pane, false), 3);
    // Row 0 was "v/a.mp4". Now that it is hidden, the second generated video takes its place and
    // the uploaded one becomes row 1.
    QCOMPARE(pane->artifactModel()->artifact(0).storageKey, u"v/b.mp4"_s);
    // The uploaded video has no report button.
    QCOMPARE(pane->artifactModel()->artifact(1).storageKey, u"v/c.mp4"_s);
    QCOMPARE(list->buttonsAt(1).first().action, u"download"_s);
    // Done while both objects are still alive. They are destroyed before the harness, which would
    // leave the scope with dangling pointers.
    scope->setController(nullptr);
    scope->setService(nullptr);
}

// While the list of hidden keys is being fetched again, the pane shows no rows at all, so a
// reported item cannot flash up in between.
void TestVideoHistorySheet::refreshHidesEverythingWhileTheHiddenListReloads()
{
    HistoryHarness h;
    FakeService &service = h.session.service;
    ContentReportService reports(*h.session.client);
    ReportedContentController controller(*h.session.controller,
                                         service.baseUrl(),
                                         *h.session.preferences,
                                         [&reports] { return reports.loadHiddenKeys(); });
    auto *scope = h.window.findChild<ContentReportScope *>();
    scope->setController(&controller);
    awaitTask(controller.refresh());
    QTRY_VERIFY(controller.isLoaded());
    VideoHistorySheet *pane = h.pane();
    QTRY_COMPARE(rows(pane, false), 4);
    // The 400 ms delay keeps the in-between state long enough to be observed. It is routed after
    // the first load, so only the reload started by the button is slow.
    FakeResponse slow = FakeResponse::json({{"keys", Json::array()}});
    slow.delayMs = 400;
    service.route("GET", "/api/content-reports", slow);
    QTest::mouseClick(pane->refreshButton(), Qt::LeftButton);
    // The hidden list reloads first: meanwhile everything reportable counts as hidden.
    QTRY_VERIFY(pane->state().refreshing());
    // All four cards go, the uploaded video without a report button included, and the jobs go with
    // them.
    QTRY_COMPARE(rows(pane, false), 0);
    QCOMPARE(rows(pane, true), 0);
    QVERIFY(pane->findChild<QLabel *>(u"video-creation-history-empty"_s)->isVisible());
    // The button is off during the refresh, so a second one cannot be started from it.
    QVERIFY(!pane->refreshButton()->isEnabled());
    QTRY_VERIFY(!pane->state().refreshing());
    QTRY_COMPARE(rows(pane, false), 4);
    QCOMPARE(rows(pane, true), 3);
    scope->setController(nullptr);
}

// Deleting a record from the second page must remove just that row and not send the user back to
// the first page.
void TestVideoHistorySheet::deleteOnPageTwoKeepsThePage()
{
    HistoryHarness h;
    FakeService &service = h.session.service;
    // Answers the confirmation with yes right away, so the deletion does not wait for a dialog.
    h.page->state().setConfirmDeletion([]() -> QCoro::Task<bool> { co_return true; });
    VideoHistorySheet *sheet = h.openModal();
    QVERIFY(sheet);
    // Routed after the modal has loaded its first page, so only the page turn gets j4 and j5.
    service.route("GET",
                  "/api/media/video-generations",
                  FakeResponse::json(jobsPage({u"j4"_s, u"j5"_s}, "2")));
    QTest::mouseClick(sheet->jobPager()->forwardButton(), Qt::LeftButton);
    QTRY_COMPARE(sheet->state().jobPageIndex(), 1);
    QTRY_COMPARE(rows(sheet, true), 2);
    service.route("DELETE", "/api/media/video-generations/j4", FakeResponse::json({}));
    VideoHistoryListView *list = sheet->jobList();
    const QList<VideoHistoryDelegate::Button> buttons = list->buttonsAt(0);
    // The menu is the last button of a job row and the report button, where there is one, comes
    // first, so the tests pick them by position.
    QCOMPARE(buttons.last().action, u"menu"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttons.last().rect.center());
    QPushButton *remove = nullptr;
    QTRY_VERIFY((remove = h.window.findChild<QPushButton *>(u"storage-menu-delete"_s)));
    QCOMPARE(remove->accessibleName(), u"Delete record"_s);
    QTest::mouseClick(remove, Qt::LeftButton);
    QTRY_VERIFY(!service.requests(u"DELETE", u"/api/media/video-generations/j4").isEmpty());
    // The list route would still answer with both j4 and j5, so the drop to one row comes from the
    // deletion and not from a fresh page.
    QTRY_COMPARE(rows(sheet, true), 1);
    QCOMPARE(sheet->jobModel()->job(0).id, u"j5"_s);
    QCOMPARE(sheet->state().jobPageIndex(), 1);
}

// A tap on a job opens it in the workspace behind the modal, while a tap on an image pushes a page
// of its own.
void TestVideoHistorySheet::tapsOpenJobsAndArtifacts()
{
    HistoryHarness h;
    FakeService &service = h.session.service;
    // The message of this failed job appears in the page's error state, which makes it the sign
    // that j2 and no other job was opened.
    service.route("GET",
                  "/api/media/video-generations/j2",
                  FakeResponse::json({{"status", "failed"}, {"error", "Provider refused"}}));
    VideoHistorySheet *sheet = h.openModal();
    QVERIFY(sheet);
    VideoHistoryListView *jobs = sheet->jobList();
    QTest::mouseClick(
        jobs->viewport(), Qt::LeftButton, {}, jobs->tileAt(1).topLeft() + QPoint(40, 20));
    // The modal closes first, then the job opens in the workspace.
    QTRY_VERIFY(!h.page->historySheet());
    QTRY_COMPARE(h.page->state().error().value_or(QString()), u"Provider refused"_s);

    VideoHistorySheet *pane = h.pane();
    VideoHistoryListView *library = pane->artifactList();
    const int image = 3;
    QCOMPARE(pane->artifactModel()->artifact(image).storageKey, u"i/d.png"_s);
    // Taken before the tap, so that exactly one new page on the navigator can be demanded.
    const int depth = h.navigator->depth();
    QTest::mouseClick(library->viewport(), Qt::LeftButton, {}, library->tileAt(image).center());
    // The image opens on its page.
    QTRY_COMPARE(h.navigator->depth(), depth + 1);
    auto *page = qobject_cast<VideoImageArtifactPage *>(h.navigator->currentRoute()->widget);
    QVERIFY(page);
    h.navigator->pop();
}

// The download button hands the item's download link to the external opener and leaves the
// navigation alone.
void TestVideoHistorySheet::downloadOpensTheDownloadLink()
{
    HistoryHarness h;
    QList<QUrl> opened;
    // Records the links and reports success, so no browser is started. The opener is set for the
    // whole process and refers to a local list, so it has to be reset before the test ends.
    setExternalLinkOpenerForTesting([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    VideoHistorySheet *pane = h.pane();
    VideoHistoryListView *cards = pane->artifactList();
    const QList<VideoHistoryDelegate::Button> buttons = cards->buttonsAt(0);
    QCOMPARE(buttons.last().action, u"download"_s);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, buttons.last().rect.center());
    // The "/d/" in the link shows that download_url was used and not url.
    QCOMPARE(opened, QList<QUrl>{QUrl(u"https://cdn.test/d/v/a.mp4"_s)});
    // The compact cards have no download button; a download leaves the pane where it is.
    pane->state().setArtifactViewMode(u"compact"_s);
    for (const VideoHistoryDelegate::Button &button : cards->buttonsAt(0))
        QVERIFY(button.action != u"download");
    // A depth of 1 means that only the video page is there: the download pushed nothing.
    QCOMPARE(h.navigator->depth(), 1);
    setExternalLinkOpenerForTesting({});
}

void TestVideoHistorySheet::runningJobSpins()
{
    HistoryHarness h;
    VideoHistorySheet *pane = h.pane();
    // The listed jobs have all succeeded, so nothing spins at first and the later change must come
    // from opening the job.
    QVERIFY(!pane->jobList()->isSpinning());
    // The list calls j1 succeeded, but its own route says running. The row therefore has to follow
    // the opened job's newer status.
    h.session.service.route(
        "GET", "/api/media/video-generations/j1", FakeResponse::json({{"status", "running"}}));
    awaitTask(h.page->state().openJob(pane->jobModel()->job(0), {}, {}));
    QCOMPARE(h.page->state().currentJobId().value_or(QString()), u"j1"_s);
    QTRY_VERIFY(pane->jobModel()->index(0).data(VideoHistoryJobModel::ActiveRole).toBool());
    QVERIFY(pane->jobList()->isSpinning());
    // The neighbouring row stays inactive, so the spinner is tied to the one running job and not
    // to the whole list.
    QVERIFY(!pane->jobModel()->index(1).data(VideoHistoryJobModel::ActiveRole).toBool());
}

// Each header folds its own section, and its tooltip names the action that the next press will do.
void TestVideoHistorySheet::headerPressesToggle()
{
    HistoryHarness h;
    VideoHistorySheet *sheet = h.openModal();
    QVERIFY(sheet);
    QToolButton *jobsToggle = sheet->jobHeader()->toggleButton();
    QCOMPARE(jobsToggle->objectName(), u"video-creation-history-toggle"_s);
    QCOMPARE(jobsToggle->toolTip(), u"Collapse history"_s);
    press(jobsToggle);
    QTRY_VERIFY(!sheet->state().jobsExpanded());
    QVERIFY(!sheet->jobList()->isVisible());
    QCOMPARE(jobsToggle->toolTip(), u"Expand history"_s);
    QToolButton *libraryToggle = sheet->artifactHeader()->toggleButton();
    QCOMPARE(libraryToggle->objectName(), u"video-creation-artifact-history-toggle"_s);
    // Folding the library hides its page bar too, and unfolding brings it back.
    press(libraryToggle);
    QTRY_VERIFY(!sheet->state().artifactsExpanded());
    QVERIFY(!sheet->artifactPager()->isVisible());
    press(libraryToggle);
    QTRY_VERIFY(sheet->artifactPager()->isVisible());
    // The embedded pane's refresh button reloads both lists.
    VideoHistorySheet *pane = h.pane();
    // The pane has no library header of its own, so this accessor returns null there and must be
    // checked before use.
    QVERIFY(!pane->artifactHeader());
    const qsizetype loads = h.historyLoads();
    press(pane->refreshButton());
    QTRY_COMPARE(h.historyLoads(), loads + 1);
    QTRY_VERIFY(!pane->state().refreshing());
}

// Rows and their buttons are exposed as accessible children, and pressing them must have the same
// effect as a click.
void TestVideoHistorySheet::accessibleItemsPressLikeClicks()
{
    HistoryHarness h;
    h.session.service.route(
        "GET",
        "/api/media/video-generations/j2",
        FakeResponse::json({{"status", "failed"}, {"error", "Provider refused"}}));
    VideoHistorySheet *sheet = h.openModal();
    QVERIFY(sheet);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(sheet->jobList());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), 3);
    QAccessibleInterface *first = list->child(0);
    QCOMPARE(first->role(), QAccessible::ListItem);
    QCOMPARE(first->text(QAccessible::Name), u"Prompt j1"_s);
    // The row's buttons are its children in visual order, report first and menu last, as the click
    // tests find them.
    QCOMPARE(first->childCount(), 2);
    QCOMPARE(first->child(0)->text(QAccessible::Name), u"Report AI content"_s);
    QCOMPARE(first->child(1)->text(QAccessible::Name), u"More actions"_s);
    // The menu button opens the row's menu, as a click does.
    first->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QPushButton *preview = nullptr;
    QTRY_VERIFY((preview = h.window.findChild<QPushButton *>(u"storage-menu-preview"_s)));
    QCOMPARE(preview->accessibleName(), u"Preview"_s);
    // Closes the menu and waits until it is gone, so that the next press acts on the row with
    // nothing above it.
    h.navigator->pop();
    QTRY_VERIFY(!h.window.findChild<QPushButton *>(u"storage-menu-preview"_s));
    // The row itself opens the job.
    list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!h.page->historySheet());
    QTRY_COMPARE(h.page->state().error().value_or(QString()), u"Provider refused"_s);

    // The library's cards carry their own buttons.
    QAccessibleInterface *cards = QAccessible::queryAccessibleInterface(h.pane()->artifactList());
    QCOMPARE(cards->childCount(), 4);
    QCOMPARE(cards->child(2)->text(QAccessible::Name), u"v/c.mp4"_s);
    // An uploaded video cannot be reported, so Download is its only child.
    QCOMPARE(cards->child(2)->childCount(), 1);
    QCOMPARE(cards->child(2)->child(0)->text(QAccessible::Name), u"Download"_s);
}

// The subtitle joins the parts that exist. A missing duration or date drops out together with its
// separator, and the date is shown to the minute: 09:07:00 becomes 09:07. An empty prompt puts the
// model in the title, and the subtitle still begins with it.
void TestVideoHistorySheet::rowTexts_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("prompt, duration and date")
        << uR"({"id": "a", "prompt": "Lamp", "model": "motion", "durationSeconds": 5,
               "createdAt": "2024-03-05T09:07:00"})"_s
        << u"Lamp"_s << u"motion · 5 sec · 2024-03-05 09:07"_s;
    QTest::newRow("empty prompt: the model as title")
        << uR"({"id": "a", "prompt": "", "model": "motion", "durationSeconds": 10})"_s
        << u"motion"_s << u"motion · 10 sec"_s;
    QTest::newRow("no duration and no date: the model alone")
        << uR"({"id": "a", "prompt": "Lamp", "model": "motion"})"_s << u"Lamp"_s << u"motion"_s;
}

// Both texts come from static functions that take a parsed job, so no page, list or painting is
// involved.
void TestVideoHistorySheet::rowTexts()
{
    QFETCH(QString, json);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const VideoGenerationJob job = VideoGenerationJob::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(VideoHistoryJobModel::titleOf(job), title);
    QCOMPARE(VideoHistoryDelegate::jobSubtitle(job, AppStrings::english()), subtitle);
}

// Shoots both placements in both languages and both brightness levels: 4 harnesses with 8 pictures
// each, 32 in all. The text and brightness go into each file name, as in "zh-dark", so no picture
// replaces another.
void TestVideoHistorySheet::screenshots()
{
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            HistoryHarness h(chinese ? AppStrings::chinese() : AppStrings::english(), brightness);
            const QString suffix =
                u"%1-%2"_s.arg(chinese ? u"zh"_s : u"en"_s,
                               brightness == VantleBrightness::Dark ? u"dark"_s : u"light"_s);
            for (const QString &mode : {u"comfortable"_s, u"compact"_s, u"list"_s}) {
                h.pane()->state().setArtifactViewMode(mode);
                h.shoot(u"history-pane-%1-%2"_s.arg(mode, suffix));
            }
            // Scrolls to the end to bring the jobs into view. The list mode set last above is
            // still on, which keeps the library short here; in the modal the last mode is compact.
            QScrollBar *bar = h.pane()->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            h.shoot(u"history-pane-jobs-"_s + suffix);
            VideoHistorySheet *sheet = h.openModal();
            QVERIFY(sheet);
            for (const QString &mode : {u"list"_s, u"comfortable"_s, u"compact"_s}) {
                sheet->state().setArtifactViewMode(mode);
                h.shoot(u"history-modal-%1-%2"_s.arg(mode, suffix));
            }
            QScrollBar *sheetBar = sheet->scrollArea()->verticalScrollBar();
            sheetBar->setValue(sheetBar->maximum());
            h.shoot(u"history-modal-jobs-"_s + suffix);
            // Closes the modal while its harness still exists, before the next combination builds
            // a new one.
            h.navigator->pop();
        }
    }
}

// Supplies main() with the application object that widgets need. The moc include below it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestVideoHistorySheet)
#include "tst_video_history_sheet.moc"
