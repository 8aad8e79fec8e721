/*
 * Runs StudioService against a fake HTTP service. A typical test routes canned answers, drives one
 * service coroutine to its end with awaitTask or apiFailureOf, then compares the decoded result
 * and the recorded request. Bodies are compared byte for byte, so member order and number format
 * count as part of the contract. The fixture pins the clock to 1767225600123456 and lets a test
 * choose the random values, so idempotency keys can be checked in full. It is rebuilt for every
 * test and data row, so routes must be set again before the call that needs them.
 */
#include "studio_service_fixture.h"

#include "support/json_compare.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

Json j(const char *text)
{
    return Json::parse(text);
}

// An id with every kind of character a path segment must carry safely.
const QString kAwkwardId = u"a b/c?d#!*'()故事"_s;
// kAwkwardId as it must appear in a raw request target. Space, slash, question mark and hash are
// escaped, the marks !*'() stay as they are, and the two Chinese characters become their three
// UTF-8 bytes each. A bare slash would split the id into two segments, and a bare question mark
// would start the query.
const QByteArray kAwkwardSegment = "a%20b%2Fc%3Fd%23!*'()%E6%95%85%E4%BA%8B";

// Kept as text, so each user parses it with j() when building its route. Tests read back the id,
// the title and lockVersion 5, so changing a value here means changing their expectations too.
const char *kProject = R"({"project":{"id":"p1","creationMode":"story_creation","title":"Tide",
    "lockVersion":5}})";

using Call = std::function<QCoro::Task<>(StudioService &)>;

// Wraps a task with a result into one without, so that service methods with different result types
// fit the one signature Call. The task is taken by value and so lives in this coroutine's frame
// until it ends. An exception from the inner task passes through co_await, which
// invalidSingleRecord relies on to see the failure.
template <typename T> QCoro::Task<> ignoringResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// Has source, plan and script heads but no full story head. The gap is deliberate input for
// adoptSendsMissingHeadsAsNull, which expects a null in its place.
StudioStoryWorkspace workspaceWithHeads()
{
    return StudioStoryWorkspace::fromJson(j(R"({"workspace":{"heads":{
        "story.source":{"id":"h-source"},"story.plan":{"id":"h-plan"},
        "story.script":{"id":"h-script"}}}})"));
}

// The two nodes are incomplete in opposite ways: n1 has a type but no kind in its data, n2 has a
// kind but no type, position or width. The edge has neither role nor data. saveCanvasGraphBody
// depends on these gaps to see what the service fills in when it writes the graph.
StudioCanvasGraph sampleGraph()
{
    return StudioCanvasGraph::fromJson(j(R"({
        "canvas":{"id":"c1","lockVersion":7,"viewport":{"x":240,"y":-10.5,"zoom":1}},
        "nodes":[{"id":"n1","type":"image","position":{"x":240,"y":80},"width":320,
                  "data":{"title":"Hero"}},
                 {"id":"n2","data":{"kind":"text","content":"Once"}}],
        "edges":[{"id":"e1","source":"n1","target":"n2","sourceHandle":"out"}]})"));
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot whose name ends
// in _data is not a test itself: it fills the table of rows for the slot with the same name
// without that ending, so the two names must be changed together.
class TestStudioService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void projectPageKeepsOnlyStoryProjects();
    void pageCursor_data();
    void pageCursor();
    void canvasPageIsNotFiltered();
    void writesAndTheirKeys_data();
    void writesAndTheirKeys();
    void keysDifferWithinOneMicrosecond();
    void keysFromTheSystemSource();
    void repeatAfterRefreshCarriesOneKey();
    void createStoryProjectTrimsTheTitle();
    void createCanvasLocale_data();
    void createCanvasLocale();
    void invalidSingleRecord_data();
    void invalidSingleRecord();
    void emptyWholeBodies();
    void readsRecords();
    void updateProjectStage_data();
    void updateProjectStage();
    void adoptSendsMissingHeadsAsNull();
    void generateStoryLeavesOutBlanks();
    void generateStoryWithEveryValue();
    void saveCanvasGraphBody();
    void idsAreEncodedAsOneSegment_data();
    void idsAreEncodedAsOneSegment();
    void loadWorkspace();
    void loadWorkspaceFailsWhenOnePageFails();
    void loadWorkspaceRaisesTheEarliestFailure_data();
    void loadWorkspaceRaisesTheEarliestFailure();
    void failuresPassUnchanged();
    void workflowUsesTheSameClient();

private:
    // Replaced by init() before each run, so a reference into the fixture must not be kept from
    // one test to the next.
    std::unique_ptr<StudioServiceFixture> m_fixture;
};

// Qt Test calls this before every test function and again before every data row. That is why
// counts such as requestCount() start afresh and can be compared with exact numbers. The new
// fixture is built before the assignment destroys the old one, so both exist for a moment.
void TestStudioService::init()
{
    m_fixture = std::make_unique<StudioServiceFixture>();
}

