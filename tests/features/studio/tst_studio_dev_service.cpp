/*
 * Runs the studio service against the development service's seeded data and checks both what it
 * reads and how changes are kept. Before each test, init builds a new fixture, loads the seed and
 * applies it to the service; the tests then await the studio calls one after another, so a later
 * read sees what an earlier call wrote. Refusals are caught with apiFailureOf and compared by
 * status code: 404 for something deleted, 409 for a stale copy or a forbidden deletion. The seeded
 * ids, counts and lock versions are part of the expectations, so a change to the seed has to be
 * matched here.
 */
#include "studio_service_fixture.h"

#include "support/dev_service_fixtures.h"
#include "support/test_paths.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
QStringList idsOf(const QList<StudioProject> &projects)
{
    QStringList ids;
    for (const StudioProject &project : projects)
        ids.append(project.id);
    return ids;
}

QStringList idsOf(const QList<StudioCanvas> &canvases)
{
    QStringList ids;
    for (const StudioCanvas &canvas : canvases)
        ids.append(canvas.id);
    return ids;
}

// A missing time gives -1, which falls below the lower bounds used in home() and so fails there
// instead of passing as recent.
qint64 secondsAgo(const std::optional<QDateTime> &moment)
{
    return moment ? moment->secsTo(QDateTime::currentDateTime()) : -1;
}

} // namespace

// The development service's studio fixtures, read by the studio service as the pages would.
class TestStudioDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void home();
    void studioPerOrganisation();
    void canvases();
    void staleGraphSaveIsRefused();
    void projectStageUsesTheLockVersion();
    void projectDeletion();
    void storyWorkspaceAndAdoption();
    void storyGenerationJobOverPolls();
    void repeatedKeyGetsTheFirstAnswer();
    void storyPageFixtures();

private:
    // Replaced by init before each test function, so nothing a test creates, edits or deletes
    // reaches the next one.
    std::unique_ptr<StudioServiceFixture> m_fixture;
};

