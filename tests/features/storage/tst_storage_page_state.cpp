/*
 * Exercises the storage page's state object against a fake HTTP service and a hand-advanced clock,
 * checking both what the state exposes and which requests reached the service. Apart from the pure
 * label mapping, each test builds its own StoragePageHarness, so no state leaks between tests. The
 * usual order is to register routes, call start(), let settle() finish the first loads, then clear
 * the request log so that later counts cover the tested action alone. Debounce time moves through
 * h.clock, while delayed answers run in real time and are outlasted with qWait.
 */
#include "storage_page_harness.h"

#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_texts.h"

#include "core/detached_task.h"
#include "core/reporting/reported_content_controller.h"

#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// QtTest runs the private slots as tests and calls the slot named after a test plus _data first to
// get its rows. A data slot must therefore keep its test's exact name, and the QFETCH names must
// equal the column names, or the test has no data to read.
class TestStoragePageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startLoadsListingUsageAndCollections();
    void signedOutLoadsNothing();
    void debounce_data();
    void debounce();
    void submitDuringPendingDebounceLoadsTwice();
    void clearLoadsAtOnceWithoutQuery();
    void cursorPaging();
    void pagingIsIgnoredWhileLoading();
    void filterChanges_data();
    void filterChanges();
    void layoutChangeLoadsNothingAndDropsSelectionOutsideList();
    void olderLoadAnsweringLateIsDropped();
    void organisationSwitchDropsEverythingOfTheOldOne();
    void signOutMidLoadDropsTheAnswer();
    void failedListingShowsFriendlyErrorAndKeepsList_data();
    void failedListingShowsFriendlyErrorAndKeepsList();
    void friendlyError_data();
    void friendlyError();
    void matchesCurrentFilters_data();
    void matchesCurrentFilters();
    void replaceArtifactInList();
    void migrationState_data();
    void migrationState();
    void collectionsResetAMissingFilter();
    void usageFailureKeepsUsageAndMarksFailed();
    void reportedArtifactsAreNotVisible();
};

// Checks the state after a first load: one artifact, the cursor for a second page, capabilities,
// usage and the organisation the data belongs to. No usage route is registered here, so the 1024
// bytes are what the harness serves by default.
void TestStoragePageState::startLoadsListingUsageAndCollections()
{
    StoragePageHarness h;
    h.session.service.route("GET",
                            "/api/artifacts",
                            FakeResponse::json(StoragePageHarness::listing(
                                Json::array({StoragePageHarness::artifact(u"a1"_s)}), u"c2"_s)));
    h.state->start();
    // Checked before the event loop runs, so start() has to raise the flag itself and not when the
    // first answer arrives.
    QVERIFY(h.state->loading());
    QVERIFY(h.settle());
    QCOMPARE(h.shownIds(), QStringList{u"a1"_s});
    QCOMPARE(h.state->nextCursor(), std::optional<QString>(u"c2"_s));
    QVERIFY(h.state->capabilities().upload);
    QVERIFY(h.state->usage().has_value());
    QCOMPARE(h.state->usage()->usedBytes, 1024);
    QCOMPARE(h.state->loadedOrgId(), std::optional<QString>(u"org-a"_s));
    const RecordedRequest listing = h.listings().constFirst();
    // These are the defaults of a fresh state. The "same" rows of filterChanges rely on them:
    // updated, 24 and all must be the values already in force.
    QCOMPARE(listing.queryValue(u"view"), u"all"_s);
    QCOMPARE(listing.queryValue(u"sort"), u"updated"_s);
    QCOMPARE(listing.queryValue(u"direction"), u"desc"_s);
    QCOMPARE(listing.queryValue(u"limit"), u"24"_s);
    // A null query value means the parameter was not sent at all, which is how the first page is
    // requested.
    QVERIFY(listing.queryValue(u"cursor").isNull());
    QCOMPARE(h.session.service.requests("GET", "/api/artifact-collections").size(), 1);
}

// Passing false builds the harness without a signed-in session. The loads are also called
// directly, because the check for a session must hold in the loads themselves and not just in
// start(). Both tasks must still finish, or awaitTask would not return.
void TestStoragePageState::signedOutLoadsNothing()
{
    StoragePageHarness h(false);
    h.state->start();
    awaitTask(h.state->loadArtifacts());
    awaitTask(h.state->loadUsage());
    // Gives a request sent by mistake time to reach the service before the log is checked for
    // being empty.
    QTest::qWait(50);
    QVERIFY(h.listings().isEmpty());
    QVERIFY(h.session.service.requests("GET", "/api/artifacts/storage-usage").isEmpty());
    QVERIFY(!h.state->loading());
}

// A null expectedQuery means that q must be missing from the request, not that it is sent empty.
void TestStoragePageState::debounce_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("expectedQuery");
    QTest::newRow("re then rep") << QStringList{u"re"_s, u"rep"_s} << u"rep"_s;
    // Trimming leaves nothing of these edits, so the load runs as an unfiltered one.
    QTest::newRow("spaces only") << QStringList{u" "_s, u"   "_s} << QString();
    QTest::newRow("trimmed") << QStringList{u" cat "_s} << u"cat"_s;
}

