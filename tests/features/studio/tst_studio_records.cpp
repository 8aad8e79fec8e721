/*
 * Qt Test checks for the studio records: JSON goes in through fromJson, and the tests compare the
 * resulting fields, or the JSON the record writes back. The table-driven tests take their input
 * and expected values from the matching _data method, one run per row. Most cases feed incomplete
 * or mistyped input, because the rule under test is that a record reads such values as defaults
 * and drops unusable list entries. The last test covers the free helper functions for rows, maps
 * and job statuses. Tests share no state, so they can run singly and in any order.
 */
#include "features/studio/shared/studio_canvas_graph.h"
#include "features/studio/shared/studio_creation_mode.h"
#include "features/studio/shared/studio_project.h"
#include "features/studio/shared/studio_project_deletion_summary.h"
#include "features/studio/shared/studio_story_workspace.h"
#include "features/studio/shared/studio_workflow_values.h"

#include "support/json_compare.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// Parses a plain literal. Tests fed from table rows call Json::parse themselves, since their input
// arrives as a QByteArray and has to go through toStdString.
Json j(const char *text)
{
    return Json::parse(text);
}

QByteArray text(const Json &json)
{
    return toJsonBytes(json);
}

} // namespace

// Qt Test finds the tests through the meta-object, so a test has to be declared as a private slot
// to run at all. A slot named like a test plus _data isn't run as a test itself; it fills the
// table for the test of that name.
class TestStudioRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nodeReading_data();
    void nodeReading();
    void nodeJsonForm_data();
    void nodeJsonForm();
    void edgeRoles_data();
    void edgeRoles();
    void viewport_data();
    void viewport();
    void canvasTemplate_data();
    void canvasTemplate();
    void integersAndFlags_data();
    void integersAndFlags();
    // Has no _data partner, so it runs once with its inputs written inline.
    void optionalValuesWithTheirDefaults();
    void dates_data();
    void dates();
    void graphSkipsEntriesThatAreNotMaps();
    void graphCopyWith();
    void headsKeepOrderAndSkipNonMaps();
    void activeJob_data();
    void activeJob();
    void suggestedCandidate_data();
    void suggestedCandidate();
    void workspaceLists();
    void emptyWorkspace();
    void workflowValues();
};

void TestStudioRecords::nodeReading_data()
{
    // Values streamed into a row must follow the order and exact types of these columns, which is
    // why the strings carry the _s suffix: a bare u"..." literal isn't a QString.
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("data");

    // Without a type, the kind inside data supplies it, and the title falls back to a label for
    // that type.
    QTest::newRow("kind only") << QByteArray(R"({"id":"intro","data":{"kind":"image"}})")
                               << u"image"_s << u"Image"_s << QByteArray(R"({"kind":"image"})");
    QTest::newRow("type and title")
        << QByteArray(R"({"id":"scene","type":"video","data":{"title":"Intro"}})") << u"video"_s
        << u"Intro"_s << QByteArray(R"({"title":"Intro","kind":"video"})");
    // With neither type nor kind the node becomes text, and that choice is also written into data
    // as its kind.
    QTest::newRow("neither") << QByteArray(R"({"id":"n"})") << u"text"_s << u"Text"_s
                             << QByteArray(R"({"kind":"text"})");
    QTest::newRow("type not text") << QByteArray(R"({"id":"n","type":5,"data":{}})") << u"text"_s
                                   << u"Text"_s << QByteArray(R"({"kind":"text"})");
    // An empty string counts as absent for both type and title: the type comes from the data kind,
    // and the title reads "Skill". The empty title inside data itself is left as it was.
    QTest::newRow("empty type, data kind")
        << QByteArray(R"({"type":"","data":{"kind":"skill","title":""}})") << u"skill"_s
        << u"Skill"_s << QByteArray(R"({"kind":"skill","title":""})");
    // When both are given, type decides the record's type, but a textual kind in data isn't
    // overwritten. The two may therefore disagree after reading, here video against image.
    QTest::newRow("type wins over kind")
        << QByteArray(R"({"type":"video","data":{"kind":"image"}})") << u"video"_s << u"Video"_s
        << QByteArray(R"({"kind":"image"})");
    // The number 7 is replaced by the type, and kind stays ahead of content. The byte comparison
    // would fail if the key were removed and appended again.
    QTest::newRow("kind not text is replaced in place")
        << QByteArray(R"({"type":"image","data":{"kind":7,"content":"x"}})") << u"image"_s
        << u"Image"_s << QByteArray(R"({"kind":"image","content":"x"})");
    // A type outside the known ones survives reading, so it isn't lost when the node is saved;
    // just the title falls back to "Text".
    QTest::newRow("unknown type kept") << QByteArray(R"({"type":"audio"})") << u"audio"_s
                                       << u"Text"_s << QByteArray(R"({"kind":"audio"})");
    QTest::newRow("data not a map") << QByteArray(R"({"type":"image","data":[1]})") << u"image"_s
                                    << u"Image"_s << QByteArray(R"({"kind":"image"})");
}

