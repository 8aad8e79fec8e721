/*
 * Tests the list of recent creations under the studio home, which merges projects and canvases by
 * update time, newest first, and shows six to a page. The helpers build numbered items and the
 * matching server pages, so expected orders can be worked out from the numbers. nextPage() either
 * moves on within the loaded items or first fetches more through the cursors in the workspace. The
 * remaining tests cover replaced workspaces, failures, deletion and the labels; those on sorting
 * and labels use static functions and need no service.
 */
#include "studio_service_fixture.h"

#include "features/studio/studio_creation_labels.h"
#include "features/studio/studio_recent_creations_state.h"

#include "core/strings/app_strings.h"

#include "support/manual_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Workspace = StudioRecentCreationsState::Workspace;

// A fixed instant that item times and labels count from, so results do not depend on when the
// tests run.
const QDateTime kNoon(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

// Item n of a kind, updated n minutes before noon: a larger n is older.
StudioProject project(int n, std::optional<QDateTime> updatedAt = std::nullopt)
{
    StudioProject item;
    item.id = u"p%1"_s.arg(n);
    item.creationMode = u"story_creation"_s;
    item.title = u"Project %1"_s.arg(n);
    item.updatedAt = updatedAt ? updatedAt : kNoon.addSecs(-60 * n);
    return item;
}

// Canvas n lies 30 seconds behind project n: project 2 is at 11:58:00 and canvas 2 at 11:57:30.
// Equal numbers therefore never tie, and the merged order runs p1, c1, p2, c2 and so on.
StudioCanvas canvas(int n, std::optional<QDateTime> updatedAt = std::nullopt)
{
    StudioCanvas item;
    item.id = u"c%1"_s.arg(n);
    item.title = u"Canvas %1"_s.arg(n);
    item.updatedAt = updatedAt ? updatedAt : kNoon.addSecs(-60 * n - 30);
    return item;
}

// The item must have an update time, since it is read without a check. ISODate drops milliseconds,
// which loses nothing here because all the times are whole seconds.
Json projectJson(const StudioProject &item)
{
    return Json{{"id", item.id},
                {"creationMode", "story_creation"},
                {"title", item.title},
                {"updatedAt", item.updatedAt->toUTC().toString(Qt::ISODate)}};
}

Json canvasJson(const StudioCanvas &item)
{
    return Json{{"id", item.id},
                {"title", item.title},
                {"updatedAt", item.updatedAt->toUTC().toString(Qt::ISODate)}};
}

// Each call makes a new object, even for equal content, and the state tells workspaces apart by
// object. A missing cursor means that there is nothing more to fetch of that kind.
Workspace workspaceOf(QList<StudioProject> projects,
                      QList<StudioCanvas> canvases,
                      std::optional<QString> projectCursor = std::nullopt,
                      std::optional<QString> canvasCursor = std::nullopt)
{
    StudioWorkspace workspace;
    workspace.projects = std::move(projects);
    workspace.canvases = std::move(canvases);
    workspace.nextProjectCursor = std::move(projectCursor);
    workspace.nextCanvasCursor = std::move(canvasCursor);
    return std::make_shared<const StudioWorkspace>(std::move(workspace));
}

// Both ends are included: projects(1, 4) gives four items, and a start above the end gives an
// empty list.
QList<StudioProject> projects(int from, int to)
{
    QList<StudioProject> list;
    for (int n = from; n <= to; ++n)
        list.append(project(n));
    return list;
}

QList<StudioCanvas> canvases(int from, int to)
{
    QList<StudioCanvas> list;
    for (int n = from; n <= to; ++n)
        list.append(canvas(n));
    return list;
}

QStringList ids(const QList<StudioCreationListItem> &items)
{
    QStringList list;
    for (const StudioCreationListItem &item : items)
        list.append(item.id());
    return list;
}

// Without a next cursor the key is left out of the page altogether, which marks it as the last of
// its kind.
Json projectPage(const QList<StudioProject> &items, const char *next)
{
    Json list = Json::array();
    for (const StudioProject &item : items)
        list.push_back(projectJson(item));
    Json page{{"projects", list}};
    if (next)
        page["nextCursor"] = next;
    return page;
}

Json canvasPage(const QList<StudioCanvas> &items, const char *next)
{
    Json list = Json::array();
    for (const StudioCanvas &item : items)
        list.push_back(canvasJson(item));
    Json page{{"canvases", list}};
    if (next)
        page["nextCursor"] = next;
    return page;
}

// Limits a route to requests that carry this cursor, so a fetch gets the page only if it passes on
// the cursor it was given.
FakeRouteMatch cursor(const QString &value)
{
    return FakeRouteMatch{.query = {{u"cursor"_s, value}}, .body = {}, .bodyKeys = {}};
}

} // namespace