void TestStudioService::projectPageKeepsOnlyStoryProjects()
{
    // Five entries, two of which survive. "novel" has the right creation mode but is dropped for
    // its ai_novel tab, "other" is dropped for its mode, and the plain string is skipped without
    // failing the page. "tabbed" shows that having a hubTab is not in itself a reason to be
    // dropped.
    m_fixture->service.route("GET", "/api/studio/projects", FakeResponse::json(j(R"({
        "projects":[
            {"id":"story","creationMode":"story_creation"},
            {"id":"novel","creationMode":"story_creation","metadata":{"hubTab":"ai_novel"}},
            {"id":"other","creationMode":"short_drama"},
            "not a map",
            {"id":"tabbed","creationMode":"story_creation","metadata":{"hubTab":"studio"}}],
        "nextCursor":"cursor-2"})")));
    const StudioProjectPage page = awaitTask(m_fixture->studio->loadProjectPage());
    QCOMPARE(page.projects.size(), 2);
    QCOMPARE(page.projects[0].id, u"story"_s);
    QCOMPARE(page.projects[1].id, u"tabbed"_s);
    QCOMPARE(page.nextCursor, std::optional<QString>(u"cursor-2"_s));

    // Filtered down to nothing, the page still leads on.
    m_fixture->service.route("GET", "/api/studio/projects", FakeResponse::json(j(R"({
        "projects":[{"id":"other","creationMode":"short_drama"}],"nextCursor":"cursor-3"})")));
    // Callers must go by nextCursor, not by the number of projects, to know whether more pages
    // follow. Stopping at an empty list would hide story projects further on.
    const StudioProjectPage empty = awaitTask(m_fixture->studio->loadProjectPage(u"cursor-2"_s));
    QVERIFY(empty.projects.isEmpty());
    QCOMPARE(empty.nextCursor, std::optional<QString>(u"cursor-3"_s));
}

void TestStudioService::pageCursor_data()
{
    QTest::addColumn<bool>("canvases");
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<QByteArray>("target");

    // The same three cases run for both lists, giving six rows. An empty cursor must produce the
    // same target as none at all, with no trailing "cursor=". In the last case "n+1 &x" becomes
    // "n%2B1%20%26x": an unescaped & would start another parameter, and + is often read as a space
    // in a query.
    for (const bool canvases : {false, true}) {
        const QByteArray path = canvases ? "/api/studio/canvases" : "/api/studio/projects";
        const char *kind = canvases ? "canvases" : "projects";
        QTest::addRow("%s without cursor", kind)
            << canvases << QString() << path + "?status=active&limit=12";
        QTest::addRow("%s with an empty cursor", kind)
            << canvases << u""_s << path + "?status=active&limit=12";
        QTest::addRow("%s with a cursor", kind)
            << canvases << u"n+1 &x"_s << path + "?status=active&limit=12&cursor=n%2B1%20%26x";
    }
}

void TestStudioService::pageCursor()
{
    QFETCH(bool, canvases);
    QFETCH(QString, cursor);
    QFETCH(QByteArray, target);
    // An empty object is enough of an answer, since a page without its list is still accepted.
    // Routes are matched by path without the query, so one route per list serves all the rows.
    m_fixture->service.route("GET", "/api/studio/projects", FakeResponse::json(Json::object()));
    m_fixture->service.route("GET", "/api/studio/canvases", FakeResponse::json(Json::object()));
    // A null cursor in the row means calling without an argument, which exercises the default
    // parameter. The empty cursor is not null, so it is passed on explicitly.
    if (canvases)
        awaitTask(cursor.isNull() ? m_fixture->studio->loadCanvasPage()
                                  : m_fixture->studio->loadCanvasPage(cursor));
    else
        awaitTask(cursor.isNull() ? m_fixture->studio->loadProjectPage()
                                  : m_fixture->studio->loadProjectPage(cursor));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, u"GET"_s);
    QCOMPARE(request.target, target);
    // Page loads are reads and carry no idempotency key, unlike the writes listed in
    // writesAndTheirKeys_data.
    QVERIFY(!request.hasHeader("idempotency-key"));
}

// The counterpart of projectPageKeepsOnlyStoryProjects: the ai_novel tab does not remove a canvas.
// The entry that is not an object is still skipped, which leaves two of three, and an empty
// nextCursor is read as no further page.
void TestStudioService::canvasPageIsNotFiltered()
{
    m_fixture->service.route("GET", "/api/studio/canvases", FakeResponse::json(j(R"({
        "canvases":[{"id":"c1","metadata":{"hubTab":"ai_novel"}},{"id":"c2"},[]],
        "nextCursor":""})")));
    const StudioCanvasPage page = awaitTask(m_fixture->studio->loadCanvasPage());
    QCOMPARE(page.canvases.size(), 2);
    QCOMPARE(page.canvases[1].id, u"c2"_s);
    QCOMPARE(page.nextCursor, std::optional<QString>());
}

// One row per write that sends an idempotency key, each with its own key prefix. The adopt row
// uses different ids for candidate and project, so it also pins the argument order: candidate
// first, project second.
void TestStudioService::writesAndTheirKeys_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("create project") << Call([](StudioService &studio) {
        return ignoringResult(studio.createStoryProject(u"Tide"_s));
    }) << u"POST"_s << QByteArray("/api/studio/projects")
                                    << u"studio-project"_s;
    QTest::newRow("create canvas") << Call([](StudioService &studio) {
        return ignoringResult(
            studio.createCanvas(u"en"_s, StudioCanvasTemplate::blank, u"Board"_s));
    }) << u"POST"_s << QByteArray("/api/studio/canvases")
                                   << u"studio-canvas"_s;
    QTest::newRow("delete canvas")
        << Call([](StudioService &studio) { return studio.deleteCanvas(u"c1"_s); }) << u"DELETE"_s
        << QByteArray("/api/studio/canvases/c1") << u"studio-canvas-delete"_s;
    QTest::newRow("delete project")
        << Call([](StudioService &studio) { return studio.deleteProject(u"p1"_s); }) << u"DELETE"_s
        << QByteArray("/api/studio/projects/p1") << u"studio-project-delete"_s;
    QTest::newRow("adopt candidate") << Call([](StudioService &studio) {
        return studio.adoptStoryCandidate(u"k1"_s, u"p1"_s, StudioStoryWorkspace());
    }) << u"POST"_s << QByteArray("/api/studio/projects/p1/story-candidates/k1/adopt")
                                     << u"studio-story-adopt"_s;
    QTest::newRow("generate story") << Call([](StudioService &studio) {
        return ignoringResult(
            studio.generateStory(std::nullopt, StudioStoryGenerationInput(), u"p1"_s));
    }) << u"POST"_s << QByteArray("/api/studio/projects/p1/commands/generate-story")
                                    << u"studio-story-generate"_s;
    QTest::newRow("save graph") << Call([](StudioService &studio) {
        return ignoringResult(studio.saveCanvasGraph(sampleGraph()));
    }) << u"PUT"_s << QByteArray("/api/studio/canvases/c1/graph")
                                << u"studio-canvas-graph"_s;
}

void TestStudioService::writesAndTheirKeys()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QByteArray, target);
    QFETCH(QString, prefix);
    // Carries a project, a canvas and a job at once, so whichever record a row's call reads is
    // there. The deletes and the adoption return no value.
    const Json answer = j(R"({"project":{"id":"p1"},"canvas":{"id":"c1"},"job":{"id":"j1"}})");
    m_fixture->service.route(method, QString::fromLatin1(target), FakeResponse::json(answer));
    // Leading zeros stay: every value is written with 8 digits.
    m_fixture->randoms = {0x1, 0xabcdef01, 0x0fffffff, 0xffffffff};
    awaitTask(call(*m_fixture->studio));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    // The key is prefix, microseconds and four 32-bit values in hex, joined by colons. Here the
    // last part is 00000001, abcdef01, 0fffffff and ffffffff run together, 32 digits in all.
    // Without the padding, different values could join to the same text.
    QCOMPARE(QString::fromUtf8(request.header("idempotency-key")),
             prefix + u":1767225600123456:00000001abcdef010fffffffffffffff"_s);
}