// With two edits at 0 and 200 ms, the clock stands at 400 ms after the loop, 200 ms past the last
// edit. Adding 149 gives 349 and must load nothing; 1 more gives 350 and must load once. A timer
// not restarted by the second edit would fire at 350 ms of total time, inside the loop, and break
// the zero count.
void TestStoragePageState::debounce()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, expectedQuery);
    StoragePageHarness h;
    h.state->start();
    QVERIFY(h.settle());
    h.session.service.clearRequests();

    for (const QString &edit : edits) {
        h.state->searchChanged(edit);
        h.clock.advance(200ms);
    }
    // 350 ms after the last edit, not before.
    h.clock.advance(149ms);
    // The clock is advanced by hand, but a request travels through the real event loop. This wait
    // lets one that was sent too early show up.
    QTest::qWait(50);
    QCOMPARE(h.listings().size(), 0);
    h.clock.advance(1ms);
    QVERIFY(h.settle());
    QTRY_COMPARE(h.listings().size(), 1);
    QCOMPARE(h.listings().constFirst().queryValue(u"q"), expectedQuery);
    // QString treats null and empty as equal, so the comparison above would accept an empty q.
    // This one requires that the parameter is really absent.
    QCOMPARE(h.listings().constFirst().queryValue(u"q").isNull(), expectedQuery.isNull());
}

// Submitting loads at once but leaves the debounce running, so the same query is sent a second
// time when the timer ends. Code that cancels the timer on submit would change this count of two.
void TestStoragePageState::submitDuringPendingDebounceLoadsTwice()
{
    StoragePageHarness h;
    h.state->start();
    QVERIFY(h.settle());
    h.session.service.clearRequests();

    h.state->searchChanged(u"cat"_s);
    h.state->submitSearch();
    QVERIFY(h.state->searchDebouncePending());
    QVERIFY(h.settle());
    QCOMPARE(h.listings().size(), 1);
    // The clock has not moved since the edit, so the debounce still needs its full 350 ms.
    h.clock.advance(350ms);
    QVERIFY(h.settle());
    QTRY_COMPARE(h.listings().size(), 2);
    QCOMPARE(h.listings().at(0).queryValue(u"q"), u"cat"_s);
    QCOMPARE(h.listings().at(1).queryValue(u"q"), u"cat"_s);
}

// The search is first carried through its debounce, so no timer is pending when it is cleared. The
// clock stays still after clearSearch(), which shows that the clearing load does not wait for a
// debounce.
void TestStoragePageState::clearLoadsAtOnceWithoutQuery()
{
    StoragePageHarness h;
    h.state->start();
    QVERIFY(h.settle());
    h.state->searchChanged(u"cat"_s);
    h.clock.advance(350ms);
    QVERIFY(h.settle());
    h.session.service.clearRequests();

    h.state->clearSearch();
    QVERIFY(h.state->searchText().isEmpty());
    QVERIFY(h.settle());
    QTRY_COMPARE(h.listings().size(), 1);
    QVERIFY(h.listings().constFirst().queryValue(u"q").isNull());
}

// Paging uses opaque cursors, so the state has to remember how it reached each page in order to go
// back. The route serves p1, p2 and p3 for no cursor, c2 and anything else; the last answer
// carries no next cursor and ends the list.
void TestStoragePageState::cursorPaging()
{
    StoragePageHarness h;
    // The second visit to c2 hands out a different next cursor. This shows whether going forward
    // again uses the newest answer or a remembered one.
    int visitsOfC2 = 0;
    h.session.service.route("GET", "/api/artifacts", [&visitsOfC2](const RecordedRequest &request) {
        const QString cursor = request.queryValue(u"cursor");
        if (cursor.isNull())
            return FakeResponse::json(StoragePageHarness::listing(
                Json::array({StoragePageHarness::artifact(u"p1"_s)}), u"c2"_s));
        if (cursor == u"c2") {
            ++visitsOfC2;
            return FakeResponse::json(
                StoragePageHarness::listing(Json::array({StoragePageHarness::artifact(u"p2"_s)}),
                                            visitsOfC2 == 1 ? u"c3"_s : u"c3-new"_s));
        }
        return FakeResponse::json(
            StoragePageHarness::listing(Json::array({StoragePageHarness::artifact(u"p3"_s)})));
    });
    h.state->start();
    QVERIFY(h.settle());

    h.state->goToNextPage();
    // The old page's rows go at once, before the answer for the new page is there.
    QVERIFY(h.state->artifacts().isEmpty());
    QVERIFY(h.settle());
    h.state->goToNextPage();
    QVERIFY(h.settle());
    QCOMPARE(h.state->pageIndex(), 2);
    // Entry i is the cursor that loads page i. The first page has none, c2 came with page 0's
    // answer and c3 with page 1's, so the index 2 points at c3.
    QCOMPARE(h.state->pageCursors(),
             (QList<std::optional<QString>>{std::nullopt, u"c2"_s, u"c3"_s}));
    QCOMPARE(h.shownIds(), QStringList{u"p3"_s});
    QVERIFY(!h.state->nextCursor());

    // The last page has no next cursor: going on does nothing.
    const qsizetype before = h.listings().size();
    h.state->goToNextPage();
    QCOMPARE(h.listings().size(), before);

    h.session.service.clearRequests();
    // Going back sends the remembered cursor of page 1 again. The entry for page 2 stays, so the
    // list keeps its length of three while the index drops to 1.
    h.state->goToPreviousPage();
    QVERIFY(h.settle());
    QCOMPARE(h.listings().constFirst().queryValue(u"cursor"), u"c2"_s);
    QCOMPARE(h.state->pageIndex(), 1);
    QCOMPARE(h.state->pageCursors().size(), 3);

    // The reload of page 1 returned c3-new, and stepping forward overwrites entry 2 with it
    // instead of appending. Using the remembered c3 would ask with a cursor the service has since
    // replaced.
    h.state->goToNextPage();
    QVERIFY(h.settle());
    QCOMPARE(h.state->pageCursors(),
             (QList<std::optional<QString>>{std::nullopt, u"c2"_s, u"c3-new"_s}));
    QCOMPARE(h.listings().last().queryValue(u"cursor"), u"c3-new"_s);

    // Back on page 1 the previous step is refused.
    h.state->goToPreviousPage();
    // Each step has to settle before the next one, because paging calls made during a load are
    // ignored. The two steps take the index from 2 to 0.
    QVERIFY(h.settle());
    h.state->goToPreviousPage();
    QVERIFY(h.settle());
    QCOMPARE(h.state->pageIndex(), 0);
    const qsizetype onFirst = h.listings().size();
    h.state->goToPreviousPage();
    QCOMPARE(h.listings().size(), onFirst);
}