// The recent creations of the studio home against the fake service: order, local paging,
// fetching both kinds at once, the generation, failures and the update-time labels.
class TstStudioRecentCreations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sevenEntriesPageLocally();
    void sixOrFewerShowNoBar();
    void twelveOfEachFetchBothKindsAtOnce();
    void repeatedCursorEndsItsKind();
    void knownIdTakesTheNewRecordInPlace();
    void newWorkspaceDropsARunningFetch();
    void sameWorkspaceObjectChangesNothing();
    void failingFetchKeepsThePage();
    void refreshAppliesTheHomesWorkspace();
    void deletionFitsThePage();
    void undatedItemsSortLast();
    void equalTimesKeepTheirOrderAcrossAMerge();
    void updatedLabel_data();
    void updatedLabel();
    void stageLabels();
};

// Four projects and three canvases make seven items: six on the first page and one on the second.
// With no cursors, paging never asks the server.
void TstStudioRecentCreations::sevenEntriesPageLocally()
{
    StudioServiceFixture fixture;
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 4), canvases(1, 3)), {});
    QCOMPARE(state.visibleItems().size(), 6);
    QVERIFY(state.showsPagination());
    QVERIFY(state.hasNextPage());
    // nextPage() is a task even when the items are already loaded, so it is awaited in both cases;
    // previousPage() is a plain call.
    awaitTask(state.nextPage());
    QCOMPARE(state.page(), 1);
    QCOMPARE(state.visibleItems().size(), 1);
    QVERIFY(!state.hasNextPage());
    state.previousPage();
    QCOMPARE(state.page(), 0);
    QCOMPARE(fixture.service.requestCount(), 0);
}

// Exactly six is the boundary: one full page, nothing behind it and no bar.
void TstStudioRecentCreations::sixOrFewerShowNoBar()
{
    StudioServiceFixture fixture;
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 3), canvases(1, 3)), {});
    QVERIFY(!state.hasNextPage());
    QVERIFY(!state.showsPagination());
}

void TstStudioRecentCreations::twelveOfEachFetchBothKindsAtOnce()
{
    StudioServiceFixture fixture;
    // Projects answer 300 ms late and canvases at once, which leaves a moment with only one of the
    // two answers in.
    fixture.service.route("GET",
                          "/api/studio/projects",
                          cursor(u"pc1"_s),
                          FakeResponse::json(projectPage(projects(13, 24), "pc2")).withDelay(300));
    fixture.service.route("GET",
                          "/api/studio/canvases",
                          cursor(u"cc1"_s),
                          FakeResponse::json(canvasPage(canvases(13, 24), nullptr)));
    // Twelve of each kind are loaded and both have a cursor, so each kind can hold more than is
    // known yet.
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 12), canvases(1, 12), u"pc1"_s, u"cc1"_s), {});
    const QStringList all = ids(state.items());
    // The second page, items 7 to 12 of the merged order, needs no request.
    awaitTask(state.nextPage());
    QCOMPARE(state.page(), 1);
    QCOMPARE(ids(state.visibleItems()), all.mid(6, 6));
    QCOMPARE(fixture.service.requestCount(), 0);

    // The third page reaches item 18. Those first eighteen could in principle all be of one kind,
    // of which only twelve are loaded, so this step fetches although 24 items are there.
    QCoro::Task<> fetching = state.nextPage();
    // Both pages are asked for before either answers, and nothing merges until both have.
    QVERIFY(fixture.service.waitForRequests(2));
    QVERIFY(state.loadingMore());
    // The canvases alone must not be merged while the projects are missing, or the order would
    // shift twice.
    QCOMPARE(state.canvases().size(), 12);
    awaitTask(std::move(fetching));
    QCOMPARE(fixture.service.requests("GET", "/api/studio/projects").size(), 1);
    QCOMPARE(fixture.service.requests("GET", "/api/studio/canvases").size(), 1);
    QCOMPARE(state.projects().size(), 24);
    QCOMPARE(state.canvases().size(), 24);
    // Each kind keeps its own cursor: projects can go on from pc2, while canvases are finished.
    QCOMPARE(state.nextProjectCursor(), std::optional<QString>(u"pc2"_s));
    QCOMPARE(state.nextCanvasCursor(), std::nullopt);
    // The page moves on only after the merge, so the new page is cut from the complete order.
    QCOMPARE(state.page(), 2);
    QVERIFY(!state.loadingMore());
    QCOMPARE(ids(state.visibleItems()), ids(state.items()).mid(12, 6));
}