// Both creations see the same pinned time, so the keys can differ only in their random part. The
// test leaves the fixture's random values at their default, which has to vary between the two
// calls.
void TestStudioService::keysDifferWithinOneMicrosecond()
{
    m_fixture->service.route("POST", "/api/studio/projects", FakeResponse::json(j(kProject)));
    awaitTask(m_fixture->studio->createStoryProject(u"One"_s));
    awaitTask(m_fixture->studio->createStoryProject(u"Two"_s));
    const QList<RecordedRequest> requests =
        m_fixture->service.requests("POST", "/api/studio/projects");
    QCOMPARE(requests.size(), 2);
    const QByteArray first = requests[0].header("idempotency-key");
    const QByteArray second = requests[1].header("idempotency-key");
    QVERIFY(first.startsWith("studio-project:1767225600123456:"));
    QVERIFY(second.startsWith("studio-project:1767225600123456:"));
    QVERIFY(first != second);
}

void TestStudioService::keysFromTheSystemSource()
{
    const StudioKeySource system = StudioKeySource::system();
    // This test reads the real clock and random source, so it can check only the shape: decimal
    // digits, then exactly 32 lowercase hex digits. The digits are captured for the length check
    // at the end. Sixteen digits hold from 10^15 microseconds, reached in 2001, up to 10^16,
    // reached in 2286, so a machine clock outside that span fails the test.
    const QRegularExpression shape(u"^studio-canvas:(\\d+):[0-9a-f]{32}$"_s);
    const QString first = system.idempotencyKey(u"studio-canvas");
    const QString second = system.idempotencyKey(u"studio-canvas");
    const QRegularExpressionMatch match = shape.match(first);
    QVERIFY2(match.hasMatch(), qPrintable(first));
    QVERIFY(shape.match(second).hasMatch());
    QVERIFY(first != second);
    // Microseconds since the epoch: sixteen digits for the coming centuries.
    QCOMPARE(match.captured(1).size(), 16);
}

void TestStudioService::repeatAfterRefreshCarriesOneKey()
{
    // The answers are given out in order: the first attempt meets a 401, and the one after the
    // session refresh succeeds.
    m_fixture->service.routeSequence(
        "POST",
        "/api/studio/canvases",
        {FakeResponse::error(401, u"expired"_s, u"Expired"_s),
         FakeResponse::json(j(R"({"canvas":{"id":"c9","lockVersion":1}})"))});
    const StudioCanvas canvas = awaitTask(
        m_fixture->studio->createCanvas(u"zh"_s, StudioCanvasTemplate::storyProject, u"板"_s));
    QCOMPARE(canvas.id, u"c9"_s);
    const QList<RecordedRequest> requests =
        m_fixture->service.requests("POST", "/api/studio/canvases");
    QCOMPARE(requests.size(), 2);
    QCOMPARE(m_fixture->session.refreshCount, 1);
    QCOMPARE(requests[0].header("authorization"), QByteArray("Bearer old"));
    QCOMPARE(requests[1].header("authorization"), QByteArray("Bearer new"));
    QVERIFY(requests[0].header("idempotency-key").startsWith("studio-canvas:"));
    // The key must be made once per call, before the first attempt, and reused with the same body.
    // A key made anew for each attempt would make the repeat look like a second creation, and the
    // server could end up with two canvases.
    QCOMPARE(requests[1].header("idempotency-key"), requests[0].header("idempotency-key"));
    QCOMPARE(requests[1].body, requests[0].body);
}