void TestStudioRecords::nodeReading()
{
    // QFETCH looks a column up by the variable's name and type, so renaming one of these variables
    // means renaming its column too.
    QFETCH(QByteArray, node);
    QFETCH(QString, type);
    QFETCH(QString, title);
    QFETCH(QByteArray, data);
    const StudioCanvasNode read = StudioCanvasNode::fromJson(Json::parse(node.toStdString()));
    QCOMPARE(read.type, type);
    QCOMPARE(read.title(), title);
    QCOMPARE(text(read.data), data);
    // No row gives a position or size. A missing position reads as 0, while a missing size stays
    // unset rather than becoming 0.
    QCOMPARE(read.x, 0.0);
    QCOMPARE(read.y, 0.0);
    QVERIFY(!read.width && !read.height);
}

void TestStudioRecords::nodeJsonForm_data()
{
    QTest::addColumn<QByteArray>("node");
    QTest::addColumn<QByteArray>("form");

    // Width and height are left out of the written form when unset, whereas position is written
    // even when the input had none. The type is written twice, as type and nodeType.
    QTest::newRow("no size")
        << QByteArray(R"({"id":"scene","type":"video","data":{"title":"Intro"}})")
        << QByteArray(R"({"id":"scene","type":"video","nodeType":"video",)"
                      R"("position":{"x":0.0,"y":0.0},"data":{"title":"Intro","kind":"video"}})");
    // Coordinates and sizes are held as reals, so 240 comes back as 240.0 and 320 as 320.0.
    // Fractions such as -12.5 and 180.25 are unchanged.
    QTest::newRow("integers become reals")
        << QByteArray(R"({"id":"a","type":"text","position":{"x":240,"y":-12.5},)"
                      R"("width":320,"height":180.25,"data":{"kind":"text","content":"Hi"}})")
        << QByteArray(R"({"id":"a","type":"text","nodeType":"text","position":{"x":240.0,)"
                      R"("y":-12.5},"width":320.0,"height":180.25,)"
                      R"("data":{"kind":"text","content":"Hi"}})");
    // Width and height are independent: the text "tall" leaves height unset and unwritten, while
    // 64 is kept as 64.0. An id of 3 isn't converted to "3" but becomes empty.
    QTest::newRow("width only, id not text")
        << QByteArray(R"({"id":3,"type":"image","height":"tall","width":64})")
        << QByteArray(R"({"id":"","type":"image","nodeType":"image","position":{"x":0.0,)"
                      R"("y":0.0},"width":64.0,"data":{"kind":"image"}})");
}

void TestStudioRecords::nodeJsonForm()
{
    QFETCH(QByteArray, node);
    QFETCH(QByteArray, form);
    QCOMPARE(text(StudioCanvasNode::fromJson(Json::parse(node.toStdString())).toJson()), form);
}

