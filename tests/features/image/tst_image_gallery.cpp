/*
 * Tests paging, search, source filter, hiding and deletion in the gallery of the page state, and
 * below that the list model on its own. Two helpers build the JSON of the artifact listing; tests
 * that need their own listing register it before loadedState, because that call already loads the
 * gallery. The state shows six entries a page and asks the service for more by cursor when the
 * entries it holds don't reach. Entries stay hidden until the list of reported content is in, so
 * tests that count visible entries wait for it first. The last two tests need no service.
 */
#include "image_state_fixture.h"

#include "features/image/page/image_artifact_list_model.h"

#include "core/detached_task.h"

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

Json entry(const QString &key, const QString &source = u"generated"_s, const QString &name = {})
{
    return Json{{"storage_key", key},
                {"name", (name.isEmpty() ? key.section(u'/', -1) : name).toStdString()},
                {"mime_type", "image/png"},
                {"url", "https://cdn.test/" + key.toStdString()},
                {"source_type", source},
                {"can_delete", true}};
}

// Entries are numbered from the start value: page(0, 7, ...) gives g/0.png to g/6.png, named
// g-0.png to g-6.png. The same prefix and number give the same key again, so calls that should add
// entries need different prefixes or ranges.
Json page(int from, int count, std::optional<QString> next, const QString &prefix = u"g"_s)
{
    // An explicit array makes a count of zero an empty list and not null.
    Json items = Json::array();
    for (int i = from; i < from + count; ++i)
        items.push_back(entry(
            u"%1/%2.png"_s.arg(prefix).arg(i), u"generated"_s, u"%1-%2.png"_s.arg(prefix).arg(i)));
    // Both paging fields come from the one optional, so a page can't claim more entries without
    // naming the cursor for them.
    return Json{{"data", items},
                {"hasMore", next.has_value()},
                {"nextCursor", next ? Json(next->toStdString()) : Json(nullptr)}};
}

} // namespace

class TestImageGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sevenEntriesMakeTwoPages();
    void searchAndSourceReturnToTheFirstPage();
    void nextFetchesUntilTheSearchMatches();
    void alternatingCursorsStop();
    void hiddenAndReloadingShowNothing();
    void deletingTheLastPagesOnlyEntryMovesBack();
    void cancelledDeleteKeepsTheEntry();
    void mergeKeepsPlaceAndTakesNewerData();
    void resetReplacesTheIndexAndSearchTexts();
};

void TestImageGallery::sevenEntriesMakeTwoPages()
{
    ImageStateFixture fixture;
    fixture.session.service.route(
        "GET", "/api/media/artifacts", FakeResponse::json(page(0, 7, std::nullopt)));
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    // Seven entries at six a page leave one for the second page.
    QCOMPARE(state->historyPageEntries().size(), 6);
    QVERIFY(state->hasNextHistoryPage());
    awaitTask(state->nextHistoryPage());
    QCOMPARE(state->historyPage(), 1);
    QCOMPARE(state->historyPageEntries().size(), 1);
    QVERIFY(!state->hasNextHistoryPage());
    // On the last page with nothing left to fetch, another step forward must leave the page number
    // as it is.
    awaitTask(state->nextHistoryPage());
    QCOMPARE(state->historyPage(), 1);
    state->previousHistoryPage();
    QCOMPARE(state->historyPage(), 0);
}

void TestImageGallery::searchAndSourceReturnToTheFirstPage()
{
    ImageStateFixture fixture;
    fixture.session.service.route(
        "GET", "/api/media/artifacts", FakeResponse::json(page(0, 13, std::nullopt)));
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    awaitTask(state->nextHistoryPage());
    QCOMPARE(state->historyPage(), 1);
    // The layout changes only how entries are drawn, so the page is kept; the search and the
    // source change which entries there are and go back to page 0.
    state->setGalleryLayout(u"list"_s);
    QCOMPARE(state->historyPage(), 1);
    state->setGallerySearch(u"1"_s);
    QCOMPARE(state->historyPage(), 0);
    awaitTask(state->nextHistoryPage());
    state->setGallerySource(u"uploaded"_s);
    QCOMPARE(state->historyPage(), 0);
    // The entries were all built as generated, so the filter for uploads matches none of them.
    QVERIFY(state->filteredArtifacts().isEmpty());
}