void TestStudioService::createStoryProjectTrimsTheTitle()
{
    m_fixture->service.route("POST", "/api/studio/projects", FakeResponse::json(j(kProject)));
    const StudioProject project =
        awaitTask(m_fixture->studio->createStoryProject(u"  \tTide of 潮汐 \n"_s));
    QCOMPARE(project.id, u"p1"_s);
    QCOMPARE(project.lockVersion, 5);
    QCOMPARE(m_fixture->service.lastRequest().body,
             u"{\"title\":\"Tide of 潮汐\",\"creationMode\":\"story_creation\"}"_s.toUtf8());
}

// The locale sent is "zh" for exactly the code "zh". The rows for "zh_CN" and for an empty code
// both expect "en", so a caller has to pass the bare language code. The rows also pin how the
// three template values are spelled in the body.
void TestStudioService::createCanvasLocale_data()
{
    QTest::addColumn<QString>("languageCode");
    QTest::addColumn<StudioCanvasTemplate>("canvasTemplate");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("zh") << u"zh"_s << StudioCanvasTemplate::videoRecreation
                        << QByteArray(R"({"title":"Board","template":"video_recreation",)"
                                      R"("locale":"zh"})");
    QTest::newRow("en") << u"en"_s << StudioCanvasTemplate::blank
                        << QByteArray(R"({"title":"Board","template":"blank","locale":"en"})");
    QTest::newRow("zh_CN is not zh")
        << u"zh_CN"_s << StudioCanvasTemplate::storyProject
        << QByteArray(R"({"title":"Board","template":"story_project","locale":"en"})");
    QTest::newRow("empty") << QString() << StudioCanvasTemplate::blank
                           << QByteArray(R"({"title":"Board","template":"blank","locale":"en"})");
}

void TestStudioService::createCanvasLocale()
{
    QFETCH(QString, languageCode);
    QFETCH(StudioCanvasTemplate, canvasTemplate);
    QFETCH(QByteArray, body);
    m_fixture->service.route(
        "POST", "/api/studio/canvases", FakeResponse::json(j(R"({"canvas":{"id":"c1"}})")));
    // The title is padded with spaces although the expected bodies say "Board", so each row checks
    // trimming as well.
    awaitTask(m_fixture->studio->createCanvas(languageCode, canvasTemplate, u" Board "_s));
    QCOMPARE(m_fixture->service.lastRequest().body, body);
}

// Answers that arrive with success but do not hold the expected record. What matters is that the
// member is an object: idsAreEncodedAsOneSegment shows that an empty object is accepted, while
// here a list, a text, a null or a missing member is not.
void TestStudioService::invalidSingleRecord_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("answer");

    const Call create = [](StudioService &studio) {
        return ignoringResult(studio.createStoryProject(u"Tide"_s));
    };
    QTest::newRow("no project") << u"POST"_s << u"/api/studio/projects"_s << create
                                << QByteArray(R"({"canvas":{}})");
    // The list holds a usable project, yet it must not be unwrapped.
    QTest::newRow("project as a list") << u"POST"_s << u"/api/studio/projects"_s << create
                                       << QByteArray(R"({"project":[{"id":"p1"}]})");
    QTest::newRow("project as text")
        << u"POST"_s << u"/api/studio/projects"_s << create << QByteArray(R"({"project":"p1"})");
    // An empty body is an error for a single record, whereas emptyWholeBodies expects defaults
    // from it where the whole answer is the value.
    QTest::newRow("empty body") << u"POST"_s << u"/api/studio/projects"_s << create << QByteArray();
    QTest::newRow("answer is a list")
        << u"POST"_s << u"/api/studio/projects"_s << create << QByteArray(R"([{"project":{}}])");
    QTest::newRow("canvas missing")
        << u"POST"_s << u"/api/studio/canvases"_s << Call([](StudioService &studio) {
               return ignoringResult(
                   studio.createCanvas(u"en"_s, StudioCanvasTemplate::blank, u"B"_s));
           })
        << QByteArray(R"({"project":{}})");
    QTest::newRow("summary missing")
        << u"GET"_s << u"/api/studio/projects/p1/deletion-summary"_s
        << Call([](StudioService &studio) {
               return ignoringResult(studio.loadProjectDeletionSummary(u"p1"_s));
           })
        << QByteArray(R"({"summary":null})");
    QTest::newRow("stage update without project")
        << u"PATCH"_s << u"/api/studio/projects/p1"_s << Call([](StudioService &studio) {
               StudioProject project;
               project.id = u"p1"_s;
               return ignoringResult(
                   studio.updateProjectStage(project, u"s"_s, u"t"_s, std::nullopt));
           })
        << QByteArray(R"({"ok":true})");
    QTest::newRow("job missing") << u"GET"_s
                                 << u"/api/studio/projects/p1/story-generation-jobs/j1"_s
                                 << Call([](StudioService &studio) {
                                        return ignoringResult(
                                            studio.loadStoryGenerationJob(u"j1"_s, u"p1"_s));
                                    })
                                 << QByteArray(R"({"jobs":{}})");
}