void TstStudioRecentCreations::repeatedCursorEndsItsKind()
{
    StudioServiceFixture fixture;
    // The server answers the cursor with itself: the kind ends instead of asking for ever.
    fixture.service.route("GET",
                          "/api/studio/projects",
                          cursor(u"same"_s),
                          FakeResponse::json(projectPage(projects(8, 9), "same")));
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 7), {}, u"same"_s), {});
    // Seven projects and the two fetched ones give nine, so the second page holds three. Had the
    // repeated cursor been kept, there would seem to be a next page again and again.
    awaitTask(state.nextPage());
    QCOMPARE(fixture.service.requests("GET", "/api/studio/projects").size(), 1);
    QCOMPARE(state.nextProjectCursor(), std::nullopt);
    QCOMPARE(state.projects().size(), 9);
    QCOMPARE(state.page(), 1);
    QCOMPARE(state.visibleItems().size(), 3);
    QVERIFY(!state.hasNextPage());
}

// A fetched page may repeat an item that is already loaded. It must replace the old record where
// it stands, not appear a second time.
void TstStudioRecentCreations::knownIdTakesTheNewRecordInPlace()
{
    StudioServiceFixture fixture;
    StudioProject renamed = project(2);
    renamed.title = u"Renamed"_s;
    fixture.service.route("GET",
                          "/api/studio/projects",
                          cursor(u"next"_s),
                          FakeResponse::json(projectPage({renamed, project(9)}, nullptr)));
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 7), {}, u"next"_s), {});
    awaitTask(state.nextPage());
    QStringList projectIds;
    for (const StudioProject &item : state.projects())
        projectIds.append(item.id);
    // Seven known projects plus a page of two give eight, not nine: p2 was only updated and p9 is
    // new.
    QCOMPARE(projectIds,
             (QStringList{u"p1"_s, u"p2"_s, u"p3"_s, u"p4"_s, u"p5"_s, u"p6"_s, u"p7"_s, u"p9"_s}));
    QCOMPARE(state.projects().at(1).title, u"Renamed"_s);
}

void TstStudioRecentCreations::newWorkspaceDropsARunningFetch()
{
    StudioServiceFixture fixture;
    fixture.service.route("GET",
                          "/api/studio/projects",
                          cursor(u"next"_s),
                          FakeResponse::json(projectPage(projects(8, 12), nullptr)).withDelay(300));
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 7), {}, u"next"_s), {});
    QCoro::Task<> fetching = state.nextPage();
    QVERIFY(fixture.service.waitForRequests(1));
    const Workspace created = workspaceOf(projects(1, 2), {});
    // Replacing the workspace ends the loading state at once, without waiting for the running
    // request.
    state.setWorkspace(created);
    QVERIFY(!state.loadingMore());
    // The old task still has to run to its end. Its answer, p8 to p12, belongs to the dropped
    // workspace and must not reach the two new projects.
    awaitTask(std::move(fetching));
    QCOMPARE(state.projects().size(), 2);
    QCOMPARE(state.page(), 0);
    QVERIFY(!state.loadingMore());
    QVERIFY(!state.error());
}