void TestStudioRecords::edgeRoles_data()
{
    QTest::addColumn<QByteArray>("edge");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("form");

    // A role found only in data is lifted to the top level when written, and data keeps its own
    // copy.
    QTest::newRow("role from data")
        << QByteArray(R"({"id":"e1","source":"a","target":"b","data":{"role":"reference"}})")
        << u"reference"_s
        << QByteArray(R"({"id":"e1","source":"a","target":"b","role":"reference",)"
                      R"("data":{"role":"reference"}})");
    // The default applies on writing only: the record's role stays empty after reading, and toJson
    // puts "flow" in its place. Code that inspects role directly has to handle the empty case.
    QTest::newRow("no role writes flow")
        << QByteArray(R"({"id":"e2","source":"a","target":"b"})") << QString()
        << QByteArray(R"({"id":"e2","source":"a","target":"b","role":"flow","data":{}})");
    // The two roles aren't reconciled, so data still says "reference" beside the top-level
    // "style". The empty targetHandle is dropped from the output, while the filled sourceHandle is
    // kept.
    QTest::newRow("top-level role wins, handles kept")
        << QByteArray(R"({"id":"e3","source":"a","target":"b","sourceHandle":"out",)"
                      R"("targetHandle":"","role":"style","data":{"role":"reference"}})")
        << u"style"_s
        << QByteArray(R"({"id":"e3","source":"a","target":"b","sourceHandle":"out",)"
                      R"("role":"style","data":{"role":"reference"}})");
    // An empty top-level role is treated as missing, so data gets its turn before the "flow"
    // default. Missing id, source and target are written as empty strings instead of being left
    // out.
    QTest::newRow("empty role falls to the data's")
        << QByteArray(R"({"role":"","targetHandle":"in","data":{"role":"flow"}})") << u"flow"_s
        << QByteArray(R"({"id":"","source":"","target":"","targetHandle":"in","role":"flow",)"
                      R"("data":{"role":"flow"}})");
}

void TestStudioRecords::edgeRoles()
{
    QFETCH(QByteArray, edge);
    QFETCH(QString, role);
    QFETCH(QByteArray, form);
    const StudioCanvasEdge read = StudioCanvasEdge::fromJson(Json::parse(edge.toStdString()));
    QCOMPARE(read.role, role);
    QCOMPARE(text(read.toJson()), form);
}

void TestStudioRecords::viewport_data()
{
    QTest::addColumn<QByteArray>("viewport");
    QTest::addColumn<QByteArray>("form");

    // Missing fields get their own defaults one by one: zoom falls back to 0.9, not 0, and the
    // given x is kept.
    QTest::newRow("x only") << QByteArray(R"({"x":10})")
                            << QByteArray(R"({"x":10.0,"y":0.0,"zoom":0.9})");
    // The text "1" and the flag true aren't converted to numbers; both give 0.0, and a null zoom
    // gives 0.9.
    QTest::newRow("mistyped") << QByteArray(R"({"x":"1","y":true,"zoom":null})")
                              << QByteArray(R"({"x":0.0,"y":0.0,"zoom":0.9})");
    // Output order is fixed as x, y, zoom, whatever the order of the input.
    QTest::newRow("all given") << QByteArray(R"({"zoom":2,"y":-40.5,"x":240})")
                               << QByteArray(R"({"x":240.0,"y":-40.5,"zoom":2.0})");
}

void TestStudioRecords::viewport()
{
    QFETCH(QByteArray, viewport);
    QFETCH(QByteArray, form);
    // The viewport is read through a whole canvas, which also covers the key it is stored under.
    Json canvas = Json::object();
    canvas["viewport"] = Json::parse(viewport.toStdString());
    QCOMPARE(text(StudioCanvas::fromJson(canvas).viewport.toJson()), form);
}

void TestStudioRecords::canvasTemplate_data()
{
    QTest::addColumn<QByteArray>("canvas");
    QTest::addColumn<StudioCanvasTemplate>("canvasTemplate");

    QTest::newRow("story project") << QByteArray(R"({"metadata":{"template":"story_project"}})")
                                   << StudioCanvasTemplate::storyProject;
    QTest::newRow("video recreation")
        << QByteArray(R"({"metadata":{"template":"video_recreation"}})")
        << StudioCanvasTemplate::videoRecreation;
    // An unrecognised template falls back to blank, the same result as for a missing one.
    QTest::newRow("unknown") << QByteArray(R"({"metadata":{"template":"comic"}})")
                             << StudioCanvasTemplate::blank;
    QTest::newRow("missing") << QByteArray(R"({"metadata":{}})") << StudioCanvasTemplate::blank;
    QTest::newRow("top level is not read")
        << QByteArray(R"({"template":"story_project"})") << StudioCanvasTemplate::blank;
}

void TestStudioRecords::canvasTemplate()
{
    QFETCH(QByteArray, canvas);
    QFETCH(StudioCanvasTemplate, canvasTemplate);
    QCOMPARE(StudioCanvas::fromJson(Json::parse(canvas.toStdString())).canvasTemplate,
             canvasTemplate);
    // Writing a template's API value and reading it back must give the same template, blank
    // included, or a saved canvas would change template on its next load.
    QCOMPARE(studioCanvasTemplateFromApiValue(studioCanvasTemplateApiValue(canvasTemplate)),
             canvasTemplate);
}