void TestStudioService::invalidSingleRecord()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(Call, call);
    QFETCH(QByteArray, answer);
    // Raw bytes are used instead of a Json value so that a row can also send a body with nothing
    // in it.
    FakeResponse response = FakeResponse::bytes(answer, "application/json");
    m_fixture->service.route(method, path, response);
    const ApiRequestException failure = apiFailureOf(call(*m_fixture->studio));
    QCOMPARE(failure.message(), u"Studio returned an invalid response"_s);
    // The service raises this failure itself after a successful answer, so it has neither status
    // code nor body. Code that handles failures must therefore not assume a status is present.
    QCOMPARE(failure.statusCode(), std::optional<int>());
    QVERIFY(!failure.body());
}

// Where the whole answer is the value and not one member of it, an empty body reads as a default
// value: an empty story workspace, a graph with an empty canvas id, and a home workspace equal to
// a default one. The last part uses answers without content for all three of its requests.
void TestStudioService::emptyWholeBodies()
{
    m_fixture->service.route("GET",
                             "/api/studio/projects/p1/story-workspace",
                             FakeResponse::bytes({}, "application/json"));
    const StudioStoryWorkspace workspace =
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"p1"_s));
    QCOMPARE(workspace, StudioStoryWorkspace());

    m_fixture->service.route(
        "GET", "/api/studio/canvases/c1", FakeResponse::bytes({}, "application/json"));
    const StudioCanvasGraph graph = awaitTask(m_fixture->studio->loadCanvasGraph(u"c1"_s));
    QCOMPARE(graph.canvas.id, QString());
    QVERIFY(graph.nodes.isEmpty());

    m_fixture->service.route("GET", "/api/studio/creation-modes", FakeResponse::noContent());
    m_fixture->service.route("GET", "/api/studio/projects", FakeResponse::noContent());
    m_fixture->service.route("GET", "/api/studio/canvases", FakeResponse::noContent());
    const StudioWorkspace home = awaitTask(m_fixture->studio->loadWorkspace());
    QCOMPARE(home, StudioWorkspace());
}

void TestStudioService::readsRecords()
{
    // The counts mix number forms on purpose. 2.0 is read as 2, but the text "4" is not converted
    // and gives 0, so a wrongly typed count does not fail the whole record.
    m_fixture->service.route(
        "GET", "/api/studio/projects/p1/deletion-summary", FakeResponse::json(j(R"({
        "summary":{"assetCount":3,"storyboardGroupCount":2.0,"videoCount":"4","filmCount":1,
                   "canDelete":true}})")));
    const StudioProjectDeletionSummary summary =
        awaitTask(m_fixture->studio->loadProjectDeletionSummary(u"p1"_s));
    QCOMPARE(summary.assetCount, 3);
    QCOMPARE(summary.storyboardGroupCount, 2);
    QCOMPARE(summary.videoCount, 0);
    QCOMPARE(summary.filmCount, 1);
    QVERIFY(summary.canDelete);

    m_fixture->service.route("GET", "/api/studio/projects/p1", FakeResponse::json(j(kProject)));
    QCOMPARE(awaitTask(m_fixture->studio->loadProject(u"p1"_s)).title, u"Tide"_s);

    m_fixture->service.route(
        "GET",
        "/api/studio/projects/p1/story-generation-jobs/j1",
        FakeResponse::json(j(R"({"job":{"id":"j1","status":"running","errorCode":""}})")));
    const StudioStoryGenerationJob job =
        awaitTask(m_fixture->studio->loadStoryGenerationJob(u"j1"_s, u"p1"_s));
    QVERIFY(job.isActive());
    // An empty errorCode is read as no error code, so callers can test the optional alone.
    QCOMPARE(job.errorCode, std::optional<QString>());
}

// Without a patch the metadataPatch member is left out altogether, not sent as null. With one, it
// is passed on as given, and 1.0 stays 1.0 instead of turning into 1.
void TestStudioService::updateProjectStage_data()
{
    QTest::addColumn<std::optional<Json>>("patch");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("without patch")
        << std::optional<Json>()
        << QByteArray(R"({"stageKey":"script","substageKey":"outline","expectedLockVersion":4})");
    QTest::newRow("with patch")
        << std::optional<Json>(j(R"({"hubTab":"studio","zoom":1.0})"))
        << QByteArray(R"({"stageKey":"script","substageKey":"outline","expectedLockVersion":4,)"
                      R"("metadataPatch":{"hubTab":"studio","zoom":1.0}})");
}

void TestStudioService::updateProjectStage()
{
    QFETCH(std::optional<Json>, patch);
    QFETCH(QByteArray, body);
    m_fixture->service.route(
        "PATCH",
        "/api/studio/projects/p1",
        FakeResponse::json(
            j(R"({"project":{"id":"p1","lockVersion":5,"lastStageKey":"script"}})")));
    StudioProject project;
    project.id = u"p1"_s;
    // The version the caller holds is sent as expectedLockVersion, here 4, and the answer brings
    // 5. The next update must start from the returned project, since the old one still names
    // version 4.
    project.lockVersion = 4;
    const StudioProject updated =
        awaitTask(m_fixture->studio->updateProjectStage(project, u"script"_s, u"outline"_s, patch));
    QCOMPARE(updated.lockVersion, 5);
    QCOMPARE(updated.lastStageKey, u"script"_s);
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, u"PATCH"_s);
    QCOMPARE(request.target, QByteArray("/api/studio/projects/p1"));
    QCOMPARE(request.body, body);
    // This write is the exception: it sends expectedLockVersion but no idempotency key.
    QVERIFY(!request.hasHeader("idempotency-key"));
}