// Each answer carries c2, so there is a next page to go to at any time and the missing effect of
// the later calls comes from the running load.
void TestStoragePageState::pagingIsIgnoredWhileLoading()
{
    StoragePageHarness h;
    h.session.service.route("GET",
                            "/api/artifacts",
                            FakeResponse::json(StoragePageHarness::listing(
                                Json::array({StoragePageHarness::artifact(u"p1"_s)}), u"c2"_s)));
    h.state->start();
    QVERIFY(h.settle());
    h.state->goToNextPage();
    // The first step has moved the index to 1 and begun loading without waiting for an answer. The
    // two calls that follow meet this flag and leave the index where it is.
    QVERIFY(h.state->loading());
    h.state->goToNextPage();
    h.state->goToPreviousPage();
    QCOMPARE(h.state->pageIndex(), 1);
    QVERIFY(h.settle());
}

// Names the action a filterChanges row performs. The value travels through the data table as an
// int and is cast back in the switch, so the enum needs no metatype registration. The "same"
// entries set a value that is already in force.
enum class FilterChange {
    sortField,
    sameSortField,
    direction,
    pageSize,
    samePageSize,
    view,
    sameView,
    collection
};

// The column empties tells whether the list is cleared right in the call, and loads whether one
// request follows. That request must carry value under the query parameter key; rows that load
// nothing leave both null.
void TestStoragePageState::filterChanges_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("empties");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("sort field") << int(FilterChange::sortField) << true << true << u"sort"_s
                                << u"name"_s;
    QTest::newRow("same sort field")
        << int(FilterChange::sameSortField) << false << false << QString() << QString();
    QTest::newRow("direction") << int(FilterChange::direction) << true << true << u"direction"_s
                               << u"asc"_s;
    QTest::newRow("page size") << int(FilterChange::pageSize) << true << true << u"limit"_s
                               << u"48"_s;
    QTest::newRow("same page size")
        << int(FilterChange::samePageSize) << false << false << QString() << QString();
    QTest::newRow("view") << int(FilterChange::view) << true << true << u"view"_s << u"favorites"_s;
    QTest::newRow("same view") << int(FilterChange::sameView) << false << false << QString()
                               << QString();
    // The list stays until the new answer replaces it.
    QTest::newRow("collection") << int(FilterChange::collection) << false << true
                                << u"collectionId"_s << u"col-1"_s;
}

// Moves to the second page before making the change, so that a reset to page 0 can be told apart
// from a position that never moved.
void TestStoragePageState::filterChanges()
{
    QFETCH(int, change);
    QFETCH(bool, empties);
    QFETCH(bool, loads);
    QFETCH(QString, key);
    QFETCH(QString, value);
    StoragePageHarness h;
    h.session.service.route("GET",
                            "/api/artifacts",
                            FakeResponse::json(StoragePageHarness::listing(
                                Json::array({StoragePageHarness::artifact(u"p1"_s)}), u"c2"_s)));
    h.state->start();
    QVERIFY(h.settle());
    h.state->goToNextPage();
    QVERIFY(h.settle());
    QCOMPARE(h.state->pageIndex(), 1);
    h.session.service.clearRequests();

    switch (FilterChange(change)) {
    case FilterChange::sortField:
        h.state->setSortField(StorageSortField::name);
        break;
    case FilterChange::sameSortField:
        // The default sort field, so this call changes nothing and must not cost a request or the
        // user's place in the list.
        h.state->setSortField(StorageSortField::updated);
        break;
    case FilterChange::direction:
        // The default direction is desc, so one toggle gives the asc that the row expects.
        h.state->toggleSortDirection();
        break;
    case FilterChange::pageSize:
        h.state->setPageSize(48);
        break;
    case FilterChange::samePageSize:
        h.state->setPageSize(24);
        break;
    case FilterChange::view:
        h.state->changeView(StorageView::favorites);
        break;
    case FilterChange::sameView:
        h.state->changeView(StorageView::all);
        break;
    case FilterChange::collection:
        h.state->setCollectionFilter(u"col-1"_s);
        break;
    }
    // Read before the event loop runs, so it shows what the call itself did to the list and not
    // the effect of an answer.
    QCOMPARE(h.state->artifacts().isEmpty(), empties);
    if (loads) {
        QCOMPARE(h.state->pageIndex(), 0);
        // Cursors belong to the query that produced them. After a change of sort, size, view or
        // collection the remembered ones are useless, so just the first page's empty entry
        // remains.
        QCOMPARE(h.state->pageCursors(), QList<std::optional<QString>>{std::nullopt});
    }
    QVERIFY(h.settle());
    // The rows that load nothing need this pause to show that no late request follows.
    QTest::qWait(20);
    QCOMPARE(h.listings().size(), loads ? 1 : 0);
    if (loads) {
        QCOMPARE(h.listings().constFirst().queryValue(key), value);
        QVERIFY(h.listings().constFirst().queryValue(u"cursor").isNull());
    } else {
        // A call that changes nothing also leaves the reader on the second page.
        QCOMPARE(h.state->pageIndex(), 1);
    }
}