// Qt Test calls this before each test function. That is why one test can raise story-tide's lock
// version to 4 while another may still count on the seeded state.
void TestStudioDevService::init()
{
    m_fixture = std::make_unique<StudioServiceFixture>();
    DevServiceFixtures fixtures;
    // Loading has to succeed before applyTo; a failure here reports the loader's own message and
    // Qt Test then skips the test function.
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

void TestStudioDevService::home()
{
    // One call brings the modes together with the first page of projects and of canvases, each
    // page with its own cursor for the rest.
    const StudioWorkspace workspace = awaitTask(m_fixture->studio->loadWorkspace());
    QCOMPARE(workspace.modes.size(), 3);
    QCOMPARE(workspace.modes[0].key, u"story_creation"_s);
    QCOMPARE(workspace.modes[2].modeVersion, 1);
    // The novel hub's story and the short drama stay off the page; its cursor leads on.
    QCOMPARE(
        idsOf(workspace.projects),
        (QStringList{u"story-tide"_s, u"story-lanterns"_s, u"story-ferry"_s, u"story-glass"_s}));
    QCOMPARE(workspace.nextProjectCursor, std::optional<QString>(u"projects-page-2"_s));
    QVERIFY(!workspace.projects[1].canDelete);
    // The seeded times are relative to now, so ages are checked as ranges. Three hours is 10800
    // seconds, accepted from 10795 up to 10859, which leaves room for rounding and a slow run.
    const qint64 tide = secondsAgo(workspace.projects[0].updatedAt);
    QVERIFY2(tide >= 40 && tide < 120, qPrintable(QString::number(tide)));
    const qint64 lanterns = secondsAgo(workspace.projects[1].updatedAt);
    QVERIFY(lanterns >= 3 * 3600 - 5 && lanterns < 3 * 3600 + 60);

    // The cursor from one answer is passed unchanged to the next call. Three pages of 4, 4 and 2
    // projects follow one another without an id repeating.
    const StudioProjectPage second =
        awaitTask(m_fixture->studio->loadProjectPage(*workspace.nextProjectCursor));
    QCOMPARE(
        idsOf(second.projects),
        (QStringList{u"story-orchard"_s, u"story-winter"_s, u"story-signal"_s, u"story-paper"_s}));
    QCOMPARE(second.nextCursor, std::optional<QString>(u"projects-page-3"_s));
    const qint64 orchard = secondsAgo(second.projects[0].updatedAt);
    // Two days is 172800 seconds, with the same slack as above.
    QVERIFY(orchard >= 2 * 86400 - 5 && orchard < 2 * 86400 + 60);
    // One item has no update time at all.
    QVERIFY(!second.projects[2].updatedAt);
    const StudioProjectPage third =
        awaitTask(m_fixture->studio->loadProjectPage(*second.nextCursor));
    QCOMPARE(idsOf(third.projects), (QStringList{u"story-salt"_s, u"story-echo"_s}));
    // An absent cursor marks the last page; a caller that pages on has to stop here rather than
    // dereference it.
    QCOMPARE(third.nextCursor, std::optional<QString>());

    QCOMPARE(
        idsOf(workspace.canvases),
        (QStringList{
            u"canvas-moodboard"_s, u"canvas-recreation"_s, u"canvas-story"_s, u"canvas-storm"_s}));
    QCOMPARE(workspace.canvases[0].canvasTemplate, StudioCanvasTemplate::blank);
    QCOMPARE(workspace.canvases[1].canvasTemplate, StudioCanvasTemplate::videoRecreation);
    QCOMPARE(workspace.canvases[2].canvasTemplate, StudioCanvasTemplate::storyProject);
    QCOMPARE(workspace.canvases[2].viewport.zoom, 0.75);
    QCOMPARE(workspace.nextCanvasCursor, std::optional<QString>(u"canvases-page-2"_s));
    // Canvases page separately from projects and end sooner: four in the workspace and three more
    // here.
    const StudioCanvasPage more =
        awaitTask(m_fixture->studio->loadCanvasPage(*workspace.nextCanvasCursor));
    QCOMPARE(idsOf(more.canvases),
             (QStringList{u"canvas-atlas"_s, u"canvas-kite"_s, u"canvas-river"_s}));
    QCOMPARE(more.nextCursor, std::optional<QString>());
}

void TestStudioDevService::studioPerOrganisation()
{
    // Made in the fixture's starting organisation, so that its absence after the switch shows the
    // data is kept apart.
    const StudioProject created = awaitTask(m_fixture->studio->createStoryProject(u"Mine"_s));
    // Another organisation has the seed without what this one made; Harbor Studio has nothing.
    m_fixture->session.currentOrg = u"org-kestrel-team"_s;
    // The same service object is used throughout; changing the session's organisation is enough to
    // change what the next load returns.
    const StudioWorkspace team = awaitTask(m_fixture->studio->loadWorkspace());
    QVERIFY(!idsOf(team.projects).contains(created.id));
    QCOMPARE(team.projects.size(), 4);
    m_fixture->session.currentOrg = u"org-harbor-studio"_s;
    const StudioWorkspace harbor = awaitTask(m_fixture->studio->loadWorkspace());
    QVERIFY(harbor.projects.isEmpty());
    QVERIFY(harbor.canvases.isEmpty());
    QCOMPARE(harbor.nextProjectCursor, std::nullopt);
    // An organisation without projects or canvases still gets the three modes, so an empty studio
    // can offer ways to start.
    QCOMPARE(harbor.modes.size(), 3);
}

void TestStudioDevService::canvases()
{
    const StudioCanvasGraph recreation =
        awaitTask(m_fixture->studio->loadCanvasGraph(u"canvas-recreation"_s));
    QCOMPARE(recreation.canvas.title, u"Product clip remake"_s);
    QCOMPARE(recreation.nodes.size(), 3);
    QCOMPARE(recreation.nodes[1].title(), u"Shot breakdown"_s);
    QCOMPARE(recreation.edges[1].sourceHandle, std::optional<QString>(u"out"_s));

    // The spaces around the title are there on purpose: the stored title comes back trimmed.
    const StudioCanvas created = awaitTask(m_fixture->studio->createCanvas(
        u"zh"_s, StudioCanvasTemplate::storyProject, u" Second board "_s));
    QCOMPARE(created.title, u"Second board"_s);
    QCOMPARE(created.canvasTemplate, StudioCanvasTemplate::storyProject);
    const StudioCanvasGraph fromTemplate =
        awaitTask(m_fixture->studio->loadCanvasGraph(created.id));
    // The template decides the starting graph: the story one brings three nodes, beginning with
    // the premise, while a blank canvas below has none.
    QCOMPARE(fromTemplate.nodes.size(), 3);
    QCOMPARE(fromTemplate.nodes[0].id, u"premise"_s);
    const StudioCanvas blank = awaitTask(
        m_fixture->studio->createCanvas(u"en"_s, StudioCanvasTemplate::blank, u"Empty"_s));
    QVERIFY(awaitTask(m_fixture->studio->loadCanvasGraph(blank.id)).nodes.isEmpty());
    // New canvases go to the front of the list, the latest first, so the blank one precedes the
    // one made before it.
    QCOMPARE(idsOf(awaitTask(m_fixture->studio->loadCanvasPage()).canvases).mid(0, 2),
             (QStringList{blank.id, created.id}));

    awaitTask(m_fixture->studio->deleteCanvas(created.id));
    QVERIFY(!idsOf(awaitTask(m_fixture->studio->loadCanvasPage()).canvases).contains(created.id));
    // Deletion removes the graph as well as the list entry, so opening it by id afterwards answers
    // 404.
    const ApiRequestException gone = apiFailureOf(m_fixture->studio->loadCanvasGraph(created.id));
    QCOMPARE(gone.statusCode(), std::optional<int>(404));
}

void TestStudioDevService::staleGraphSaveIsRefused()
{
    const StudioCanvasGraph graph =
        awaitTask(m_fixture->studio->loadCanvasGraph(u"canvas-moodboard"_s));
    // The starting version matters: a save based on 4 is accepted and moves the canvas to 5.
    QCOMPARE(graph.canvas.lockVersion, 4);
    QList<StudioCanvasNode> nodes = graph.nodes;
    nodes[0].x = 120;
    // Just the nodes are replaced; the edges and the lock version come along from the loaded
    // graph. edited therefore still names version 4 after the first save, which the second save
    // relies on.
    const StudioCanvasGraph edited = graph.copyWith(nodes);
    const StudioCanvasGraph saved = awaitTask(m_fixture->studio->saveCanvasGraph(edited));
    QCOMPARE(saved.canvas.lockVersion, 5);
    QCOMPARE(saved.nodes[0].x, 120.0);
    QCOMPARE(saved.edges[0].role, u"reference"_s);

    // Saving on the copy from before is a stale lock version.
    const ApiRequestException stale = apiFailureOf(m_fixture->studio->saveCanvasGraph(edited));
    QCOMPARE(stale.statusCode(), std::optional<int>(409));
    QCOMPARE(stale.message(), u"This canvas was changed elsewhere. Reload it and try again."_s);
    // A refused save must change nothing, so the version is still 5 and not 6.
    QCOMPARE(
        awaitTask(m_fixture->studio->loadCanvasGraph(u"canvas-moodboard"_s)).canvas.lockVersion, 5);
}

void TestStudioDevService::projectStageUsesTheLockVersion()
{
    const StudioProject project = awaitTask(m_fixture->studio->loadProject(u"story-tide"_s));
    QCOMPARE(project.lockVersion, 3);
    // The project passed in supplies the lock version that the change is based on, here 3.
    const StudioProject updated = awaitTask(m_fixture->studio->updateProjectStage(
        project, u"assets"_s, u"characters"_s, Json({{"lastPanel", "cast"}})));
    QCOMPARE(updated.lockVersion, 4);
    QCOMPARE(updated.lastStageKey, u"assets"_s);
    QCOMPARE(updated.lastSubstageKey, std::optional<QString>(u"characters"_s));
    // The metadata is merged, not replaced: lastPanel is added and the seeded genre survives.
    QCOMPARE(JsonRead::string(updated.metadata, "lastPanel"), u"cast"_s);
    QCOMPARE(JsonRead::string(updated.metadata, "genre"), u"mystery"_s);

    // project is the copy from before the update and still holds version 3 while the service is at
    // 4, so the second change is refused.
    const ApiRequestException stale = apiFailureOf(
        m_fixture->studio->updateProjectStage(project, u"film"_s, u"render"_s, std::nullopt));
    QCOMPARE(stale.statusCode(), std::optional<int>(409));
    QCOMPARE(stale.message(), u"This project was changed elsewhere. Reload it and try again."_s);
    // The refused call asked for the film stage; reading the project again shows that the first
    // update stands.
    QCOMPARE(awaitTask(m_fixture->studio->loadProject(u"story-tide"_s)).lastStageKey, u"assets"_s);
}

void TestStudioDevService::projectDeletion()
{
    // The summary counts what would go with the project and says whether deletion is allowed,
    // without deleting anything.
    const StudioProjectDeletionSummary tide =
        awaitTask(m_fixture->studio->loadProjectDeletionSummary(u"story-tide"_s));
    QCOMPARE(tide.assetCount, 3);
    QCOMPARE(tide.storyboardGroupCount, 2);
    QCOMPARE(tide.videoCount, 4);
    QCOMPARE(tide.filmCount, 1);
    QVERIFY(tide.canDelete);
    QVERIFY(
        !awaitTask(m_fixture->studio->loadProjectDeletionSummary(u"story-lanterns"_s)).canDelete);
    // The service enforces the rule itself: asking for deletion despite the summary gives 409.
    const ApiRequestException refused =
        apiFailureOf(m_fixture->studio->deleteProject(u"story-lanterns"_s));
    QCOMPARE(refused.statusCode(), std::optional<int>(409));
    // The card offers deletion, the seeded summary refuses it: the summary's answer stands.
    const StudioProjectPage second =
        awaitTask(m_fixture->studio->loadProjectPage(u"projects-page-2"_s));
    // Index 3 is story-paper, the last entry of the second page as listed in home().
    QVERIFY(second.projects[3].canDelete);
    const StudioProjectDeletionSummary paper =
        awaitTask(m_fixture->studio->loadProjectDeletionSummary(u"story-paper"_s));
    QVERIFY(!paper.canDelete);
    QCOMPARE(paper.assetCount, 5);

    const StudioProject created =
        awaitTask(m_fixture->studio->createStoryProject(u"  Night Ferry "_s));
    QCOMPARE(created.title, u"Night Ferry"_s);
    QCOMPARE(created.creationMode, u"story_creation"_s);
    // A new project comes first on the first page, so constFirst finds it without a search.
    QCOMPARE(idsOf(awaitTask(m_fixture->studio->loadProjectPage()).projects).constFirst(),
             created.id);
    const StudioProjectDeletionSummary empty =
        awaitTask(m_fixture->studio->loadProjectDeletionSummary(created.id));
    // A project just made has no assets and may be deleted, which makes it a fit subject for the
    // one deletion that succeeds here.
    QCOMPARE(empty.assetCount, 0);
    QVERIFY(empty.canDelete);
    awaitTask(m_fixture->studio->deleteProject(created.id));
    QVERIFY(!idsOf(awaitTask(m_fixture->studio->loadProjectPage()).projects).contains(created.id));
}

void TestStudioDevService::storyWorkspaceAndAdoption()
{
    const StudioStoryWorkspace workspace =
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-tide"_s));
    QCOMPARE(workspace.project.title, u"The Tide Keeper"_s);
    QStringList heads;
    // heads is walked as key and value pairs, and the keys are compared in the order they are
    // stored, not sorted first.
    for (const auto &[key, head] : workspace.heads)
        heads.append(key);
    QCOMPARE(heads,
             (QStringList{u"story.source"_s, u"story.plan"_s, u"story.full"_s, u"story.script"_s}));
    QCOMPARE(workspace.sourceMaterials.size(), 2);
    // A source material may come without text, so readers have to test textContent before using
    // it.
    QCOMPARE(workspace.sourceMaterials[1].textContent, std::optional<QString>());
    QCOMPARE(workspace.scenes.size(), 2);
    QCOMPARE(workspace.assets.size(), 3);
    QCOMPARE(JsonRead::string(workspace.assets[0].definition, "age"), u"40s"_s);
    QCOMPARE(workspace.suggestedCandidate()->id, u"candidate-tide-1"_s);
    QVERIFY(!workspace.activeJob());

    // The workspace goes along to state which heads the adoption is based on. Keep this copy
    // unchanged: it is used again below as the stale one.
    awaitTask(
        m_fixture->studio->adoptStoryCandidate(u"candidate-tide-1"_s, u"story-tide"_s, workspace));
    const StudioStoryWorkspace adopted =
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-tide"_s));
    // Adoption makes a new plan revision with an id of its own instead of editing the current
    // head, and marks the candidate as adopted.
    QCOMPARE(adopted.head(u"story.plan")->revisionNumber, 3);
    QVERIFY(adopted.head(u"story.plan")->id != workspace.head(u"story.plan")->id);
    QCOMPARE(JsonRead::string(adopted.head(u"story.plan")->content, "logline"),
             u"The sea wants the lamp put out."_s);
    QCOMPARE(adopted.candidates[0].status, u"adopted"_s);

    // The first workspace names a plan head that is no longer current.
    const ApiRequestException stale = apiFailureOf(
        m_fixture->studio->adoptStoryCandidate(u"candidate-tide-0"_s, u"story-tide"_s, workspace));
    QCOMPARE(stale.statusCode(), std::optional<int>(409));
}

void TestStudioDevService::storyGenerationJobOverPolls()
{
    StudioStoryGenerationInput input;
    input.sourceText = u"元宵夜，走失的灯笼引路回家。"_s;
    input.sourceType = u"idea"_s;
    input.aspectRatio = u"9:16"_s;
    input.videoResolution = u"720p"_s;
    input.contentLocale = u"zh"_s;
    // Generation does not return a story. It returns a queued job, and the result appears later as
    // a candidate in the workspace.
    const StudioStoryGenerationJob queued = awaitTask(
        m_fixture->studio->generateStory(u"head-lantern-source"_s, input, u"story-lanterns"_s));
    QCOMPARE(queued.status, u"queued"_s);
    QVERIFY(queued.isActive());
    // Loading the workspace shows the job but does not move it on, otherwise the first poll below
    // would already find it finished.
    QCOMPARE(awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-lanterns"_s)).activeJob()->id,
             queued.id);

    // Each load of the job takes it one step further: queued becomes running on the first and
    // succeeded on the second. The order of calls is thus part of the test, and an added poll
    // would shift the states.
    const StudioStoryGenerationJob running =
        awaitTask(m_fixture->studio->loadStoryGenerationJob(queued.id, u"story-lanterns"_s));
    QCOMPARE(running.status, u"running"_s);
    // While the job runs there is no partial candidate to show.
    QVERIFY(
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-lanterns"_s)).candidates.isEmpty());
    const StudioStoryGenerationJob succeeded =
        awaitTask(m_fixture->studio->loadStoryGenerationJob(queued.id, u"story-lanterns"_s));
    QCOMPARE(succeeded.status, u"succeeded"_s);
    QVERIFY(!succeeded.isActive());

    const StudioStoryWorkspace after =
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-lanterns"_s));
    QVERIFY(!after.activeJob());
    QCOMPARE(after.candidates.size(), 1);
    QCOMPARE(after.suggestedCandidate()->status, u"suggested"_s);
    // The generated plan repeats the submitted text as its logline, which ties the candidate to
    // this input.
    QCOMPARE(JsonRead::string(after.suggestedCandidate()->storyPlan(), "logline"),
             input.sourceText);
    // Polled again, it stays done and makes no second candidate.
    awaitTask(m_fixture->studio->loadStoryGenerationJob(queued.id, u"story-lanterns"_s));
    QCOMPARE(
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-lanterns"_s)).candidates.size(), 1);
}

void TestStudioDevService::repeatedKeyGetsTheFirstAnswer()
{
    // Posts through the client directly, since the studio service picks its own idempotency key
    // and this test needs the same one twice.
    const auto post = [this](const QString &title) {
        ApiCallOptions options;
        options.data = Json({{"title", title}, {"creationMode", "story_creation"}});
        options.headers = HttpHeaders{{u"idempotency-key"_s, u"studio-project:1:replayed"_s}};
        return awaitTask(m_fixture->client->post(u"/api/studio/projects"_s, std::move(options)));
    };
    const HttpResponse first = post(u"Lighthouse"_s);
    const HttpResponse repeated = post(u"Something else"_s);
    QCOMPARE(first.statusCode, 201);
    QCOMPARE(repeated.statusCode, 201);
    // The second request carries another title, yet its answer equals the first byte for byte: the
    // key decides, not the body.
    QCOMPARE(toJsonBytes(repeated.json()), toJsonBytes(first.json()));
    const QStringList ids = idsOf(awaitTask(m_fixture->studio->loadProjectPage()).projects);
    // The matching answers could hide a second project, so the list is checked for exactly one
    // entry with that id.
    QCOMPARE(ids.count(JsonRead::string(first.json()["project"], "id")), 1);

    // Calls of the service draw keys of their own, so they make a project each.
    const StudioProject one = awaitTask(m_fixture->studio->createStoryProject(u"Twin"_s));
    const StudioProject two = awaitTask(m_fixture->studio->createStoryProject(u"Twin"_s));
    QVERIFY(one.id != two.id);
}

// What the story page meets when it opens the seeded projects: a job running on, one that
// fails without a message, an adoption that writes the scenes, uploads and story models.
void TestStudioDevService::storyPageFixtures()
{
    const StudioStoryWorkspace signal =
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-signal"_s));
    QCOMPARE(signal.activeJob()->id, u"story-job-signal"_s);
    // The result is dropped on purpose; this poll just moves the seeded job on so that the next
    // one finds it succeeded.
    awaitTask(m_fixture->studio->loadStoryGenerationJob(u"story-job-signal"_s, u"story-signal"_s));
    QCOMPARE(awaitTask(m_fixture->studio->loadStoryGenerationJob(u"story-job-signal"_s,
                                                                 u"story-signal"_s))
                 .status,
             u"succeeded"_s);
    const StudioStoryWorkspace planned =
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-signal"_s));
    QVERIFY(planned.suggestedCandidate()->storyPlan()["beats"][0]["title"] == Json("Setup"));
    // A finished job leaves a plan as a suggestion. Scenes and a script head do not exist until
    // the candidate is adopted.
    QVERIFY(planned.scenes.isEmpty() && !planned.head(u"story.script"));

    // Again the first poll only advances the job; the second one meets the failure.
    awaitTask(m_fixture->studio->loadStoryGenerationJob(u"story-job-echo"_s, u"story-echo"_s));
    const StudioStoryGenerationJob failed =
        awaitTask(m_fixture->studio->loadStoryGenerationJob(u"story-job-echo"_s, u"story-echo"_s));
    QCOMPARE(failed.status, u"failed"_s);
    // The page cannot count on a reason being given, so a failed job with no message has to be
    // handled too.
    QCOMPARE(failed.errorMessage, std::optional<QString>());
    QVERIFY(awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-winter"_s)).heads.isEmpty());
    QCOMPARE(awaitTask(m_fixture->studio->loadProject(u"story-glass"_s)).lastStageKey, u"film"_s);
    QCOMPARE(awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-glass"_s)).scenes.size(), 2);

    // planned was loaded after the job ended, so it both contains the candidate and names the
    // current heads; the earlier signal copy has no finished result to adopt.
    awaitTask(m_fixture->studio->adoptStoryCandidate(
        planned.suggestedCandidate()->id, u"story-signal"_s, planned));
    const StudioStoryWorkspace adopted =
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-signal"_s));
    QCOMPARE(adopted.scenes.size(), 3);
    QCOMPARE(adopted.scenes[1].title, u"Turn"_s);
    // Revision 1, because this project had no script head before the adoption.
    QCOMPARE(adopted.head(u"story.script")->revisionNumber, 1);

    // The list gives the path segments of the upload. The text comes back in the answer, and the
    // material then shows up in the project's workspace with the kind sent along.
    const Json upload = awaitTask(m_fixture->workflow->uploadStudioFile(
        {u"projects"_s, u"story-winter"_s, u"source-materials"_s, u"upload"_s},
        "INT. STATION - NIGHT",
        Json{{"kind", "script"}},
        u"pilot.fountain"_s,
        u"text/plain"_s));
    QVERIFY(upload["textContent"] == Json("INT. STATION - NIGHT"));
    QCOMPARE(
        awaitTask(m_fixture->studio->loadStoryWorkspace(u"story-winter"_s)).sourceMaterials[0].kind,
        u"script"_s);

    Json query = Json::object();
    query["type"] = "chat";
    query["purpose"] = "story";
    query["projectId"] = "story-winter";
    const Json models =
        awaitTask(m_fixture->workflow->loadStudioResource({u"models"_s}, std::move(query)));
    QCOMPARE(models["models"].size(), std::size_t(3));
    // The third model has no name at all, so code listing models must check for the key before
    // reading it.
    QVERIFY(!models["models"][2].contains("name"));
}

// No widgets are involved, so the test runs without a GUI application and needs no display.
QTEST_GUILESS_MAIN(TestStudioDevService)
#include "tst_studio_dev_service.moc"