// A head the workspace lacks is sent as null and not dropped, so the body has the same three
// members whichever heads exist. The story.source head is not part of it. An answer without
// content is fine here because the call returns nothing.
void TestStudioService::adoptSendsMissingHeadsAsNull()
{
    m_fixture->service.route(
        "POST", "/api/studio/projects/p1/story-candidates/k1/adopt", FakeResponse::noContent());
    awaitTask(m_fixture->studio->adoptStoryCandidate(u"k1"_s, u"p1"_s, workspaceWithHeads()));
    QCOMPARE(m_fixture->service.lastRequest().body,
             QByteArray(R"({"expectedStoryPlanHead":"h-plan","expectedStoryFullHead":null,)"
                        R"("expectedScriptHead":"h-script"})"));
}

void TestStudioService::generateStoryLeavesOutBlanks()
{
    m_fixture->service.route("POST",
                             "/api/studio/projects/p1/commands/generate-story",
                             FakeResponse::json(j(R"({"job":{"id":"j1","status":"queued"}})")));
    StudioStoryGenerationInput input;
    input.sourceText = u"  A lighthouse keeper.  "_s;
    input.sourceType = u"idea"_s;
    input.aspectRatio = u"9:16"_s;
    input.videoResolution = u"720p"_s;
    input.contentLocale = u"en"_s;
    // Only whitespace, so nothing is left after trimming and the member must be missing from the
    // body. The unset duration, genre and model are left out in the same way.
    input.audience = u"   "_s;
    m_fixture->randoms = {0xdeadbeef, 0x00c0ffee, 0x12, 0x7fffffff};
    const StudioStoryGenerationJob job =
        awaitTask(m_fixture->studio->generateStory(std::nullopt, input, u"p1"_s));
    QCOMPARE(job.id, u"j1"_s);
    QVERIFY(job.isActive());
    const RecordedRequest request = m_fixture->service.lastRequest();
    const QByteArray key =
        "studio-story-generate:1767225600123456:deadbeef00c0ffee000000127fffffff";
    QCOMPARE(request.header("idempotency-key"), key);
    // The key is made once and sent twice, in the header and inside the body, and the two must
    // match. The missing source revision is the exception to leaving blanks out: it is written as
    // an explicit null.
    QCOMPARE(request.body,
             R"({"sourceText":"A lighthouse keeper.","sourceType":"idea","aspectRatio":"9:16",)"
             R"("videoResolution":"720p","contentLocale":"en","idempotencyKey":")" +
                 key + R"(","expectedSourceHeadRevisionId":null})");
}

// With everything set, model comes right after sourceText, while duration, audience and genre
// follow at the end. Audience and genre are trimmed, the duration is a number, and a given source
// revision replaces the null.
void TestStudioService::generateStoryWithEveryValue()
{
    m_fixture->service.route("POST",
                             "/api/studio/projects/p1/commands/generate-story",
                             FakeResponse::json(j(R"({"job":{"id":"j2"}})")));
    StudioStoryGenerationInput input;
    input.sourceText = u"Tide"_s;
    input.sourceType = u"novel"_s;
    input.aspectRatio = u"16:9"_s;
    input.videoResolution = u"1080p"_s;
    input.contentLocale = u"zh"_s;
    input.targetDurationSeconds = 90;
    input.audience = u" teens "_s;
    input.genre = u" mystery"_s;
    input.model = u"story-pro"_s;
    m_fixture->randoms = {1, 2, 3, 4};
    awaitTask(m_fixture->studio->generateStory(u"rev-7"_s, input, u"p1"_s));
    const QByteArray key =
        "studio-story-generate:1767225600123456:00000001000000020000000300000004";
    QCOMPARE(m_fixture->service.lastRequest().body,
             R"({"sourceText":"Tide","model":"story-pro","sourceType":"novel",)"
             R"("aspectRatio":"16:9","videoResolution":"1080p","contentLocale":"zh",)"
             R"("idempotencyKey":")" +
                 key +
                 R"(","expectedSourceHeadRevisionId":"rev-7","targetDurationSeconds":90,)"
                 R"("audience":"teens","genre":"mystery"})");
}