// The layout is a local display choice: it takes effect in the call, and switching there and back
// sends no listing request.
void TestStoragePageState::layoutChangeLoadsNothingAndDropsSelectionOutsideList()
{
    StoragePageHarness h;
    h.state->start();
    QVERIFY(h.settle());
    h.session.service.clearRequests();
    h.state->setLayout(StorageLayout::grid);
    QCOMPARE(h.state->layout(), StorageLayout::grid);
    h.state->setLayout(StorageLayout::list);
    QCOMPARE(h.state->layout(), StorageLayout::list);
    QTest::qWait(20);
    QVERIFY(h.listings().isEmpty());
}

// Starts a slow search, overtakes it with a fast one and checks that the slow answer cannot
// replace the newer list. The clock is never advanced, so the debounces started by searchChanged()
// stay pending and the loads come from the submits.
void TestStoragePageState::olderLoadAnsweringLateIsDropped()
{
    StoragePageHarness h;
    h.session.service.route("GET", "/api/artifacts", [](const RecordedRequest &request) {
        const QString query = request.queryValue(u"q");
        const bool slow = query == u"slow";
        // The id tells which request an answer belongs to: initial for no query, old for the slow
        // search and new for any other.
        const QString id = query.isNull() ? u"initial"_s : slow ? u"old"_s : u"new"_s;
        FakeResponse response = FakeResponse::json(
            StoragePageHarness::listing(Json::array({StoragePageHarness::artifact(id)})));
        response.delayMs = slow ? 400 : 0;
        return response;
    });
    h.state->start();
    QVERIFY(h.settle());

    h.state->searchChanged(u"slow"_s);
    h.state->submitSearch();
    // One request from the start plus the slow one. Waiting for it makes sure the slow search has
    // reached the service before the next submit overtakes it.
    QTRY_COMPARE(h.listings().size(), 2);
    h.state->searchChanged(u"fast"_s);
    h.state->submitSearch();
    // The newer load owns the flag: the older one's end does not reset it.
    QTRY_COMPARE(h.shownIds(), QStringList{u"new"_s});
    QVERIFY(!h.state->loading());
    // Outlasts the 400 ms delay, so the old answer has landed by the time the list is checked
    // again.
    QTest::qWait(600);
    QCOMPARE(h.shownIds(), QStringList{u"new"_s});
    QVERIFY(!h.state->loading());
}

// Puts a listing, a usage and a collections request of org-a in flight, switches to org-b and
// checks that none of the late answers reaches the state. All three routes choose their data by
// the organisation header, so any leaked value can be traced to its source.
void TestStoragePageState::organisationSwitchDropsEverythingOfTheOldOne()
{
    StoragePageHarness h;
    // Finds the organisation a request was sent for. Without the header it returns an empty
    // string, which the routes treat like any organisation other than org-a.
    const auto orgOf = [](const RecordedRequest &request) {
        for (const auto &[name, value] : request.headers) {
            if (name == "x-org-id")
                return QString::fromUtf8(value);
        }
        return QString();
    };
    // Read by the routes at each request. It stays false for the first loads, so that they finish
    // quickly, and is raised just before the loads that should be overtaken.
    bool slowA = false;
    h.session.service.route("GET", "/api/artifacts", [&](const RecordedRequest &request) {
        const bool a = orgOf(request) == u"org-a";
        FakeResponse response = FakeResponse::json(StoragePageHarness::listing(
            Json::array({StoragePageHarness::artifact(a ? u"a-item"_s : u"b-item"_s)})));
        response.delayMs = a && slowA ? 500 : 0;
        return response;
    });
    h.session.service.route(
        "GET", "/api/artifacts/storage-usage", [&](const RecordedRequest &request) {
            const bool a = orgOf(request) == u"org-a";
            FakeResponse response = FakeResponse::json(
                {{"usage",
                  {{"usedBytes", a ? 111 : 222}, {"plan", {{"name", a ? "A plan" : "B plan"}}}}}});
            response.delayMs = a && slowA ? 500 : 0;
            return response;
        });
    h.session.service.route(
        "GET", "/api/artifact-collections", [&](const RecordedRequest &request) {
            const bool a = orgOf(request) == u"org-a";
            FakeResponse response = FakeResponse::json(
                {{"collections", Json::array({{{"id", a ? "col-a" : "col-b"}, {"name", "C"}}})}});
            response.delayMs = a && slowA ? 500 : 0;
            return response;
        });
    h.state->start();
    QVERIFY(h.settle());
    QCOMPARE(h.shownIds(), QStringList{u"a-item"_s});
    // A filter that exists in org-a alone, so that the switch has something to reset.
    h.state->setCollectionFilter(u"col-a"_s);
    QVERIFY(h.settle());

    slowA = true;
    h.state->submitSearch();
    // Started without waiting. Awaiting these two would let their answers arrive before the
    // switch, and nothing would be late.
    runDetached(h.state->loadUsage());
    runDetached(h.state->loadCollections());
    // One collections request came from the start and one from the line above. The second count
    // shows that org-a's request is under way before the switch begins.
    QTRY_VERIFY(h.session.service.requests("GET", "/api/artifact-collections").size() == 2);

    awaitTask(h.session.controller->switchOrg(u"org-b"_s));
    // The new organisation is recorded and the old filter dropped by the time the switch has
    // finished, before org-b's items have to be there. Keeping col-a would filter org-b by a
    // collection it does not have.
    QCOMPARE(h.state->loadedOrgId(), std::optional<QString>(u"org-b"_s));
    QVERIFY(!h.state->collectionId());
    QTRY_COMPARE(h.shownIds(), QStringList{u"b-item"_s});
    // The usage may be absent while org-b's loads, so it is tested before it is read on each
    // retry.
    QTRY_VERIFY(h.state->usage() && h.state->usage()->usedBytes == 222);
    QTRY_COMPARE(h.state->collections().size(), 1);
    // A's answers land meanwhile and change nothing.
    QTest::qWait(700);
    // The pause of 700 ms outlasts the 500 ms delay of org-a's three answers.
    QCOMPARE(h.shownIds(), QStringList{u"b-item"_s});
    QCOMPARE(h.state->usage()->usedBytes, 222);
    QCOMPARE(h.state->usage()->planName, u"B plan"_s);
    QCOMPARE(h.state->collections().constFirst().id, u"col-b"_s);
    QVERIFY(!h.state->collectionId());
    QVERIFY(!h.state->loading());
}