// setWorkspace() compares by object and not by content, so handing over the same workspace again
// does not throw the user back to the first page.
void TstStudioRecentCreations::sameWorkspaceObjectChangesNothing()
{
    StudioServiceFixture fixture;
    const Workspace workspace = workspaceOf(projects(1, 7), {});
    StudioRecentCreationsState state(*fixture.studio, workspace, {});
    awaitTask(state.nextPage());
    QCOMPARE(state.page(), 1);
    // Created after the paging, so it counts only what setWorkspace() emits.
    QSignalSpy changes(&state, &StudioRecentCreationsState::changed);
    state.setWorkspace(workspace);
    QCOMPARE(state.page(), 1);
    QCOMPARE(changes.size(), 0);
    // Equal content in a new object is a new workspace.
    state.setWorkspace(workspaceOf(projects(1, 7), {}));
    QCOMPARE(state.page(), 0);
}

void TstStudioRecentCreations::failingFetchKeepsThePage()
{
    StudioServiceFixture fixture;
    fixture.service.route("GET",
                          "/api/studio/projects",
                          cursor(u"next"_s),
                          FakeResponse::error(500, u"boom"_s, u"Listing failed"_s));
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 7), {}, u"next"_s), {});
    // The failure does not come out of the task as an exception; it ends up as text in error().
    awaitTask(state.nextPage());
    QCOMPARE(state.error(), std::optional<QString>(u"Listing failed"_s));
    QCOMPARE(state.page(), 0);
    QVERIFY(!state.loadingMore());
    // The next page stays on offer after a failure, so the same step can be tried again.
    QVERIFY(state.hasNextPage());
    QCOMPARE(state.projects().size(), 7);
}

void TstStudioRecentCreations::refreshAppliesTheHomesWorkspace()
{
    StudioServiceFixture fixture;
    const Workspace reloaded = workspaceOf(projects(1, 3), {});
    StudioRecentCreationsState::Callbacks callbacks;
    // Stands in for the home's reload. The workspace is captured by value, so the callback shares
    // ownership of it and the last check can compare the very same object.
    callbacks.refresh = [reloaded]() -> QCoro::Task<Workspace> {
        co_return reloaded;
    };
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 7), {}), std::move(callbacks));
    // Goes to the second page first, otherwise the return to page 0 would prove nothing.
    awaitTask(state.nextPage());
    awaitTask(state.refresh());
    QCOMPARE(state.page(), 0);
    QCOMPARE(state.projects().size(), 3);
    QCOMPARE(state.workspace(), reloaded);
}

void TstStudioRecentCreations::deletionFitsThePage()
{
    StudioServiceFixture fixture;
    StudioRecentCreationsState::Callbacks callbacks;
    // Answers that the deletion went through, which is what lets the state drop the item from its
    // list.
    callbacks.deleteProject = [](StudioProject) -> QCoro::Task<bool> {
        co_return true;
    };
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(projects(1, 7), {}), std::move(callbacks));
    awaitTask(state.nextPage());
    QCOMPARE(state.page(), 1);
    // Seven items minus one leaves six, a single page. Page 1 no longer exists, so the state has
    // to fall back to page 0.
    awaitTask(state.deleteProject(project(7)));
    QCOMPARE(state.projects().size(), 6);
    QCOMPARE(state.page(), 0);
}

void TstStudioRecentCreations::undatedItemsSortLast()
{
    // Project 1 would be the newest of the three at 11:59. Without a date it goes behind p2 at
    // 11:58 and even behind c5 at 11:54:30.
    StudioProject undated = project(1);
    undated.updatedAt.reset();
    const QList<StudioCreationListItem> items =
        StudioRecentCreationsState::sortedCreations({undated, project(2)}, {canvas(5)});
    QCOMPARE(ids(items), (QStringList{u"p2"_s, u"c5"_s, u"p1"_s}));
    const AppStrings &english = AppStrings::english();
    QCOMPARE(StudioCreationLabels::updatedLabel(english, std::nullopt, kNoon),
             u"Recently updated"_s);
}