void TestImageGallery::nextFetchesUntilTheSearchMatches()
{
    ImageStateFixture fixture;
    FakeService &service = fixture.session.service;
    // Only the third answer holds matches: no cursor gives the plain entries and c1, c1 gives the
    // others and c2, and c2 gives the kites and ends the listing.
    service.route("GET", "/api/media/artifacts", [](const RecordedRequest &request) {
        const QString cursor = request.queryValue(u"cursor");
        if (cursor.isEmpty())
            return FakeResponse::json(page(0, 6, u"c1"_s, u"plain"_s));
        if (cursor == u"c1")
            return FakeResponse::json(page(0, 6, u"c2"_s, u"other"_s));
        return FakeResponse::json(page(0, 8, std::nullopt, u"kite"_s));
    });
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    state->setGallerySearch(u"KITE"_s);
    QVERIFY(state->filteredArtifacts().isEmpty());
    // One call has to fetch twice, since the first fetch brings no match and the search goes on
    // with the next cursor.
    awaitTask(state->nextHistoryPage());
    QCOMPARE(state->filteredArtifacts().size(), 8);
    // Of the eight matches six fill page 0 and two are left for page 1, where the call ends. All
    // fetched entries are kept, matching or not: 6 + 6 + 8 = 20.
    QCOMPARE(state->historyPage(), 1);
    QCOMPARE(state->artifacts().size(), 20);
    QVERIFY(!state->artifactsHasMore());
    QVERIFY(!state->loadingMoreArtifacts());
}

void TestImageGallery::alternatingCursorsStop()
{
    ImageStateFixture fixture;
    FakeService &service = fixture.session.service;
    service.route("GET", "/api/media/artifacts", [](const RecordedRequest &request) {
        const QString cursor = request.queryValue(u"cursor");
        // A answers with B, B with A: without the mend this asks forever.
        if (cursor.isEmpty())
            return FakeResponse::json(page(0, 6, u"A"_s));
        return FakeResponse::json(page(0, 1, cursor == u"A" ? u"B"_s : u"A"_s, u"x"_s));
    });
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    state->setGallerySearch(u"nothing matches"_s);
    awaitTask(state->nextHistoryPage());
    // One request has no cursor, one has A and one has B. The answer to B names A again, which was
    // already used, so the paging ends there and reports no more entries.
    QCOMPARE(fixture.requestCount("GET", "/api/media/artifacts"), 3);
    QVERIFY(!state->artifactsHasMore());
    QVERIFY(!state->loadingMoreArtifacts());
}

void TestImageGallery::hiddenAndReloadingShowNothing()
{
    ImageStateFixture fixture;
    fixture.session.service.route(
        "GET",
        "/api/content-reports",
        FakeResponse::json({{"keys", Json::array({"media:gallery/a.png"})}}));
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    QCOMPARE(state->filteredArtifacts().size(), 1);
    QCOMPARE(state->filteredArtifacts().first().storageKey, u"gallery/b.png"_s);
    // While the hidden list reloads every entry counts as hidden.
    fixture.session.service.route("GET",
                                  "/api/content-reports",
                                  FakeResponse::json({{"keys", Json::array()}}).withDelay(300));
    // The refresh runs detached because awaiting it would step over the loading state that is
    // checked next; the delayed answer keeps that state open.
    runDetached(state->refreshGallery());
    QTRY_VERIFY(state->reportedContent()->isLoading());
    QVERIFY(state->filteredArtifacts().isEmpty());
    QTRY_VERIFY(!state->reportedContent()->isLoading());
}