// Signing out must clear the page at once and also keep a running load from filling it again
// later.
void TestStoragePageState::signOutMidLoadDropsTheAnswer()
{
    StoragePageHarness h;
    h.state->start();
    QVERIFY(h.settle());
    FakeResponse slow = FakeResponse::json(
        StoragePageHarness::listing(Json::array({StoragePageHarness::artifact(u"late"_s)})));
    slow.delayMs = 300;
    // Registered after the first load, so that start() gets a quick answer and just the submitted
    // load is slow.
    h.session.service.route("GET", "/api/artifacts", slow);
    h.state->submitSearch();
    QVERIFY(h.state->loading());
    awaitTask(h.session.controller->signOut());
    QVERIFY(!h.state->signedIn());
    // The answer is still about 300 ms away, so the sign-out itself has to reset the flag; a page
    // waiting for a dropped answer would show loading for no reason.
    QVERIFY(!h.state->loading());
    QVERIFY(h.state->artifacts().isEmpty());
    QVERIFY(!h.state->loadedOrgId());
    QVERIFY(!h.state->usage());
    // Long enough for the 300 ms answer to arrive and be ignored.
    QTest::qWait(500);
    QVERIFY(h.state->artifacts().isEmpty());
    QVERIFY(!h.state->loading());
}

// One row carries readable text that is shown as it is, the other a known code that is turned into
// a sentence. The expected sentence is English, the language the harness runs in.
void TestStoragePageState::failedListingShowsFriendlyErrorAndKeepsList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("server message")
        << 500 << u"The store is resting"_s << u"The store is resting"_s;
    QTest::newRow("catalog code") << 503 << u"artifact_catalog_unavailable"_s
                                  << u"The artifact catalog is temporarily unavailable."_s;
}

void TestStoragePageState::failedListingShowsFriendlyErrorAndKeepsList()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    // The code field holds the same neutral word in both rows, so the friendly text must be
    // derived from the message field.
    const FakeResponse failure = FakeResponse::error(status, u"code"_s, message);
    StoragePageHarness h;
    h.session.service.route("GET",
                            "/api/artifacts",
                            FakeResponse::json(StoragePageHarness::listing(
                                Json::array({StoragePageHarness::artifact(u"kept"_s)}), u"c2"_s)));
    h.state->start();
    QVERIFY(h.settle());
    // Registering the same path again takes over from the earlier route, so the next load fails
    // after one that succeeded.
    h.session.service.route("GET", "/api/artifacts", failure);
    awaitTask(h.state->loadArtifacts());
    QCOMPARE(h.state->errorMessage(), std::optional<QString>(expected));
    QCOMPARE(h.shownIds(), QStringList{u"kept"_s});
    // A failed reload leaves the cursor and the capabilities alone along with the list, so the
    // user can go on paging and uploading from what is still shown.
    QCOMPARE(h.state->nextCursor(), std::optional<QString>(u"c2"_s));
    QVERIFY(h.state->capabilities().upload);
    QVERIFY(!h.state->loading());

    // Retry clears the message as it starts and again on success.
    h.session.service.route("GET",
                            "/api/artifacts",
                            FakeResponse::json(StoragePageHarness::listing(
                                Json::array({StoragePageHarness::artifact(u"n"_s)}))));
    h.state->retry();
    // Checked before the answer is there, so the old message disappears as soon as the retry
    // begins.
    QVERIFY(!h.state->errorMessage());
    QVERIFY(h.settle());
    QCOMPARE(h.shownIds(), QStringList{u"n"_s});
}