void TestStudioRecords::integersAndFlags_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<qint64>("lockVersion");
    QTest::addColumn<bool>("canDelete");

    QTest::newRow("real cut") << QByteArray(R"({"lockVersion":3.9,"canDelete":true})") << 3LL
                              << true;
    // Distinguishes truncation from rounding down: -2.7 gives -2, where a floor would give -3. The
    // row has no canDelete, which reads as false.
    QTest::newRow("negative real cut toward zero")
        << QByteArray(R"({"lockVersion":-2.7})") << -2LL << false;
    QTest::newRow("text is no number")
        << QByteArray(R"({"lockVersion":"3","canDelete":"true"})") << 0LL << false;
    // Only a JSON true sets the flag; the number 1 doesn't, so deletion stays off when the value
    // has the wrong type.
    QTest::newRow("flag as number")
        << QByteArray(R"({"lockVersion":7,"canDelete":1})") << 7LL << false;
}

void TestStudioRecords::integersAndFlags()
{
    QFETCH(QByteArray, record);
    QFETCH(qint64, lockVersion);
    QFETCH(bool, canDelete);
    // One record is fed to three types so that they can't drift apart in how they read the same
    // keys.
    const Json json = Json::parse(record.toStdString());
    const StudioProject project = StudioProject::fromJson(json);
    QCOMPARE(project.lockVersion, lockVersion);
    QCOMPARE(project.canDelete, canDelete);
    const StudioCanvas canvas = StudioCanvas::fromJson(json);
    QCOMPARE(canvas.lockVersion, lockVersion);
    QCOMPARE(canvas.canDelete, canDelete);
    QCOMPARE(StudioProjectDeletionSummary::fromJson(json).canDelete, canDelete);
}

void TestStudioRecords::optionalValuesWithTheirDefaults()
{
    // The text "2" isn't a number, so modeVersion takes its default of 1. A real 0 must not be
    // mistaken for a missing value, and 2.5 is cut to 2.
    const StudioCreationMode mode =
        StudioCreationMode::fromJson(j(R"({"key":"story_creation","modeVersion":"2"})"));
    QCOMPARE(mode.key, u"story_creation"_s);
    QCOMPARE(mode.modeVersion, 1);
    QCOMPARE(StudioCreationMode::fromJson(j(R"({"modeVersion":0})")).modeVersion, 0);
    QCOMPARE(StudioCreationMode::fromJson(j(R"({"modeVersion":2.5})")).modeVersion, 2);

    // Plain strings and optional ones differ here: a mistyped title becomes an empty string, while
    // an empty lastSubstageKey becomes no value. Metadata that isn't a map reads as an empty map.
    const StudioProject project = StudioProject::fromJson(
        j(R"({"id":"p1","title":7,"lastSubstageKey":"","metadata":[1],"modeVersion":3})"));
    QCOMPARE(project.title, QString());
    QCOMPARE(project.lastSubstageKey, std::optional<QString>());
    QCOMPARE(project.modeVersion, 3);
    QCOMPARE(text(project.metadata), QByteArray("{}"));
    QCOMPARE(StudioProject::fromJson(j("{}")).modeVersion, 1);
    QCOMPARE(StudioProject::fromJson(j(R"({"lastSubstageKey":"outline"})")).lastSubstageKey,
             std::optional<QString>(u"outline"_s));

    const StudioCanvas canvas = StudioCanvas::fromJson(j(R"({"projectId":""})"));
    QCOMPARE(canvas.projectId, std::optional<QString>());
    QCOMPARE(StudioCanvas::fromJson(j(R"({"projectId":"p1"})")).projectId,
             std::optional<QString>(u"p1"_s));

    // The same rule inside nested lists: empty text means no value, so callers need to test just
    // the optional and not also for an empty string.
    const StudioStoryWorkspace workspace = StudioStoryWorkspace::fromJson(j(R"({"workspace":{
        "sourceMaterials":[{"id":"s1","textContent":""},{"id":"s2","textContent":"Once"}],
        "storyGenerationJobs":[{"id":"j1","errorCode":"","errorMessage":"Too long"}]}})"));
    QCOMPARE(workspace.sourceMaterials[0].textContent, std::optional<QString>());
    QCOMPARE(workspace.sourceMaterials[1].textContent, std::optional<QString>(u"Once"_s));
    QCOMPARE(workspace.storyGenerationJobs[0].errorCode, std::optional<QString>());
    QCOMPARE(workspace.storyGenerationJobs[0].errorMessage, std::optional<QString>(u"Too long"_s));
}