void TestImageGallery::deletingTheLastPagesOnlyEntryMovesBack()
{
    ImageStateFixture fixture;
    fixture.session.service.route(
        "GET", "/api/media/artifacts", FakeResponse::json(page(0, 7, std::nullopt)));
    fixture.session.service.route(
        "DELETE", "/api/media/artifacts", FakeResponse::json({{"deleted", true}}));
    auto state = fixture.loadedState();
    QTRY_VERIFY(state->reportedContent()->isLoaded());
    // The lambda captures nothing on purpose of lifetime: captures of a coroutine lambda live in
    // the lambda object and not in the coroutine's own frame.
    state->setDeleteConfirmation([]() -> QCoro::Task<bool> { co_return true; });
    awaitTask(state->nextHistoryPage());
    QCOMPARE(state->historyPage(), 1);
    // A copy is taken, because the delete removes the entry from the state while its key is still
    // needed for the check at the end.
    const ImageArtifact last = state->historyPageEntries().first();
    state->setReferences({last.reference()});
    awaitTask(state->deleteArtifact(last));
    // The seventh entry was alone on page 1, so with six left that page no longer exists. The
    // reference to the deleted picture must go as well.
    QCOMPARE(state->historyPage(), 0);
    QCOMPARE(state->artifacts().size(), 6);
    QVERIFY(state->references().isEmpty());
    const RecordedRequest sent =
        fixture.session.service.requests("DELETE", "/api/media/artifacts").first();
    QCOMPARE(sent.queryValue(u"storage_key"), last.storageKey);
}

void TestImageGallery::cancelledDeleteKeepsTheEntry()
{
    ImageStateFixture fixture;
    auto state = fixture.loadedState();
    state->setDeleteConfirmation([]() -> QCoro::Task<bool> { co_return false; });
    awaitTask(state->deleteArtifact(state->artifacts().first()));
    QCOMPARE(state->artifacts().size(), 2);
    // A refused confirmation must stop the delete before the request, not merely keep the entry in
    // the list.
    QCOMPARE(fixture.requestCount("DELETE", "/api/media/artifacts"), 0);
}

void TestImageGallery::mergeKeepsPlaceAndTakesNewerData()
{
    const QList<ImageArtifact> current{ImageArtifact::fromJson(entry(u"k/a"_s)),
                                       ImageArtifact::fromJson(entry(u"k/b"_s))};
    const QList<ImageArtifact> next{
        ImageArtifact::fromJson(entry(u"k/b"_s, u"generated"_s, u"new"_s)),
        ImageArtifact::fromJson(entry(u"k/c"_s))};
    const QList<ImageArtifact> merged = ImageArtifactListModel::merged(current, next);
    // The entry b is in both lists: it keeps row 1 but takes the new name, and c is added at the
    // end, which gives a, b, c.
    QCOMPARE(merged.size(), 3);
    QCOMPARE(merged.at(1).name, u"new"_s);
    QCOMPARE(merged.at(2).storageKey, u"k/c"_s);
    ImageArtifactListModel model;
    model.setArtifacts(current);
    model.merge(next);
    // The model's own merge must agree with the static function, and its key lookup must know the
    // added row.
    QCOMPARE(model.artifacts(), merged);
    QCOMPARE(model.rowOf(u"k/c"_s), 2);
}

void TestImageGallery::resetReplacesTheIndexAndSearchTexts()
{
    ImageArtifactListModel model;
    model.setArtifacts({ImageArtifact::fromJson(entry(u"k/a"_s, u"generated"_s, u"Alpha"_s)),
                        ImageArtifact::fromJson(entry(u"k/b"_s))});
    // These two lookups fill the tables from the first list, which the reset below has to make
    // invalid.
    QCOMPARE(model.rowOf(u"k/b"_s), 1);
    QCOMPARE(model.searchText(0).left(5), u"alpha"_s);
    // The tables are made lazily: a reset after they were used must not keep the old ones.
    model.setArtifacts({ImageArtifact::fromJson(entry(u"k/c"_s, u"generated"_s, u"Gamma"_s))});
    // A key that is not in the list gives -1; a stale table would still answer 1 here.
    QCOMPARE(model.rowOf(u"k/b"_s), -1);
    QCOMPARE(model.rowOf(u"k/c"_s), 0);
    QCOMPARE(model.searchText(0).left(5), u"gamma"_s);
    model.merge({ImageArtifact::fromJson(entry(u"k/c"_s, u"generated"_s, u"Newer"_s)),
                 ImageArtifact::fromJson(entry(u"k/a"_s))});
    QCOMPARE(model.rowCount(), 2);
    // The merge has to renew the search text of a row it updates in place, not only add rows for
    // new keys.
    QCOMPARE(model.searchText(0).left(5), u"newer"_s);
    QCOMPARE(model.rowOf(u"k/a"_s), 1);
}

QTEST_MAIN(TestImageGallery)
#include "tst_image_gallery.moc"