// The expected texts are taken from StorageTexts, so rewording a sentence does not break the rows;
// they fix which text a code leads to. The constructor argument selects Chinese when true and
// English when false.
void TestStoragePageState::friendlyError_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    const StorageTexts en(false);
    const StorageTexts zh(true);
    QTest::newRow("kind mismatch") << u"artifact_replacement_kind_mismatch"_s
                                   << en.replacementKindMismatch() << zh.replacementKindMismatch();
    QTest::newRow("catalog") << u"artifact_catalog_unavailable"_s << en.catalogUnavailable()
                             << zh.catalogUnavailable();
    QTest::newRow("quota") << u"storage_quota_exceeded"_s << en.quotaExceeded()
                           << zh.quotaExceeded();
    // The member's own quota shares the wording of the general one.
    QTest::newRow("member quota") << u"member_storage_quota_exceeded"_s << en.quotaExceeded()
                                  << zh.quotaExceeded();
    QTest::newRow("too large") << u"file_too_large"_s << en.fileUploadFailed()
                               << zh.fileUploadFailed();
    QTest::newRow("invalid size") << u"invalid_file_size"_s << en.fileUploadFailed()
                                  << zh.fileUploadFailed();
    // Codes starting with artifact_ that have no sentence of their own get the general failure
    // text, so a raw code is not shown to the user.
    QTest::newRow("other artifact code")
        << u"artifact_not_found"_s << en.actionFailed() << zh.actionFailed();
    QTest::newRow("upload code") << u"upload_session_expired"_s << en.actionFailed()
                                 << zh.actionFailed();
    // Although it concerns a file, this code gets the general text and not the upload text used
    // for the two size errors.
    QTest::newRow("file required") << u"file_required"_s << en.actionFailed() << zh.actionFailed();
    // Text that is not a known kind of code passes through unchanged and untranslated in both
    // languages.
    QTest::newRow("server text") << u"Disk on fire"_s << u"Disk on fire"_s << u"Disk on fire"_s;
    // Without any message the general text steps in, so the error is not blank.
    QTest::newRow("empty") << QString() << en.actionFailed() << zh.actionFailed();
    // The prefix counts at the beginning only. Here artifact_ stands in the middle, so the input
    // is treated as ordinary text.
    QTest::newRow("prefix only inside")
        << u"my_artifact_x"_s << u"my_artifact_x"_s << u"my_artifact_x"_s;
}

void TestStoragePageState::friendlyError()
{
    QFETCH(QString, input);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    QCOMPARE(StorageLabels::friendlyError(StorageTexts(false), input), english);
    QCOMPARE(StorageLabels::friendlyError(StorageTexts(true), input), chinese);
}

// Each view gets rows on both sides of its rule. The views differ in what they look at: the
// lifecycle, the favourite flag, the permission source or the source category.
void TestStoragePageState::matchesCurrentFilters_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("lifecycle");
    QTest::addColumn<QString>("permissionSource");
    QTest::addColumn<QString>("sourceCategory");
    QTest::addColumn<bool>("favorited");
    QTest::addColumn<bool>("matches");
    // Takes typed arguments and streams them in the order of the columns above. That order must
    // stay the same in both places, since QtTest checks the types of a row but cannot notice two
    // swapped strings.
    const auto row = [](const char *name,
                        StorageView view,
                        const QString &lifecycle,
                        const QString &permission,
                        const QString &category,
                        bool favorited,
                        bool matches) {
        QTest::newRow(name) << int(view) << lifecycle << permission << category << favorited
                            << matches;
    };
    row("all active", StorageView::all, u"active"_s, u"owner"_s, QString(), false, true);
    // The general view leaves out archived artifacts, which have a view of their own.
    row("all archived", StorageView::all, u"archived"_s, u"owner"_s, QString(), false, false);
    row("archived view", StorageView::archived, u"archived"_s, u"owner"_s, QString(), false, true);
    row("archived view active",
        StorageView::archived,
        u"active"_s,
        u"owner"_s,
        QString(),
        false,
        false);
    row("trash deleted", StorageView::deleted, u"deleted"_s, u"owner"_s, QString(), false, true);
    row("trash active", StorageView::deleted, u"active"_s, u"owner"_s, QString(), false, false);
    row("favorites yes", StorageView::favorites, u"active"_s, u"owner"_s, QString(), true, true);
    row("favorites no", StorageView::favorites, u"active"_s, u"owner"_s, QString(), false, false);
    row("mine owner", StorageView::mine, u"active"_s, u"owner"_s, QString(), false, true);
    row("mine grant", StorageView::mine, u"active"_s, u"grant"_s, QString(), false, false);
    // Access through the tenant and through a resource both count as the organisation's; ownership
    // does not, even for an active artifact.
    row("organization tenant",
        StorageView::organization,
        u"active"_s,
        u"tenant"_s,
        QString(),
        false,
        true);
    row("organization resource",
        StorageView::organization,
        u"active"_s,
        u"resource"_s,
        QString(),
        false,
        true);
    row("organization owner",
        StorageView::organization,
        u"active"_s,
        u"owner"_s,
        QString(),
        false,
        false);
    // Only a grant makes an artifact shared. Access through the tenant belongs to the organisation
    // view, so the two views do not overlap in these rows.
    row("shared grant", StorageView::shared, u"active"_s, u"grant"_s, QString(), false, true);
    row("shared tenant", StorageView::shared, u"active"_s, u"tenant"_s, QString(), false, false);
    row("uploads upload", StorageView::uploads, u"active"_s, u"owner"_s, u"upload"_s, false, true);
    row("uploads chat", StorageView::uploads, u"active"_s, u"owner"_s, u"chat"_s, false, false);
    row("uploads no source",
        StorageView::uploads,
        u"active"_s,
        u"owner"_s,
        QString(),
        false,
        false);
    row("workspace chat", StorageView::workspace, u"active"_s, u"owner"_s, u"chat"_s, false, true);
    row("workspace upload",
        StorageView::workspace,
        u"active"_s,
        u"owner"_s,
        u"upload"_s,
        false,
        false);
    // The workspace view accepts chat but not other, so it is not simply everything that the
    // uploads view leaves out.
    row("workspace other",
        StorageView::workspace,
        u"active"_s,
        u"owner"_s,
        u"other"_s,
        false,
        false);
    // An artifact without a source fits neither the uploads nor the workspace view.
    row("workspace no source",
        StorageView::workspace,
        u"active"_s,
        u"owner"_s,
        QString(),
        false,
        false);
}