void TestStudioService::saveCanvasGraphBody()
{
    m_fixture->service.route("PUT", "/api/studio/canvases/c1/graph", FakeResponse::json(j(R"({
        "canvas":{"id":"c1","lockVersion":8},"nodes":[{"id":"n1"}],"edges":[]})")));
    // The result is read from the answer, not copied from the graph that was sent: two nodes go
    // out, one comes back, and the lock version moves from 7 to 8.
    const StudioCanvasGraph saved = awaitTask(m_fixture->studio->saveCanvasGraph(sampleGraph()));
    QCOMPARE(saved.canvas.lockVersion, 8);
    QCOMPARE(saved.nodes.size(), 1);
    // Shows what is filled in. n1 gains kind "image" from its type, and n2 gains type "text" from
    // its kind and a position of 0.0, 0.0, while its missing width stays out. nodeType repeats
    // type, the edge gets role "flow" and empty data, and coordinates are written as doubles, so
    // 240 becomes 240.0. The canvas itself is reduced to its viewport and expectedLockVersion.
    QCOMPARE(m_fixture->service.lastRequest().body,
             QByteArray(R"({"nodes":[{"id":"n1","type":"image","nodeType":"image",)"
                        R"("position":{"x":240.0,"y":80.0},"width":320.0,)"
                        R"("data":{"title":"Hero","kind":"image"}},)"
                        R"({"id":"n2","type":"text","nodeType":"text",)"
                        R"("position":{"x":0.0,"y":0.0},"data":{"kind":"text","content":"Once"}}],)"
                        R"("edges":[{"id":"e1","source":"n1","target":"n2","sourceHandle":"out",)"
                        R"("role":"flow","data":{}}],)"
                        R"("viewport":{"x":240.0,"y":-10.5,"zoom":1.0},"expectedLockVersion":7})"));
}

void TestStudioService::idsAreEncodedAsOneSegment_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("target");

    const QByteArray project = "/api/studio/projects/" + kAwkwardSegment;
    const QByteArray canvas = "/api/studio/canvases/" + kAwkwardSegment;
    QTest::newRow("project") << Call([](StudioService &studio) {
        return ignoringResult(studio.loadProject(kAwkwardId));
    }) << u"GET"_s << project;
    QTest::newRow("deletion summary") << Call([](StudioService &studio) {
        return ignoringResult(studio.loadProjectDeletionSummary(kAwkwardId));
    }) << u"GET"_s << project + "/deletion-summary";
    QTest::newRow("delete project")
        << Call([](StudioService &studio) { return studio.deleteProject(kAwkwardId); })
        << u"DELETE"_s << project;
    QTest::newRow("story workspace") << Call([](StudioService &studio) {
        return ignoringResult(studio.loadStoryWorkspace(kAwkwardId));
    }) << u"GET"_s << project + "/story-workspace";
    // The same id stands in two places, so both segments must be escaped. This row cannot tell
    // whether the arguments are swapped; the adopt row in writesAndTheirKeys_data does that.
    QTest::newRow("adopt") << Call([](StudioService &studio) {
        return studio.adoptStoryCandidate(kAwkwardId, kAwkwardId, StudioStoryWorkspace());
    }) << u"POST"_s << project + "/story-candidates/" + kAwkwardSegment + "/adopt";
    QTest::newRow("job") << Call([](StudioService &studio) {
        return ignoringResult(studio.loadStoryGenerationJob(kAwkwardId, kAwkwardId));
    }) << u"GET"_s << project + "/story-generation-jobs/" + kAwkwardSegment;
    QTest::newRow("canvas graph") << Call([](StudioService &studio) {
        return ignoringResult(studio.loadCanvasGraph(kAwkwardId));
    }) << u"GET"_s << canvas;
    QTest::newRow("delete canvas")
        << Call([](StudioService &studio) { return studio.deleteCanvas(kAwkwardId); })
        << u"DELETE"_s << canvas;
    QTest::newRow("save graph") << Call([](StudioService &studio) {
        StudioCanvasGraph graph;
        graph.canvas.id = kAwkwardId;
        return ignoringResult(studio.saveCanvasGraph(graph));
    }) << u"PUT"_s << canvas + "/graph";
}

void TestStudioService::idsAreEncodedAsOneSegment()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QByteArray, target);
    // The route is registered under the decoded path, which is also what request.path holds.
    // Decoded, the slash inside the id looks like a separator, so only the comparison with the raw
    // target proves that the id stayed one segment.
    const QString decoded = QUrl::fromPercentEncoding(target);
    m_fixture->service.route(
        method,
        decoded,
        FakeResponse::json(j(R"({"project":{},"summary":{},"job":{},"canvas":{}})")));
    awaitTask(call(*m_fixture->studio));
    const RecordedRequest request = m_fixture->service.lastRequest();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, target);
    QCOMPARE(request.path, decoded);
}

