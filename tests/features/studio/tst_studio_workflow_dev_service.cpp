/*
 * Reads and writes the film stage of a story project through the workflow service and checks what
 * comes back: tracks, revisions, render jobs and interchange files. Each test gets its own service
 * filled from the fixture file, so a write in one test cannot reach the next. Writes carry the
 * revision id read just before, because a save based on another revision is refused.
 */
#include "studio_service_fixture.h"

#include "features/studio/shared/studio_write_method.h"

#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Puts the project in front of the given segments: story-tide with {timeline} becomes projects,
// story-tide, timeline.
QStringList film(const QString &project, QStringList rest)
{
    return QStringList{u"projects"_s, project} + rest;
}

} // namespace

// The development service's film stage of the fixture story project, read and written as
// the workflow panel does.
class TstStudioWorkflowDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void timelineHasEveryTrackKind();
    void staleSaveIsRefused();
    void renderRunsOverPollsAndDownloads();
    void interchangeExportsAndImports();
    void changedTakesAreReported();

private:
    Json load(const QStringList &segments)
    {
        return awaitTask(m_fixture->workflow->loadStudioResource(segments));
    }

    std::unique_ptr<StudioServiceFixture> m_fixture;
};

// Qt Test calls this before each test function. If the fixtures do not load, the test stops here
// and shows the loader's own error text.
void TstStudioWorkflowDevService::init()
{
    m_fixture = std::make_unique<StudioServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

void TstStudioWorkflowDevService::timelineHasEveryTrackKind()
{
    const Json timeline = load(film(u"story-tide"_s, {u"timeline"_s}))["timeline"];
    QStringList kinds;
    int locked = 0;
    for (const Json &track : timeline["document"]["tracks"]) {
        kinds.append(QString::fromStdString(track["trackType"].get<std::string>()));
        // A track without a "locked" key counts as unlocked, so the total of 1 below means exactly
        // one track sets it to true.
        locked += track.value("locked", false) ? 1 : 0;
    }
    QCOMPARE(kinds, (QStringList{u"video"_s, u"audio"_s, u"caption"_s}));
    QCOMPARE(locked, 1);
    QVERIFY(timeline["takeSelectionCurrent"] == Json(true));
}

void TstStudioWorkflowDevService::staleSaveIsRefused()
{
    const Json timeline = load(film(u"story-tide"_s, {u"timeline"_s}))["timeline"];
    Json body = Json::object();
    body["timelineId"] = timeline["timelineId"];
    // Only this id is out of date; the other values come straight from the service. The refusal
    // can therefore be tied to the revision, and the second save succeeds after changing nothing
    // else.
    body["expectedRevisionId"] = "timeline-rev-0";
    body["storyboardRevisionId"] = timeline["storyboardRevisionId"];
    body["document"] = timeline["document"];
    const ApiRequestException stale = apiFailureOf(m_fixture->workflow->writeStudioResource(
        film(u"story-tide"_s, {u"timeline"_s}), body, StudioWriteMethod::put));
    QCOMPARE(stale.statusCode(), std::optional(409));
    body["expectedRevisionId"] = timeline["revisionId"];
    const Json saved = awaitTask(m_fixture->workflow->writeStudioResource(
        film(u"story-tide"_s, {u"timeline"_s}), body, StudioWriteMethod::put));
    QVERIFY(saved["timeline"]["revisionId"] != timeline["revisionId"]);
}

void TstStudioWorkflowDevService::renderRunsOverPollsAndDownloads()
{
    const Json timeline = load(film(u"story-tide"_s, {u"timeline"_s}))["timeline"];
    const Json job = awaitTask(m_fixture->workflow->writeStudioResource(
        film(u"story-tide"_s, {u"commands"_s, u"render-final"_s}),
        Json{{"timelineRevisionId", timeline["revisionId"]}}))["job"];
    QVERIFY(job["status"] == Json("queued"));
    QStringList seen;
    Json renders;
    // Nothing but the reads happens between the three statuses, and the test expects one step per
    // read. Another read of the renders before or inside this loop could shift the sequence.
    for (int poll = 0; poll < 3; ++poll) {
        renders = load(film(u"story-tide"_s, {u"renders"_s}))["renders"];
        seen.append(QString::fromStdString(renders["jobs"][0]["status"].get<std::string>()));
    }
    QCOMPARE(seen, (QStringList{u"queued"_s, u"running"_s, u"succeeded"_s}));
    // The last output is taken as the finished render, and its id becomes a segment of the
    // download path.
    const Json output = renders["outputs"].back();
    const QByteArray bytes = awaitTask(m_fixture->workflow->downloadStudioFile(
        film(u"story-tide"_s,
             {u"render-outputs"_s,
              QString::fromStdString(output["id"].get<std::string>()),
              u"download"_s})));
    QVERIFY(!bytes.isEmpty());
}

void TstStudioWorkflowDevService::interchangeExportsAndImports()
{
    const QStringList path = film(u"story-tide"_s, {u"timeline"_s, u"interchange"_s});
    const QByteArray otio = awaitTask(
        m_fixture->workflow->downloadStudioFile(path, Json{{"format", "otio"}, {"download", "1"}}));
    // The decoded export is kept, as the import further down sends it back unchanged.
    const std::optional<Json> document = parseJson(otio);
    QVERIFY(document && (*document)["OTIO_SCHEMA"] == Json("Timeline.1"));
    const QByteArray edl = awaitTask(
        m_fixture->workflow->downloadStudioFile(path, Json{{"format", "edl"}, {"download", "1"}}));
    QVERIFY(edl.startsWith("TITLE: timeline-tide\nFCM: NON-DROP FRAME\n"));
    // The first event has its source running from zero to four seconds.
    QVERIFY(edl.contains("001  AX       V     C        00:00:00:00 00:00:04:00"));
    const Json before = load(film(u"story-tide"_s, {u"timeline"_s}))["timeline"];
    // Even an import of the timeline's own export must produce a new revision.
    const Json imported = awaitTask(
        m_fixture->workflow->writeStudioResource(path,
                                                 Json{{"format", "otio_json"},
                                                      {"baseRevisionId", before["revisionId"]},
                                                      {"document", *document}}));
    QVERIFY(imported["timeline"]["revisionId"] != before["revisionId"]);
}

// The contrast to timelineHasEveryTrackKind, where story-tide reports its take selection as
// current.
void TstStudioWorkflowDevService::changedTakesAreReported()
{
    const Json timeline = load(film(u"story-lanterns"_s, {u"timeline"_s}))["timeline"];
    QVERIFY(timeline["takeSelectionCurrent"] == Json(false));
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TstStudioWorkflowDevService)
#include "tst_studio_workflow_dev_service.moc"