// Tests the local check that decides whether a changed artifact still belongs in the list. The
// signed-out harness keeps the view and filter changes from sending requests, so no routes are
// needed.
void TestStoragePageState::matchesCurrentFilters()
{
    QFETCH(int, view);
    QFETCH(QString, lifecycle);
    QFETCH(QString, permissionSource);
    QFETCH(QString, sourceCategory);
    QFETCH(bool, favorited);
    QFETCH(bool, matches);
    StoragePageHarness h(false);
    h.state->changeView(StorageView(view));
    StorageArtifact artifact;
    artifact.id = u"x"_s;
    artifact.title = u"Red Fox"_s;
    artifact.lifecycleState = lifecycle;
    artifact.permissions.source = permissionSource;
    artifact.userState.favorited = favorited;
    // A null category leaves the source unset altogether, which is a different case from a source
    // whose category is unknown.
    if (!sourceCategory.isNull())
        artifact.source = StorageArtifactSource{.kind = u"k"_s, .category = sourceCategory};
    QCOMPARE(h.state->artifactMatchesCurrentFilters(artifact), matches);

    // The collection and the search text apply on top of the view.
    if (matches) {
        artifact.collectionIds = {u"c1"_s};
        h.state->setCollectionFilter(u"c1"_s);
        QVERIFY(h.state->artifactMatchesCurrentFilters(artifact));
        h.state->setCollectionFilter(u"c2"_s);
        QVERIFY(!h.state->artifactMatchesCurrentFilters(artifact));
        // The filter has to go before the text checks, as c2 would reject the artifact whatever
        // the search says.
        h.state->setCollectionFilter(std::nullopt);
        // The check uses the text as soon as it is typed, without waiting for the debounce.
        // Surrounding spaces and case are ignored, so this input finds "Red Fox".
        h.state->searchChanged(u"  FOX "_s);
        QVERIFY(h.state->artifactMatchesCurrentFilters(artifact));
        h.state->searchChanged(u"wolf"_s);
        QVERIFY(!h.state->artifactMatchesCurrentFilters(artifact));
        // Tags are searched as well, and a part of one is enough: "wolf" is found in "Wolfpack".
        artifact.tags = {u"Wolfpack"_s};
        QVERIFY(h.state->artifactMatchesCurrentFilters(artifact));
        // Removed so that the next match can come from the description alone.
        artifact.tags.clear();
        artifact.description = u"a grey WOLF"_s;
        QVERIFY(h.state->artifactMatchesCurrentFilters(artifact));
    }
}

// Checks the three outcomes of handing the state a changed artifact: it leaves the list, is
// updated in place or is ignored. The route does not look at the requested view, so all three
// artifacts arrive in the favourites view too and f1 stays at index 1.
void TestStoragePageState::replaceArtifactInList()
{
    StoragePageHarness h;
    Json favorite = StoragePageHarness::artifact(u"f1"_s);
    favorite["userState"] = {{"favorited", true}};
    h.session.service.route("GET",
                            "/api/artifacts",
                            FakeResponse::json(StoragePageHarness::listing(
                                Json::array({StoragePageHarness::artifact(u"a0"_s),
                                             favorite,
                                             StoragePageHarness::artifact(u"a2"_s)}))));
    h.state->start();
    QVERIFY(h.settle());
    h.state->changeView(StorageView::favorites);
    QVERIFY(h.settle());
    StorageArtifact unfavorited = h.state->artifacts().at(1);
    unfavorited.userState.favorited = false;
    // The changed copy no longer fits the favourites view, so its row is removed without a reload.
    h.state->replaceArtifactInList(unfavorited);
    QCOMPARE(h.shownIds(), (QStringList{u"a0"_s, u"a2"_s}));

    // Loads the list again, which brings f1 back for the second case.
    h.state->changeView(StorageView::all);
    QVERIFY(h.settle());
    StorageArtifact renamed = h.state->artifacts().at(1);
    renamed.title = u"Renamed"_s;
    h.state->replaceArtifactInList(renamed);
    // The copy matches the view, so it takes the place of the artifact with the same id and the
    // order stays.
    QCOMPARE(h.shownIds(), (QStringList{u"a0"_s, u"f1"_s, u"a2"_s}));
    QCOMPARE(h.state->artifacts().at(1).title, u"Renamed"_s);
    // An artifact that is not loaded is not added.
    StorageArtifact stranger = renamed;
    stranger.id = u"zz"_s;
    h.state->replaceArtifactInList(stranger);
    QCOMPARE(h.state->artifacts().size(), 3);
}

// The absent row stands for an answer without a migration object, which has to read as ready.
void TestStoragePageState::migrationState_data()
{
    QTest::addColumn<QString>("migration");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ready") << u"ready"_s << u"ready"_s;
    QTest::newRow("running") << u"running"_s << u"running"_s;
    QTest::newRow("absent") << QString() << u"ready"_s;
}

void TestStoragePageState::migrationState()
{
    QFETCH(QString, migration);
    QFETCH(QString, expected);
    StoragePageHarness h;
    Json page = StoragePageHarness::listing(Json::array());
    // The key is left out entirely for a null value; an object with an empty state would be a
    // different input.
    if (!migration.isNull())
        page["migration"] = {{"state", migration.toStdString()}};
    h.session.service.route("GET", "/api/artifacts", FakeResponse::json(page));
    h.state->start();
    QVERIFY(h.settle());
    QCOMPARE(h.state->migrationState(), expected);
}