// Checks that the three lists are loaded together and that each keeps its own rules: the mode "x"
// is skipped, a mode without a version gets 1, and project p2 is filtered out by its creation
// mode.
void TestStudioService::loadWorkspace()
{
    m_fixture->service.route("GET",
                             "/api/studio/creation-modes",
                             FakeResponse::json(j(R"({
        "modes":[{"key":"story_creation","displayName":"Story","modeVersion":2},"x",
                 {"key":"canvas"}]})"))
                                 .withDelay(300));
    m_fixture->service.route("GET",
                             "/api/studio/projects",
                             FakeResponse::json(j(R"({
        "projects":[{"id":"p1","creationMode":"story_creation"},{"id":"p2","creationMode":"x"}],
        "nextCursor":"next-p"})"))
                                 .withDelay(300));
    m_fixture->service.route("GET",
                             "/api/studio/canvases",
                             FakeResponse::json(j(R"({
        "canvases":[{"id":"c1"}]})"))
                                 .withDelay(300));
    QElapsedTimer elapsed;
    // Each answer is held back 300 ms. Three in a row would need at least 900 ms and three at once
    // about 300, so the limit of 800 tells them apart and still leaves room on a slow machine.
    elapsed.start();
    const StudioWorkspace workspace = awaitTask(m_fixture->studio->loadWorkspace());
    // Side by side: one after the other would take three delays.
    QVERIFY2(elapsed.elapsed() < 800, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(workspace.modes.size(), 2);
    QCOMPARE(workspace.modes[0].modeVersion, 2);
    QCOMPARE(workspace.modes[1].modeVersion, 1);
    QCOMPARE(workspace.projects.size(), 1);
    QCOMPARE(workspace.nextProjectCursor, std::optional<QString>(u"next-p"_s));
    QCOMPARE(workspace.canvases.size(), 1);
    QCOMPARE(workspace.nextCanvasCursor, std::optional<QString>());
    QStringList targets;
    for (const RecordedRequest &request : m_fixture->service.requests())
        targets.append(QString::fromUtf8(request.target));
    // The requests run at the same time, so their order of arrival is not part of the contract.
    // Sorting makes the comparison independent of it.
    targets.sort();
    QCOMPARE(targets,
             (QStringList{u"/api/studio/canvases?status=active&limit=12"_s,
                          u"/api/studio/creation-modes"_s,
                          u"/api/studio/projects?status=active&limit=12"_s}));
}

// One failing list fails the whole load, even though the other two answer normally. The projects
// answer is delayed by 200 ms so that the canvases error comes in while that request is still
// open, and the server's message and status reach the caller.
void TestStudioService::loadWorkspaceFailsWhenOnePageFails()
{
    m_fixture->service.route(
        "GET", "/api/studio/creation-modes", FakeResponse::json(j(R"({"modes":[]})")));
    m_fixture->service.route(
        "GET", "/api/studio/projects", FakeResponse::json(j(R"({"projects":[]})")).withDelay(200));
    m_fixture->service.route("GET",
                             "/api/studio/canvases",
                             FakeResponse::error(500, u"broken"_s, u"Canvases are down"_s));
    const ApiRequestException failure = apiFailureOf(m_fixture->studio->loadWorkspace());
    QCOMPARE(failure.message(), u"Canvases are down"_s);
    QCOMPARE(failure.statusCode(), std::optional<int>(500));
    // It failed only once the slower page had ended too.
    QCOMPARE(m_fixture->service.requestCount(), 3);
}

// Two requests fail in each row, 550 ms apart, in opposite order. Always reporting the modes
// failure, or always the canvases one, would pass one row and fail the other, so the choice has to
// follow the time of failure.
void TestStudioService::loadWorkspaceRaisesTheEarliestFailure_data()
{
    QTest::addColumn<int>("modesDelay");
    QTest::addColumn<int>("canvasesDelay");
    QTest::addColumn<QString>("message");

    QTest::newRow("the later-awaited request failed first") << 600 << 50 << u"Canvases down"_s;
    QTest::newRow("the first-awaited request failed first") << 50 << 600 << u"Modes down"_s;
}

void TestStudioService::loadWorkspaceRaisesTheEarliestFailure()
{
    QFETCH(int, modesDelay);
    QFETCH(int, canvasesDelay);
    QFETCH(QString, message);
    m_fixture->service.route(
        "GET",
        "/api/studio/creation-modes",
        FakeResponse::error(503, u"down"_s, u"Modes down"_s).withDelay(modesDelay));
    m_fixture->service.route(
        "GET", "/api/studio/projects", FakeResponse::json(j(R"({"projects":[]})")));
    m_fixture->service.route(
        "GET",
        "/api/studio/canvases",
        FakeResponse::error(500, u"down"_s, u"Canvases down"_s).withDelay(canvasesDelay));
    const ApiRequestException failure = apiFailureOf(m_fixture->studio->loadWorkspace());
    QCOMPARE(failure.message(), message);
}

// A conflict keeps the server's status, message and body, so a caller can recognise the 409 and
// react. The single request shows that it is not repeated, unlike the 401 in
// repeatAfterRefreshCarriesOneKey.
void TestStudioService::failuresPassUnchanged()
{
    m_fixture->service.route(
        "PUT",
        "/api/studio/canvases/c1/graph",
        FakeResponse::error(409, u"lock_conflict"_s, u"The canvas changed elsewhere."_s));
    const ApiRequestException failure =
        apiFailureOf(m_fixture->studio->saveCanvasGraph(sampleGraph()));
    QCOMPARE(failure.statusCode(), std::optional<int>(409));
    QCOMPARE(failure.message(), u"The canvas changed elsewhere."_s);
    QVERIFY(failure.body());
    QCOMPARE(m_fixture->service.requestCount(), 1);
}

void TestStudioService::workflowUsesTheSameClient()
{
    m_fixture->service.route(
        "GET", "/api/studio/style-presets", FakeResponse::json(j(R"({"presets":[]})")));
    // Set before the read, yet the later write uses all four values, which shows that the GET
    // takes none of them.
    m_fixture->randoms = {0xa, 0xb, 0xc, 0xd};
    StudioWorkflowService workflow = m_fixture->studio->workflow();
    const Json presets = awaitTask(workflow.loadStudioResource({u"style-presets"_s}));
    QCOMPARE_JSON(presets, j(R"({"presets":[]})"));
    m_fixture->service.route("POST", "/api/studio/assets", FakeResponse::json(j(R"({"ok":1})")));
    awaitTask(workflow.writeStudioResource({u"assets"_s}, Json::object()));
    // Keys from the workflow service share the clock and random source but not the format. The
    // values are joined without padding, so 0xa to 0xd give "abcd" and not 32 digits.
    QCOMPARE(m_fixture->service.lastRequest().header("idempotency-key"),
             QByteArray("studio-app:1767225600123456:abcd"));
}

// Runs the tests under a QCoreApplication, which gives an event loop without needing a display.
// The moc file must be included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestStudioService)
#include "tst_studio_service.moc"