void TestStudioRecords::dates_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("not a date") << u"yesterday"_s << QDateTime();
    // QString() is null, so the test leaves the key out altogether for this row; it covers a
    // missing date, not an empty string.
    QTest::newRow("empty") << QString() << QDateTime();
    // 10:15:30 at +02:00 is 08:15:30 UTC. Building the expected value in UTC and then converting
    // it keeps the row independent of the time zone of the machine running it.
    QTest::newRow("with zone")
        << u"2026-03-01T10:15:30+02:00"_s
        << QDateTime(QDate(2026, 3, 1), QTime(8, 15, 30), QTimeZone::utc()).toLocalTime();
    QTest::newRow("utc")
        << u"2026-03-01T10:15:30.250Z"_s
        << QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30, 250), QTimeZone::utc()).toLocalTime();
    // Text without an offset is taken as local clock time, so the expected value is built without
    // a zone as well. A bare date means local midnight.
    QTest::newRow("no zone is local")
        << u"2026-03-01T10:15:30"_s << QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30));
    QTest::newRow("date only") << u"2026-03-01"_s << QDateTime(QDate(2026, 3, 1), QTime(0, 0));
}

void TestStudioRecords::dates()
{
    QFETCH(QString, value);
    QFETCH(QDateTime, expected);
    Json json = Json::object();
    if (!value.isNull())
        json["updatedAt"] = value;
    // A number isn't accepted as a date, so createdAt must stay unset in every row, even when
    // updatedAt is valid.
    json["createdAt"] = 1700000000;
    const StudioProject project = StudioProject::fromJson(json);
    QVERIFY(!project.createdAt);
    QCOMPARE(project.updatedAt.has_value(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(*project.updatedAt, expected);
        // QDateTime equality compares instants, so a value left in UTC would pass the comparison
        // above. The time spec has to be checked separately.
        QCOMPARE(project.updatedAt->timeSpec(), Qt::LocalTime);
    }
    QCOMPARE(StudioCanvas::fromJson(json).updatedAt.has_value(), expected.isValid());
}

void TestStudioRecords::graphSkipsEntriesThatAreNotMaps()
{
    // Of the four node entries, the 1 and the "x" are dropped, and the two maps stay in order. The
    // edges value is a map instead of a list, which gives no edges rather than one.
    const StudioCanvasGraph graph = StudioCanvasGraph::fromJson(j(R"({
        "canvas":{"id":"c1","lockVersion":4},
        "nodes":[1,{"type":"image"},"x",{}],
        "edges":{"id":"e1"}})"));
    QCOMPARE(graph.canvas.id, u"c1"_s);
    QCOMPARE(graph.canvas.lockVersion, 4);
    // Entries without an id stay.
    QCOMPARE(graph.nodes.size(), 2);
    QCOMPARE(graph.nodes[0].type, u"image"_s);
    QCOMPARE(graph.nodes[1].type, u"text"_s);
    QVERIFY(graph.edges.isEmpty());

    // A null document gives the same defaults as empty input, including the default viewport.
    const StudioCanvasGraph empty = StudioCanvasGraph::fromJson(Json());
    QCOMPARE(empty.canvas.id, QString());
    QVERIFY(empty.nodes.isEmpty() && empty.edges.isEmpty());
    QCOMPARE(empty.canvas.viewport, StudioCanvasViewport());
}

void TestStudioRecords::graphCopyWith()
{
    const StudioCanvasGraph graph = StudioCanvasGraph::fromJson(
        j(R"({"canvas":{"id":"c1"},"nodes":[{"id":"a"}],"edges":[{"id":"e"}]})"));
    // An empty list is a real replacement and clears the nodes, while an argument left out or
    // passed as std::nullopt keeps the current list. Treating the two alike would make it
    // impossible to empty a graph.
    const StudioCanvasGraph noNodes = graph.copyWith(QList<StudioCanvasNode>{});
    QVERIFY(noNodes.nodes.isEmpty());
    QCOMPARE(noNodes.edges, graph.edges);
    QCOMPARE(noNodes.canvas, graph.canvas);
    const StudioCanvasGraph noEdges = graph.copyWith(std::nullopt, QList<StudioCanvasEdge>{});
    QCOMPARE(noEdges.nodes, graph.nodes);
    QVERIFY(noEdges.edges.isEmpty());
    // copyWith returns a new graph, so the source still has its node after both copies.
    QCOMPARE(graph.nodes.size(), 1);
    QCOMPARE(graph.copyWith(std::nullopt), graph);
}

void TestStudioRecords::headsKeepOrderAndSkipNonMaps()
{
    // The order differs from alphabetical on purpose of the check below: script comes before plan
    // in the input and must do so in the list. The null and the plain string aren't maps, so two
    // of the four heads remain.
    const StudioStoryWorkspace workspace = StudioStoryWorkspace::fromJson(j(R"({"workspace":{
        "heads":{"story.script":{"id":"h-script","revisionNumber":2,"content":{"a":1}},
                 "story.plan":{"id":"h-plan"},"story.full":null,"story.source":"h"}}})"));
    QCOMPARE(workspace.heads.size(), 2);
    QCOMPARE(workspace.heads[0].first, u"story.script"_s);
    QCOMPARE(workspace.heads[1].first, u"story.plan"_s);
    const std::optional<StudioRevisionHead> plan = workspace.head(u"story.plan");
    // A failed QVERIFY returns from the test, so the dereferences below are reached only when the
    // head was found.
    QVERIFY(plan);
    QCOMPARE(plan->id, u"h-plan"_s);
    QCOMPARE(plan->revisionNumber, 0);
    QCOMPARE(text(plan->content), QByteArray("{}"));
    QCOMPARE(workspace.head(u"story.script")->revisionNumber, 2);
    // A skipped entry can't be told from one that was never there: the lookup gives no value in
    // both cases.
    QVERIFY(!workspace.head(u"story.full"));
    QVERIFY(!workspace.head(u"story.source"));
}