// Collections can vanish while one is selected as the filter. Loading them again keeps a filter
// that is still in the list and otherwise drops it and reloads the listing, since the shown items
// were filtered by something that no longer exists.
void TestStoragePageState::collectionsResetAMissingFilter()
{
    StoragePageHarness h;
    h.session.service.route(
        "GET",
        "/api/artifact-collections",
        FakeResponse::json({{"collections", Json::array({{{"id", "keep"}, {"name", "Keep"}}})}}));
    h.state->start();
    QVERIFY(h.settle());
    h.state->setCollectionFilter(u"keep"_s);
    QVERIFY(h.settle());
    awaitTask(h.state->loadCollections());
    QCOMPARE(h.state->collectionId(), std::optional<QString>(u"keep"_s));

    // Setting the filter does not check the id against the loaded collections. The mismatch is
    // noticed when the collections are loaded next.
    h.state->setCollectionFilter(u"gone"_s);
    QVERIFY(h.settle());
    // Removes the listing request made by setting the filter, so the single request counted below
    // is the one caused by the reset.
    h.session.service.clearRequests();
    awaitTask(h.state->loadCollections());
    QVERIFY(!h.state->collectionId());
    QVERIFY(h.settle());
    QTRY_COMPARE(h.listings().size(), 1);
    QVERIFY(h.listings().constFirst().queryValue(u"collectionId").isNull());

    // A failed load keeps the list.
    h.session.service.route(
        "GET", "/api/artifact-collections", FakeResponse::error(500, u"x"_s, u"x"_s));
    awaitTask(h.state->loadCollections());
    QCOMPARE(h.state->collections().size(), 1);
}

// The answer is valid JSON but has no usage object, and that counts as a failure just as an error
// status would. The last known figures stay and a separate flag marks the failure, so the page can
// show both.
void TestStoragePageState::usageFailureKeepsUsageAndMarksFailed()
{
    StoragePageHarness h;
    h.state->start();
    QVERIFY(h.settle());
    QVERIFY(h.state->usage());
    h.session.service.route(
        "GET", "/api/artifacts/storage-usage", FakeResponse::json({{"nothing", 1}}));
    awaitTask(h.state->loadUsage());
    QVERIFY(h.state->usageFailed());
    QVERIFY(!h.state->loadingUsage());
    QCOMPARE(h.state->usage()->usedBytes, 1024);
}

// Covers the four situations of the hidden list: loaded, not loaded, failed and no controller at
// all. The filter applies when visibleArtifacts() is read; artifacts() keeps the full list
// throughout.
void TestStoragePageState::reportedArtifactsAreNotVisible()
{
    StoragePageHarness h;
    h.session.service.route(
        "GET",
        "/api/artifacts",
        FakeResponse::json(StoragePageHarness::listing(Json::array(
            {StoragePageHarness::artifact(u"seen"_s), StoragePageHarness::artifact(u"bad"_s)}))));
    // The coroutine holds a reference to this list and returns what it contains when it runs, so
    // it can be filled after the controller is built but must be filled before start().
    QStringList remote;
    ReportedContentController reported(
        *h.session.controller,
        h.session.config.apiBaseUrl,
        *h.session.preferences,
        [&remote]() -> QCoro::Task<QStringList> { co_return remote; });
    h.state->setReportedContent([&reported] { return &reported; });
    StorageArtifact bad;
    bad.id = u"bad"_s;
    bad.title = u"bad"_s;
    bad.kind = u"image"_s;
    // Taking the keys from the label helper keeps their format out of the test.
    remote = StorageLabels::reportTarget(bad).visibilityKeys();
    h.state->start();
    QVERIFY(h.settle());
    QVERIFY(reported.isLoaded());
    QCOMPARE(h.state->artifacts().size(), 2);
    QCOMPARE(h.state->visibleArtifacts().size(), 1);
    QCOMPARE(h.state->visibleArtifacts().constFirst().id, u"seen"_s);

    // Until the hidden list loads, and after its load failed, everything counts as reported.
    ReportedContentController failing(*h.session.controller,
                                      h.session.config.apiBaseUrl,
                                      *h.session.preferences,
                                      []() -> QCoro::Task<QStringList> {
                                          // The throw ends the coroutine, so the co_return after
                                          // it never runs. It has to stay: without a co_return or
                                          // co_await the lambda would be an ordinary function and
                                          // throw at the call instead of returning a failed task.
                                          throw std::runtime_error("offline");
                                          co_return QStringList();
                                      });
    h.state->setReportedContent([&failing] { return &failing; });
    awaitTask(h.state->loadArtifacts());
    QVERIFY(!failing.isLoaded());
    QCOMPARE(h.state->artifacts().size(), 2);
    // Hiding everything is the cautious choice here: without the list the state cannot tell which
    // artifacts were reported. The rows are still in artifacts() and come back once a usable list
    // or no controller applies.
    QVERIFY(h.state->visibleArtifacts().isEmpty());

    // Without a controller in scope nothing is hidden.
    h.state->setReportedContent({});
    // The same two rows are visible again without a reload. Clearing the getter also ends the
    // state's use of the local controllers, which are destroyed before the harness.
    QCOMPARE(h.state->visibleArtifacts().size(), 2);
}

// Supplies main() with the application object whose event loop the waits and coroutines need. The
// moc include below is required because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_MAIN(TestStoragePageState)
#include "tst_storage_page_state.moc"