// With equal times the order must be stable, or items could jump between pages whenever more are
// fetched.
void TstStudioRecentCreations::equalTimesKeepTheirOrderAcrossAMerge()
{
    StudioServiceFixture fixture;
    // Everything at the same time: canvases first, then projects, each in list order.
    const QList<StudioProject> firstProjects = {project(1, kNoon), project(2, kNoon)};
    const QList<StudioCanvas> firstCanvases = {
        canvas(1, kNoon), canvas(2, kNoon), canvas(3, kNoon), canvas(4, kNoon), canvas(5, kNoon)};
    fixture.service.route("GET",
                          "/api/studio/projects",
                          cursor(u"more"_s),
                          FakeResponse::json(projectPage({project(3, kNoon)}, nullptr)));
    StudioRecentCreationsState state(
        *fixture.studio, workspaceOf(firstProjects, firstCanvases, u"more"_s), {});
    // Five canvases and p1 fill the first page, which leaves p2 for the second.
    const QStringList firstPage = ids(state.visibleItems());
    QCOMPARE(firstPage, (QStringList{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s, u"c5"_s, u"p1"_s}));
    awaitTask(state.nextPage());
    QCOMPARE(state.page(), 1);
    // The merge appended p3: the first page's boundary did not move.
    QCOMPARE(ids(state.items()).mid(0, 6), firstPage);
    QCOMPARE(ids(state.visibleItems()), (QStringList{u"p2"_s, u"p3"_s}));
}

void TstStudioRecentCreations::updatedLabel_data()
{
    QTest::addColumn<int>("secondsAgo");
    QTest::addColumn<QString>("expected");
    const QDateTime base = kNoon;
    // Builds the expected date in local time, so the rows hold in any time zone. A negative value
    // means the future: -30 gives noon plus 30 seconds.
    const auto shortDate = [&base](int secondsAgo) {
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(base.addSecs(-secondsAgo).toLocalTime().date(), QLocale::ShortFormat);
    };
    // Below a minute it is "just now". From 60 seconds on the label counts whole hours but shows
    // at least 1, so one minute already reads 1h.
    QTest::newRow("59 s") << 59 << u"Updated just now"_s;
    QTest::newRow("60 s") << 60 << u"Updated 1h ago"_s;
    // Hours are rounded down: 9000 seconds are 2.5 hours and read 2h, and 86340 seconds, one
    // minute short of a day, still read 23h.
    QTest::newRow("2 h 30") << 9000 << u"Updated 2h ago"_s;
    QTest::newRow("23 h 59") << 86340 << u"Updated 23h ago"_s;
    // From exactly 24 hours the label turns into a short date. A time ahead of now gets the date
    // as well, not "just now".
    QTest::newRow("24 h") << 86400 << shortDate(86400);
    QTest::newRow("30 s ahead") << -30 << shortDate(-30);
}

void TstStudioRecentCreations::updatedLabel()
{
    QFETCH(int, secondsAgo);
    QFETCH(QString, expected);
    ManualClock clock(kNoon);
    // The label takes the current time as an argument, so both ends of the span come from the
    // test's own clock and not from the system's.
    const QDateTime updated = clock.wallTime().addSecs(-secondsAgo);
    QCOMPARE(StudioCreationLabels::updatedLabel(AppStrings::english(), updated, clock.wallTime()),
             expected);
}

void TstStudioRecentCreations::stageLabels()
{
    const AppStrings &english = AppStrings::english();
    QCOMPARE(StudioCreationLabels::projectStageLabel(english, u"storyboard"_s), u"Storyboard"_s);
    QCOMPARE(StudioCreationLabels::projectStageLabel(english, u"script"_s), u"Script"_s);
    // A project without a stage is labelled like one in the script stage.
    QCOMPARE(StudioCreationLabels::projectStageLabel(english, QString()), u"Script"_s);
    // This is the template's own name; the title suggested for a new canvas of this kind is the
    // longer "Video recreation canvas".
    QCOMPARE(
        StudioCreationLabels::canvasTemplateTitle(english, StudioCanvasTemplate::videoRecreation),
        u"Video recreation"_s);
}

QTEST_MAIN(TstStudioRecentCreations)
#include "tst_studio_recent_creations.moc"