void TestStudioRecords::activeJob_data()
{
    QTest::addColumn<QStringList>("statuses");
    // Index of the expected job in the status list, with -1 for no job.
    QTest::addColumn<int>("active");

    QTest::newRow("leased is the first active")
        << QStringList{u"succeeded"_s, u"leased"_s, u"queued"_s} << 1;
    // This differs from studioJobActive, which does accept "submitted"; the two checks aren't
    // interchangeable.
    QTest::newRow("submitted is not active here") << QStringList{u"submitted"_s, u"failed"_s} << -1;
    QTest::newRow("running") << QStringList{u"running"_s} << 0;
    QTest::newRow("none") << QStringList{} << -1;
}

void TestStudioRecords::activeJob()
{
    QFETCH(QStringList, statuses);
    QFETCH(int, active);
    Json jobs = Json::array();
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        Json job = Json::object();
        // The id carries the list index, so the test can tell which job was picked: for succeeded,
        // leased, queued the expected index 1 means "job-1".
        job["id"] = u"job-%1"_s.arg(i);
        job["status"] = statuses[i];
        jobs.push_back(job);
    }
    Json json = Json::object();
    json["workspace"]["storyGenerationJobs"] = jobs;
    const std::optional<StudioStoryGenerationJob> job =
        StudioStoryWorkspace::fromJson(json).activeJob();
    // Presence is compared first, so a missing or unexpected job fails here, and the id is read
    // only when there is one.
    QCOMPARE(job.has_value(), active >= 0);
    if (job)
        QCOMPARE(job->id, u"job-%1"_s.arg(active));
}

void TestStudioRecords::suggestedCandidate_data()
{
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<int>("suggested");

    // A fallback, not a match: with both candidates rejected, the first is still returned. Callers
    // can't assume that the result has the status "suggested".
    QTest::newRow("none suggested gives the first")
        << QStringList{u"rejected"_s, u"rejected"_s} << 0;
    // Skips the adopted candidate at index 0 and stops at index 1, leaving the later suggested one
    // unused.
    QTest::newRow("the first suggested")
        << QStringList{u"adopted"_s, u"suggested"_s, u"suggested"_s} << 1;
    QTest::newRow("empty") << QStringList{} << -1;
}

void TestStudioRecords::suggestedCandidate()
{
    QFETCH(QStringList, statuses);
    QFETCH(int, suggested);
    Json candidates = Json::array();
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        Json candidate = Json::object();
        candidate["id"] = u"c-%1"_s.arg(i);
        candidate["status"] = statuses[i];
        candidates.push_back(candidate);
    }
    Json json = Json::object();
    json["workspace"]["candidates"] = candidates;
    const std::optional<StudioStoryCandidate> candidate =
        StudioStoryWorkspace::fromJson(json).suggestedCandidate();
    QCOMPARE(candidate.has_value(), suggested >= 0);
    if (candidate)
        QCOMPARE(candidate->id, u"c-%1"_s.arg(suggested));
}

void TestStudioRecords::workspaceLists()
{
    // The project sits beside the workspace map, not inside it, while the lists are read from
    // within.
    const StudioStoryWorkspace workspace = StudioStoryWorkspace::fromJson(j(R"({
        "project":{"id":"p1","title":"Tide"},
        "workspace":{"scenes":[1,{"id":"opening","position":2.8,"actionText":"Waves."}],
            "assets":[{"id":"a1","assetType":"character","name":"Mara",
                       "currentRevision":{"definition":{"age":30}}},
                      {"id":"a2","currentRevision":{}},{"id":"a3"}],
            "candidates":[{"id":"c1","content":{"storyPlan":{"beats":[]}}},{"id":"c2"}]}})"));
    QCOMPARE(workspace.project.title, u"Tide"_s);
    QCOMPARE(workspace.scenes.size(), 1);
    QCOMPARE(workspace.scenes[0].id, u"opening"_s);
    // List positions follow the same truncation as other integers, so 2.8 becomes 2.
    QCOMPARE(workspace.scenes[0].position, 2);
    QCOMPARE(workspace.scenes[0].actionText, u"Waves."_s);
    QCOMPARE(workspace.assets.size(), 3);
    // The definition is lifted out of currentRevision. A revision without one (a2) and an asset
    // without a revision (a3) both give an empty map, so callers needn't check each level.
    QCOMPARE(text(workspace.assets[0].definition), QByteArray(R"({"age":30})"));
    QCOMPARE(text(workspace.assets[1].definition), QByteArray("{}"));
    QCOMPARE(text(workspace.assets[2].definition), QByteArray("{}"));
    // storyPlan() looks inside the candidate's content and likewise gives an empty map when
    // content is missing.
    QCOMPARE(text(workspace.candidates[0].storyPlan()), QByteArray(R"({"beats":[]})"));
    QCOMPARE(text(workspace.candidates[1].storyPlan()), QByteArray("{}"));

    const StudioStoryWorkspace scenesAsMap =
        StudioStoryWorkspace::fromJson(j(R"({"workspace":{"scenes":{"id":"opening"}}})"));
    QVERIFY(scenesAsMap.scenes.isEmpty());
}

void TestStudioRecords::emptyWorkspace()
{
    const StudioStoryWorkspace workspace = StudioStoryWorkspace::fromJson(Json());
    // Reading null must equal a default-constructed workspace, so defaults set in fromJson and
    // those in the member initialisers have to agree.
    QCOMPARE(workspace, StudioStoryWorkspace());
    QCOMPARE(workspace.project.id, QString());
    QVERIFY(workspace.heads.isEmpty());
    QVERIFY(!workspace.activeJob() && !workspace.suggestedCandidate());
}

void TestStudioRecords::workflowValues()
{
    // Keeps just the maps of a list, here one of three entries. A map passed in place of the list
    // gives no rows and isn't wrapped as a single one.
    const QList<Json> rows = studioRows(j(R"([{"a":1},2,"x"])"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(text(rows[0]), QByteArray(R"({"a":1})"));
    QVERIFY(studioRows(j(R"({"a":1})")).isEmpty());
    QCOMPARE(text(studioMap(j(R"({"b":[1]})"))), QByteArray(R"({"b":[1]})"));
    // Anything but a map becomes an empty map, never null, so the result can be read by key
    // without a type check.
    QCOMPARE(text(studioMap(j("[1]"))), QByteArray("{}"));
    QCOMPARE(text(studioMap(Json())), QByteArray("{}"));

    QVERIFY(studioJobActive(Json("generating")));
    QVERIFY(studioJobActive(Json("submitted")));
    QVERIFY(studioJobActive(Json("polling")));
    QVERIFY(!studioJobActive(Json("succeeded")));
    // Takes the raw JSON value, so a missing status can be passed straight in and counts as
    // inactive. The capitalised "Running" doesn't count as active either.
    QVERIFY(!studioJobActive(Json()));
    QVERIFY(!studioJobActive(Json("Running")));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestStudioRecords)
#include "tst_studio_records.moc"
