/*
 * Drives the story workspace page against a fake HTTP service and a hand-moved clock, checking
 * both what the page shows and what it sends. Small builders make the JSON answers, and
 * PageFixture registers them as routes, then opens the page above a home page in a navigator. A
 * test usually swaps a route, opens the page, waits until it has settled, acts through its buttons
 * or its state, and compares the recorded requests with the resulting stage, section or error. A
 * swapped answer must be in place before the step that fetches it, and polling moves on only when
 * the test advances the clock.
 */
#include "studio_service_fixture.h"

#include "features/reporting/content_report_button.h"
#include "features/studio/desktop/studio_desktop_story_layout.h"
#include "features/studio/studio_story_creative_input.h"
#include "features/studio/studio_story_script_stage.h"
#include "features/studio/studio_story_workflow_panel.h"
#include "features/studio/studio_story_workspace_page.h"
#include "features/studio/studio_story_workspace_page_state.h"
#include "features/studio/texts/studio_texts.h"
#include "features/studio/texts/studio_workflow_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/controls/counted_text_field.h"
#include "platform/controls/pull_to_refresh.h"
#include "platform/controls/segmented_selector.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/button_drive.h"
#include "support/dev_service/studio.h"
#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Shared by the route setup and the request counts, so that both name exactly the same path.
const char *const kProject = "/api/studio/projects/p1";
const char *const kWorkspace = "/api/studio/projects/p1/story-workspace";
const char *const kJob = "/api/studio/projects/p1/story-generation-jobs/j1";
const char *const kGenerate = "/api/studio/projects/p1/commands/generate-story";
const char *const kUpload = "/api/studio/projects/p1/source-materials/upload";

// The lock version of 3 is what later checks build on: a stage change must send
// expectedLockVersion 3, and stageUpdate then answers 4.
Json projectJson(const char *stage = "script", Json metadata = Json::object())
{
    Json project = Json::parse(R"({"id": "p1", "creationMode": "story_creation",
        "status": "active", "title": "The Tide Keeper", "lockVersion": 3})");
    project["lastStageKey"] = stage;
    project["metadata"] = std::move(metadata);
    return project;
}

// A null message leaves errorMessage out altogether instead of sending null. That is how jobEnds
// gets a failed job that gives no reason.
Json jobJson(const char *status, Json message = nullptr)
{
    Json job = Json::object();
    job["id"] = "j1";
    job["status"] = status;
    if (!message.is_null())
        job["errorMessage"] = std::move(message);
    return Json{{"job", job}};
}

// The smallest story: one idea as source and nothing generated from it. The head's id
// "head-source" comes back in the generation request as expectedSourceHeadRevisionId. With a
// jobStatus the story also lists job j1, which makes the page poll from the moment it opens.
Json workspaceJson(const Json &project, const char *jobStatus = nullptr)
{
    Json workspace = Json::parse(R"({
        "heads": {"story.source": {"id": "head-source", "revisionNumber": 1,
                                   "content": {"text": "A keeper"}}},
        "sourceMaterials": [{"id": "s1", "kind": "idea_text", "textContent": "A keeper"}],
        "scenes": [], "assets": [], "candidates": [], "storyGenerationJobs": []})");
    // jobJson wraps its job as the job route answers it; the workspace lists the bare object, so
    // the wrapper is taken off here.
    if (jobStatus)
        workspace["storyGenerationJobs"].push_back(jobJson(jobStatus)["job"]);
    return Json{{"project", project}, {"workspace", workspace}};
}

// Adds one suggested candidate with a plan. The second beat is a plain string on purpose: the page
// must pass over it when it lists the beats, while a content report still carries it.
Json plannedWorkspace(const Json &project)
{
    Json answer = workspaceJson(project);
    answer["workspace"]["candidates"] = Json::parse(R"([{"id": "c1", "status": "suggested",
        "content": {"storyPlan": {"title": "Tide", "logline": "The sea answers.",
        "beats": [{"title": "Voice", "summary": "She hears it."}, "skipped"]}}}])");
    return answer;
}

// The same story after adoption. The scenes stand in the array against their positions, b with 2
// before a with 1, so a test can tell sorting by position from plain array order. Scene b has an
// empty title and no actionText, to bring out the values used in their place.
Json scenedWorkspace(const Json &project)
{
    Json answer = plannedWorkspace(project);
    answer["workspace"]["candidates"][0]["status"] = "adopted";
    answer["workspace"]["heads"]["story.script"] =
        Json::parse(R"({"id": "head-script", "revisionNumber": 1, "content": {}})");
    answer["workspace"]["scenes"] = Json::parse(R"([
        {"id": "b", "title": "", "slugline": "EXT. ROCKS", "summary": "Later", "position": 2},
        {"id": "a", "title": "The voice", "summary": "First", "actionText": "Wind.",
         "position": 1}])");
    return answer;
}

// A stage update answers the project on its new stage, one lock version on.
FakeResponse stageUpdate(const RecordedRequest &request)
{
    // Only the stage and the lock version follow the request. With expectedLockVersion 3 the
    // answer carries 4; a body without one would give 1. A metadataPatch is not echoed, so the
    // answered project has empty metadata.
    const Json body = request.json();
    Json project = projectJson();
    project["lastStageKey"] = body.value("stageKey", Json(""));
    project["lockVersion"] = body.value("expectedLockVersion", 0) + 1;
    return FakeResponse::json(Json{{"project", project}});
}

// The page in a window with strings, theme and a navigator, against the fake on a manual
// clock.
struct PageFixture
{
    // Registers an answer for what the page and its stages read, so that a test only has to name
    // what differs. Registering the same method and path again replaces the answer, before or
    // after the page is opened. The stage given here is the one the server reports; open takes its
    // own.
    explicit PageFixture(const char *stage = "script",
                         const AppStrings &texts = AppStrings::english(),
                         VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        theme->setChild(navigator);
        FakeService &service = fixture.service;
        service.route("GET", kProject, FakeResponse::json(Json{{"project", projectJson(stage)}}));
        service.route("GET", kWorkspace, FakeResponse::json(workspaceJson(projectJson(stage))));
        service.route("PATCH", kProject, stageUpdate);
        service.route("GET",
                      "/api/studio/projects/p1/timeline",
                      FakeResponse::json(Json{{"timeline", nullptr}}));
        service.route(
            "GET",
            "/api/studio/projects/p1/renders",
            FakeResponse::json(Json::parse(R"({"renders": {"jobs": [], "outputs": []}})")));
        // What the assets stage reads when it opens.
        service.route("GET",
                      "/api/studio/projects/p1/visual-bible",
                      FakeResponse::json(Json{{"workspace", Json::object()}}));
        service.route("GET",
                      "/api/studio/projects/p1/voice-profiles",
                      FakeResponse::json(Json{{"voiceProfiles", Json::array()}}));
        service.route("GET",
                      "/api/studio/projects/p1/assets/missing",
                      FakeResponse::json(Json{{"missingAssets", Json::array()}}));
        service.route("GET",
                      "/api/studio/projects/p1/style-previews",
                      FakeResponse::json(Json{{"preview", Json::object()}}));
        window.resize(1100, 900);
        // A page below the workspace gives maybePop somewhere to go back to; the tests that leave
        // the page depend on it.
        navigator->push(AppRoute::page(new QWidget, u"home"_s));
    }

    // This stage is only what the page is handed at first. It may differ from the stage the
    // fixture's routes answer, and after loading the server's stage wins: PageFixture("film") with
    // a plain open() settles on film.
    StudioStoryWorkspacePage *open(const char *stage = "script")
    {
        return open(StudioProject::fromJson(projectJson(stage)));
    }

    // Takes a ready project, for callers that loaded one themselves. Routes for the first load
    // have to be registered before this call, since the page starts loading once it is opened.
    StudioStoryWorkspacePage *open(StudioProject project)
    {
        StudioStoryWorkspacePage::Inputs inputs;
        inputs.clock = &clock;
        // Takes the place of the system's file dialog: notes the name filters it was asked for and
        // answers openPath at once. Left unset, openPath answers no file. The lambda refers to the
        // fixture, so the fixture has to outlive the page.
        inputs.openFile = [this](QWidget *,
                                 FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            filters = options.nameFilters;
            co_return openPath;
        };
        page = new StudioStoryWorkspacePage(std::move(project), *fixture.studio, std::move(inputs));
        navigator->push(StudioStoryWorkspacePage::route(page));
        window.show();
        return page;
    }

    // False also once the page has been destroyed, so a wait on it cannot reach into a page that
    // is gone.
    bool settled() const { return page && !page->state().loading(); }

    // Looks through the whole window, not just the page, because dialogs are searched for by
    // object name wherever they hang. Null means that no such widget is there.
    QWidget *dialog(const QString &name) const { return window.findChild<QWidget *>(name); }
    // Answers the open dialog by its button.
    void answer(const QString &button)
    {
        // The button may turn up a few event loop turns later, so it is searched for again until
        // found. If it never appears, the macro fails the test and returns before the null pointer
        // is used. The inner parentheses mark the assignment as meant.
        QPushButton *pressed = nullptr;
        QTRY_VERIFY((pressed = window.findChild<QPushButton *>(button)));
        pressed->click();
    }

    // Counts the requests since the fixture was made, including those from opening the page. Tests
    // about a later load therefore take the count first and compare with the difference.
    int count(const char *method, const char *path) const
    {
        return int(fixture.service.requests(method, path).size());
    }

    // Order matters here: members are destroyed in reverse, so the window and what it shows go
    // before the clock and the service that the page was given.
    StudioServiceFixture fixture;
    ManualClock clock;
    AppStringsScope window;
    AppNavigator *navigator = new AppNavigator;
    // Turns null when the page is destroyed, which is how the tests see that leaving really closed
    // it. The plain pointer returned by open gives no such sign and must not be used after a pop.
    QPointer<StudioStoryWorkspacePage> page;
    std::optional<QString> openPath;
    QStringList filters;
};

// Comparing the dumped text makes the order of the keys count as well as the values. The dump has
// no spaces or line breaks, so the strings it is compared with have none either.
QString compact(const Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

// Has no members: the tests that need a page build their own PageFixture, so routes, clock and
// recorded requests never carry over from one test or data row to the next. A slot ending in _data
// supplies the rows for the slot of the same name.
class TstStudioStoryWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stageFromKey_data();
    void stageFromKey();
    void opensOnTheServersStage();
    void currentTabAndBusyTabDoNothing();
    void unsavedChangesAsk_data();
    void unsavedChangesAsk();
    void refusedSwitchLandsOnTheServersStage();
    void backWhileBusyDoesNothing();
    void jobEnds_data();
    void jobEnds();
    void closingCancelsThePoll();
    void reportTarget();
    void anHourOfPolling();
    void jobEndingMidActionThenSwitching();
    void generationBodies_data();
    void generationBodies();
    void fullDescriptionOutsideTheBmp();
    void uploadLimit_data();
    void uploadLimit();
    void uploadKinds_data();
    void uploadKinds();
    void modelWithoutName();
    void storedChoicesOutsideTheListAreKept();
    void plansAndScenes();
    void inputSwitchesAt660();
    void drivenThroughAccessibility();
    void throughTheDevelopmentService();
    void shots_data();
    void shots();
};

void TstStudioStoryWorkspace::stageFromKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stage");
    // An empty key and one that names no stage, such as "source", both fall back to script, so
    // that a project can be opened whatever its key says.
    QTest::addRow("empty") << QString() << int(StudioStoryStage::script);
    QTest::addRow("unknown") << u"source"_s << int(StudioStoryStage::script);
    QTest::addRow("script") << u"script"_s << int(StudioStoryStage::script);
    QTest::addRow("assets") << u"assets"_s << int(StudioStoryStage::assets);
    QTest::addRow("storyboard") << u"storyboard"_s << int(StudioStoryStage::storyboard);
    QTest::addRow("film") << u"film"_s << int(StudioStoryStage::film);
}

void TstStudioStoryWorkspace::stageFromKey()
{
    QFETCH(QString, key);
    QFETCH(int, stage);
    QCOMPARE(int(StudioStoryWorkspacePageState::stageFromKey(key)), stage);
}

void TstStudioStoryWorkspace::opensOnTheServersStage()
{
    // The page is handed an empty key, which alone would mean script. Ending on film therefore
    // proves that the stage came from the loaded project.
    PageFixture fixture("film");
    StudioStoryWorkspacePage *page = fixture.open("");
    QTRY_VERIFY(fixture.settled());
    QCOMPARE(page->state().stage(), StudioStoryStage::film);
    QVERIFY(page->tab(StudioStoryStage::film)->isSelected());
    QVERIFY(page->findChild<StudioStoryWorkflowPanel *>(u"studio-workflow-film"_s));
    // The script stage still exists while another stage is shown; it is hidden, not destroyed, so
    // visibility is what has to be checked.
    QVERIFY(!page->scriptStage()->isVisibleTo(page));
    // No story workspace on the film stage: nothing to report yet.
    QVERIFY(!page->reportButton()->isVisibleTo(page));
}

void TstStudioStoryWorkspace::currentTabAndBusyTabDoNothing()
{
    PageFixture fixture;
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    // The tab already selected: clicking it must not send a stage update, which the PATCH count
    // below confirms.
    page->tab(StudioStoryStage::script)->click();
    page->state().setBusy(true);
    QVERIFY(!page->tab(StudioStoryStage::assets)->isEnabled());
    QVERIFY(!page->refreshButton()->isEnabled());
    // Goes past the disabled tab straight to the state, to show that the state itself refuses a
    // switch while busy and does not lean on the button being disabled.
    runDetached(page->state().selectStage(StudioStoryStage::assets));
    // There is no event to wait for when nothing should happen, so a wrong request gets 50 ms to
    // arrive before the count is read.
    QTest::qWait(50);
    QCOMPARE(fixture.count("PATCH", kProject), 0);
    QCOMPARE(page->state().stage(), StudioStoryStage::script);
}

void TstStudioStoryWorkspace::unsavedChangesAsk_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("discard");
    // Three ways to lose changes, each with both answers, make six rows. The %s in the row name
    // keeps the rows apart in the test output.
    for (const char *action : {"tab", "refresh", "leave"}) {
        QTest::addRow("%s keep", action) << QString::fromLatin1(action) << false;
        QTest::addRow("%s discard", action) << QString::fromLatin1(action) << true;
    }
}

void TstStudioStoryWorkspace::unsavedChangesAsk()
{
    QFETCH(QString, action);
    QFETCH(bool, discard);
    PageFixture fixture("film");
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    page->state().setUnsavedChanges(true);
    // Unsaved changes block the pop. That is what turns the maybePop below into a question instead
    // of leaving at once.
    QVERIFY(!page->state().allowsPop());
    // Opening has already loaded the project, so the refresh case compares with this number and
    // not with zero.
    const int projectLoads = fixture.count("GET", kProject);
    if (action == u"tab")
        page->tab(StudioStoryStage::assets)->click();
    else if (action == u"refresh")
        page->refreshButton()->click();
    else
        fixture.navigator->maybePop();
    QTRY_VERIFY(fixture.dialog(u"studio-story-discard-dialog"_s));
    fixture.answer(discard ? u"studio-story-discard"_s : u"studio-story-keep-editing"_s);
    QTRY_VERIFY(!fixture.dialog(u"studio-story-discard-dialog"_s));
    // Where nothing should follow, the QTRY checks below would pass on their first look. This
    // pause gives an unwanted request or pop the time to show.
    QTest::qWait(50);
    // Leaving with discard destroys the page, and then the plain pointer is dangling. The guarded
    // pointer decides whether the state may still be read.
    if (fixture.page)
        QCOMPARE(page->state().hasUnsavedChanges(), !discard);
    if (action == u"tab") {
        // Discarding lets the held-back switch go on with a single PATCH; keeping sends none and
        // stays on film, the stage the server gave at opening.
        QTRY_COMPARE(fixture.count("PATCH", kProject), discard ? 1 : 0);
        QTRY_COMPARE(page->state().stage(),
                     discard ? StudioStoryStage::assets : StudioStoryStage::film);
    } else if (action == u"refresh") {
        QTRY_COMPARE(fixture.count("GET", kProject), projectLoads + (discard ? 1 : 0));
    } else {
        QTRY_COMPARE(fixture.page.isNull(), discard);
    }
}

void TstStudioStoryWorkspace::refusedSwitchLandsOnTheServersStage()
{
    PageFixture fixture;
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    // Replaced only after the page has settled, so that opening still succeeds on script and just
    // the switch is refused.
    fixture.fixture.service.route(
        "PATCH",
        kProject,
        FakeResponse::error(409, u"studio_lock_conflict"_s, u"Changed elsewhere."_s));
    // Meanwhile another client moved the project on to the storyboard.
    fixture.fixture.service.route(
        "GET", kProject, FakeResponse::json(Json{{"project", projectJson("storyboard")}}));
    // Three stages are in play: the page is on script, asks for film, and the server says
    // storyboard. Landing on storyboard shows that the project was read again after the refusal,
    // neither keeping the old stage nor taking the requested one.
    page->tab(StudioStoryStage::film)->click();
    // Both conditions together: the reload after the refusal must be over and must not have wiped
    // the error that caused it.
    QTRY_VERIFY(fixture.settled() && page->state().error().has_value());
    QCOMPARE(*page->state().error(), u"Changed elsewhere."_s);
    QCOMPARE(page->state().stage(), StudioStoryStage::storyboard);
    QVERIFY(page->tab(StudioStoryStage::storyboard)->isSelected());
    QVERIFY(page->findChild<QLabel *>(u"studio-story-error-text"_s)->isVisibleTo(page));
    QTRY_VERIFY(page->findChild<StudioStoryWorkflowPanel *>(u"studio-workflow-storyboard"_s));
}

void TstStudioStoryWorkspace::backWhileBusyDoesNothing()
{
    PageFixture fixture("film");
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    page->state().setBusy(true);
    // Busy and unsaved at once: busy has to win, so the page neither leaves nor puts up the
    // discard question.
    page->state().setUnsavedChanges(true);
    fixture.navigator->maybePop();
    QTest::qWait(50);
    QVERIFY(fixture.navigator->isCurrent(page));
    QVERIFY(!fixture.dialog(u"studio-story-discard-dialog"_s));
}

void TstStudioStoryWorkspace::jobEnds_data()
{
    // A job that succeeds leaves no error and moves on to the plan. A failed job without an
    // errorMessage must show the general failure text, and the page stays on the input.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("section");
    QTest::addRow("succeeded") << u"succeeded"_s << QString() << int(StudioScriptSection::plan);
    QTest::addRow("failed without a message")
        << u"failed"_s << StudioTexts(AppStrings::english()).storyGenerationFailed()
        << int(StudioScriptSection::input);
}

void TstStudioStoryWorkspace::jobEnds()
{
    QFETCH(QString, status);
    QFETCH(QString, error);
    QFETCH(int, section);
    PageFixture fixture;
    FakeService &service = fixture.fixture.service;
    // The story already lists a running job when it is opened, so polling starts without a click
    // on generate.
    service.route("GET", kWorkspace, FakeResponse::json(workspaceJson(projectJson(), "running")));
    service.route("GET", kJob, FakeResponse::json(jobJson("running")));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    QVERIFY(page->state().pollArmed());
    QVERIFY(page->findChild<QWidget *>(u"studio-story-generating"_s)->isVisibleTo(page));
    QVERIFY(!page->findChild<QPushButton *>(u"studio-story-generate"_s)->isEnabled());
    fixture.clock.advance(2s);
    QTRY_COMPARE(fixture.count("GET", kJob), 1);
    // The request is counted when it reaches the service, before the page has handled the answer.
    // Only once the next timer is armed may the clock move again; otherwise the advance would pass
    // with no timer to fire.
    QTRY_VERIFY(page->state().pollArmed());
    service.route("GET", kJob, FakeResponse::json(jobJson(status.toUtf8().constData())));
    // The end of the job makes the page load the story again, so the new story has to be in place
    // before the poll that reports the end. With a candidate in it the page turns to the plan.
    service.route("GET",
                  kWorkspace,
                  FakeResponse::json(status == u"succeeded" ? plannedWorkspace(projectJson())
                                                            : workspaceJson(projectJson())));
    fixture.clock.advance(2s);
    QTRY_COMPARE(fixture.count("GET", kJob), 2);
    QTRY_COMPARE(page->state().error().value_or(QString()), error);
    QTRY_COMPARE(int(page->state().scriptSection()), section);
    QVERIFY(!page->state().busy());
    // A finished job must not leave a timer behind, or the page would go on asking about it.
    QVERIFY(!page->state().pollArmed());
}

void TstStudioStoryWorkspace::closingCancelsThePoll()
{
    PageFixture fixture;
    FakeService &service = fixture.fixture.service;
    // A queued job is followed just like a running one.
    service.route("GET", kWorkspace, FakeResponse::json(workspaceJson(projectJson(), "queued")));
    service.route("GET", kJob, FakeResponse::json(jobJson("running")));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled() && page->state().pollArmed());
    fixture.navigator->maybePop();
    QTRY_VERIFY(fixture.page.isNull());
    // Taken after the page is gone, so that requests made while it was closing do not count.
    const qsizetype before = service.requestCount();
    // Ten seconds would hold five polls at the 2 s interval, had the timer survived the page.
    fixture.clock.advance(10s);
    QTest::qWait(100);
    QCOMPARE(service.requestCount(), before);
    // Checks that the timer was cancelled along with the page and did not merely fire into
    // nothing.
    QCOMPARE(fixture.clock.pendingTimers(), 0);
}

void TstStudioStoryWorkspace::reportTarget()
{
    PageFixture fixture("film");
    fixture.fixture.service.route(
        "GET", kWorkspace, FakeResponse::json(scenedWorkspace(projectJson("film"))));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    QVERIFY(!page->reportButton()->isVisibleTo(page));
    // The story is not loaded on the film stage. Switching to script fetches it, and only then is
    // there something to report.
    page->tab(StudioStoryStage::script)->click();
    QTRY_VERIFY(page->state().workspace().has_value());
    QVERIFY(page->reportButton()->isVisibleTo(page));
    const ContentReportTarget target = page->state().reportTarget();
    QCOMPARE(target.surface, u"studio_script"_s);
    QCOMPARE(target.reference, u"p1"_s);
    QVERIFY(target.extraVisibilityKeys.isEmpty());
    // The report is a reduced copy, not the raw story: heads keep only their content, candidates
    // lose their status and scenes their slugline. A scene's actionText becomes "action", empty
    // for b, which has none. The scenes keep the server's order, b before a, although the page
    // shows them by position. Stages not loaded are reported as null.
    QCOMPARE(
        compact(target.content),
        uR"({"stage":"script","heads":{"story.source":{"text":"A keeper"},"story.script":{}},)"
        uR"("candidates":[{"id":"c1","content":{"storyPlan":{"title":"Tide","logline":)"
        uR"("The sea answers.","beats":[{"title":"Voice","summary":"She hears it."},"skipped"]}}}],)"
        uR"("scenes":[{"id":"b","title":"","summary":"Later","action":""},)"
        uR"({"id":"a","title":"The voice","summary":"First","action":"Wind."}],"assets":[],)"
        uR"("film":{"timeline":null,"renders":null},"storyboard":null,"production":null})"_s);
}

void TstStudioStoryWorkspace::anHourOfPolling()
{
    PageFixture fixture;
    FakeService &service = fixture.fixture.service;
    service.route("GET", kWorkspace, FakeResponse::json(workspaceJson(projectJson(), "running")));
    service.route("GET", kJob, FakeResponse::json(jobJson("running")));
    int mostPending = 0;
    QList<std::chrono::milliseconds> delays;
    // Set before the page is opened, so that the first timer is recorded too. The hook sees how
    // many timers are pending at each start; more than one would mean that two polling loops run
    // side by side.
    fixture.clock.setTimerStartedHook([&](std::chrono::milliseconds delay) {
        delays.append(delay);
        mostPending = std::max(mostPending, fixture.clock.pendingTimers());
    });
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled() && page->state().pollArmed());
    // This test judges by timers and not by requests, so the 1800 polls need not be recorded.
    service.setRecording(false);
    // 1800 polls of 2 s each are 3600 s, the hour of the test's name.
    for (int poll = 1; poll <= 1800; ++poll) {
        fixture.clock.advance(2s);
        // Each poll's answer arms the next timer before time moves on; waited for in short
        // steps, as QTRY's 50 ms would make the hour take minutes.
        QElapsedTimer waited;
        waited.start();
        while (fixture.clock.pendingTimers() != 1 && waited.elapsed() < 5000)
            QTest::qWait(1);
        // Checked on each round, so that a broken chain fails at the poll where it broke and not
        // after the whole hour. On failure the loop above gives up after 5 s.
        QCOMPARE(fixture.clock.pendingTimers(), 1);
    }
    QCOMPARE(mostPending, 1);
    // One timer from opening the page and one after each of the 1800 answers.
    QCOMPARE(delays.size(), 1801);
    QVERIFY(std::all_of(delays.begin(), delays.end(), [](auto delay) { return delay == 2s; }));
}

void TstStudioStoryWorkspace::jobEndingMidActionThenSwitching()
{
    PageFixture fixture;
    FakeService &service = fixture.fixture.service;
    service.route("GET", kWorkspace, FakeResponse::json(workspaceJson(projectJson(), "running")));
    service.route("GET", kJob, FakeResponse::json(jobJson("running")));
    service.route(
        "GET",
        "/api/studio/projects/p1/timeline",
        FakeResponse::json(Json::parse(R"({"timeline": {"timelineId": "t1", "revisionId": "r1",
            "takeSelectionCurrent": false, "document": {"fps": 24.0, "tracks": []}}})")));
    // The answer is held back for 400 ms so that the panel's action is still under way when the
    // job ends and the stage changes.
    service.route("POST",
                  "/api/studio/projects/p1/commands/sync-timeline-takes",
                  FakeResponse::json(Json::object()).withDelay(400));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled() && page->state().pollArmed());
    page->tab(StudioStoryStage::film)->click();
    // Guarded, because switching the stage destroys the panel and the test waits for exactly that.
    QPointer<StudioStoryWorkflowPanel> panel;
    QTRY_VERIFY((panel = page->findChild<StudioStoryWorkflowPanel *>(u"studio-workflow-film"_s)));
    QTRY_VERIFY(!panel->state().loading());
    // The poll goes on while another stage is shown.
    QVERIFY(page->state().pollArmed());
    auto *sync = panel->findChild<QPushButton *>(u"studio-workflow-sync-takes"_s);
    QVERIFY(sync);
    sync->click();
    // The panel's action makes the whole page busy, not just the panel.
    QTRY_VERIFY(page->state().busy());
    service.route("GET", kJob, FakeResponse::json(jobJson("failed", "Out of credits")));
    // The poll fires while the sync request is still open. The failed job ends the page's busy
    // state and shows its own message, while the panel goes on waiting for its answer.
    fixture.clock.advance(2s);
    QTRY_VERIFY(!page->state().busy());
    QCOMPARE(page->state().error().value_or(QString()), u"Out of credits"_s);
    QVERIFY(panel->state().busy());
    // The click works only because the page is no longer busy, as busy disables the tabs. The
    // panel is thereby destroyed with its request unanswered, the situation this test is about.
    page->tab(StudioStoryStage::storyboard)->click();
    QTRY_VERIFY(panel.isNull());
    QTRY_VERIFY(page->findChild<StudioStoryWorkflowPanel *>(u"studio-workflow-storyboard"_s));
    // The film panel's late answer arrives and changes nothing.
    QTRY_COMPARE(
        service.requests("POST", "/api/studio/projects/p1/commands/sync-timeline-takes").size(), 1);
    // Longer than the 400 ms delay, so the late answer has come by the time the state is read.
    QTest::qWait(600);
    QVERIFY(!page->state().busy());
    QCOMPARE(page->state().stage(), StudioStoryStage::storyboard);
}

void TstStudioStoryWorkspace::generationBodies_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("patch");
    // The two bodies treat an absent duration differently: the metadata patch carries the key with
    // null, while the job request leaves it out. The patch and the job therefore need a column
    // each.
    QTest::addColumn<bool>("durationInJob");
    const QString base = uR"({"aspectRatio":"16:9","videoResolution":"720P",)"_s;
    QTest::addRow("empty") << QString() << true
                           << base + uR"("targetDurationSeconds":null,"audience":"kids",)"
                                     uR"("sourceType":"keywords"})"_s
                           << false;
    // Text that is not a number counts as no duration at all and is sent as null; it is not
    // refused the way an out-of-range number is.
    QTest::addRow("not a number") << u"soon"_s << true
                                  << base + uR"("targetDurationSeconds":null,"audience":"kids",)"
                                            uR"("sourceType":"keywords"})"_s
                                  << false;
    // The blanks around the number are dropped, and 7200 itself is still accepted. 0 and 7201, in
    // the next rows, lie just outside the range and send nothing.
    QTest::addRow("7200") << u" 7200 "_s << true
                          << base + uR"("targetDurationSeconds":7200,"audience":"kids",)"
                                    uR"("sourceType":"keywords"})"_s
                          << true;
    QTest::addRow("0") << u"0"_s << false << QString() << false;
    QTest::addRow("7201") << u"7201"_s << false << QString() << false;
}

void TstStudioStoryWorkspace::generationBodies()
{
    QFETCH(QString, duration);
    QFETCH(bool, sent);
    QFETCH(QString, patch);
    QFETCH(bool, durationInJob);
    PageFixture fixture;
    FakeService &service = fixture.fixture.service;
    // Accepted but only queued: the answer carries a job to follow, not a finished plan.
    service.route("POST", kGenerate, FakeResponse::json(jobJson("queued"), 202));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    auto *input = page->findChild<StudioStoryCreativeInput *>();
    // The field starts with the text of the stored source, and the idea_text material makes the
    // type "keywords". Where the service answers no story, as in uploadKinds, the type is "auto"
    // instead.
    QCOMPARE(input->description()->text(), u"A keeper"_s);
    QCOMPARE(page->state().sourceType(), u"keywords"_s);
    page->findChild<QLineEdit *>(u"studio-story-duration"_s)->setText(duration);
    // The blanks must be gone in the request: the patch in the data rows says "kids".
    page->findChild<QLineEdit *>(u"studio-story-audience"_s)->setText(u" kids "_s);
    input->generateButton()->click();
    if (!sent) {
        QTRY_COMPARE(page->state().error().value_or(QString()),
                     StudioTexts(AppStrings::english()).storyDurationInvalid());
        // The range is checked before anything is sent, so a refused duration changes neither the
        // project nor the jobs.
        QCOMPARE(fixture.count("PATCH", kProject) + fixture.count("POST", kGenerate), 0);
        return;
    }
    QTRY_COMPARE(fixture.count("POST", kGenerate), 1);
    // Read without waiting, since the choices are saved to the project first and the generate
    // request just awaited comes after.
    const Json update = service.requests("PATCH", kProject).constFirst().json();
    // Compared as one text, so an extra key or a changed order fails too. The 3 is the lock
    // version from projectJson.
    QCOMPARE(compact(update),
             uR"({"stageKey":"script","substageKey":"input","expectedLockVersion":3,)"
             uR"("metadataPatch":)"_s +
                 patch + u"}"_s);
    const Json job = service.requests("POST", kGenerate).constFirst().json();
    QCOMPARE(job.contains("targetDurationSeconds"), durationInJob);
    // Names the source revision the page had loaded, the id of the story.source head in
    // workspaceJson.
    QVERIFY(job["expectedSourceHeadRevisionId"] == Json("head-source"));
    QVERIFY(job["sourceText"] == Json("A keeper"));
    // Busy is over, the job is followed and the story reloaded quietly.
    QTRY_VERIFY(page->state().pollArmed());
    QVERIFY(!page->state().busy());
    // One load from opening and one after the job was started. The second must not bring back the
    // loading state, which the next check confirms.
    QTRY_COMPARE(fixture.count("GET", kWorkspace), 2);
    QVERIFY(!page->state().loading());
}

void TstStudioStoryWorkspace::fullDescriptionOutsideTheBmp()
{
    PageFixture fixture;
    FakeService &service = fixture.fixture.service;
    service.route("POST", kGenerate, FakeResponse::json(jobJson("queued"), 202));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    // 10,000 characters of two UTF-16 units each: exactly the limit.
    QString text;
    // U+1F30A lies above U+FFFF, so a QString stores it as a surrogate pair: 10,000 of them make
    // 20,000 units. A limit counted in characters would let twice as much through.
    for (int i = 0; i < 10000; ++i)
        text += QString::fromUcs4(U"\U0001F30A", 1);
    QCOMPARE(text.size(), 20000);
    CountedTextField *field = page->findChild<StudioStoryCreativeInput *>()->description();
    field->setText(text);
    QCOMPARE(field->text(), text);
    QCOMPARE(field->count(field->text()), 20000);
    QCOMPARE(page->state().sourceText(), text);
    page->findChild<QPushButton *>(u"studio-story-generate"_s)->click();
    QTRY_COMPARE(fixture.count("POST", kGenerate), 1);
    // The whole text has to arrive as UTF-8, with no surrogate pair split or dropped on the way.
    QVERIFY(service.requests("POST", kGenerate).constFirst().json()["sourceText"] ==
            Json(text.toStdString()));
    // One unit more never gets into the field.
    field->setText(text + u"a"_s);
    // 20,001 units were offered; the field holds on to its limit of 20,000.
    QCOMPARE(field->text().size(), 20000);
}

void TstStudioStoryWorkspace::uploadLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sent");
    // 10 × 1024 × 1024 = 10485760 bytes is the last size accepted; a single byte more is refused.
    QTest::addRow("10 MiB") << qint64(10485760) << true;
    QTest::addRow("one byte more") << qint64(10485761) << false;
}

void TstStudioStoryWorkspace::uploadLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, sent);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"novel.txt"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sets the length without writing the content, as only the size matters to this test.
    QVERIFY(file.resize(size));
    file.close();
    PageFixture fixture;
    // Has to be set before the upload button is clicked, because the file dialog's replacement
    // answers with it straight away.
    fixture.openPath = path;
    fixture.fixture.service.route(
        "POST", kUpload, FakeResponse::json(Json{{"textContent", "Extracted"}}));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    page->findChild<QPushButton *>(u"studio-story-upload"_s)->click();
    // Ten megabytes through the loopback take a while in a debug build.
    QTRY_VERIFY_WITH_TIMEOUT(!page->state().busy(), 60000);
    // Holds for both rows: the file has been chosen, and the dialog asked, before its size can be
    // refused.
    QCOMPARE(fixture.filters, QStringList{u"Story (*.txt *.md *.fountain *.pdf *.docx)"_s});
    if (sent) {
        QTRY_COMPARE(fixture.count("POST", kUpload), 1);
        QTRY_COMPARE(page->state().sourceText(), u"Extracted"_s);
        QVERIFY(!page->state().error());
    } else {
        QTRY_COMPARE(page->state().error().value_or(QString()),
                     StudioWorkflowTexts(AppStrings::english()).storyFileTooLarge());
        // The file is turned down on this side; none of it goes to the service.
        QCOMPARE(fixture.count("POST", kUpload), 0);
    }
}

void TstStudioStoryWorkspace::uploadKinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("sourceType");
    // The file name decides three things: the kind sent, the content type of the file part and the
    // source type chosen afterwards. Of these names only the .fountain one counts as a script and
    // only the .pdf one gets a content type of its own. A name without a dot is treated like the
    // .md file.
    QTest::addRow("fountain") << u"pilot.fountain"_s << u"script"_s << u"text/plain"_s
                              << u"script"_s;
    QTest::addRow("md") << u"notes.MD"_s << u"novel"_s << u"text/plain"_s << u"auto"_s;
    QTest::addRow("pdf") << u"book.pdf"_s << u"novel"_s << u"application/pdf"_s << u"auto"_s;
    QTest::addRow("no dot") << u"README"_s << u"novel"_s << u"text/plain"_s << u"auto"_s;
}

void TstStudioStoryWorkspace::uploadKinds()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, contentType);
    QFETCH(QString, sourceType);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("INT. HOUSE - DAY");
    file.close();
    PageFixture fixture;
    fixture.openPath = path;
    // An answer without a text clears what was typed.
    fixture.fixture.service.route("POST", kUpload, FakeResponse::json(Json::object()));
    // An answer without the workspace key: the page must settle without a story, and no stored
    // source can preset the type.
    fixture.fixture.service.route(
        "GET", kWorkspace, FakeResponse::json(Json{{"project", projectJson()}}));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    page->findChild<CountedTextField *>()->setText(u"typed"_s);
    QCOMPARE(page->state().sourceType(), u"auto"_s);
    // Called on the state and not through the button; uploadLimit already covers the click.
    runDetached(page->state().uploadSource());
    QTRY_COMPARE(fixture.count("POST", kUpload), 1);
    QTRY_VERIFY(!page->state().busy());
    const RecordedRequest upload = fixture.fixture.service.requests("POST", kUpload).constFirst();
    // The form has exactly two parts, the file first and its kind second, and the checks below go
    // by that order.
    QCOMPARE(upload.formParts.size(), 2);
    QCOMPARE(upload.formParts[1].name, u"kind"_s);
    QCOMPARE(upload.formParts[1].content, kind.toUtf8());
    QCOMPARE(upload.formParts[0].fileName, name);
    QCOMPARE(upload.formParts[0].contentType, contentType.toUtf8());
    QCOMPARE(page->state().sourceType(), sourceType);
    // An answer without textContent empties the field: "typed" must not stay behind as if it came
    // from the file.
    QCOMPARE(page->findChild<CountedTextField *>()->text(), QString());
    // Only the load at opening. An upload changes the input on the page and does not fetch the
    // story again.
    QCOMPARE(fixture.count("GET", kWorkspace), 1);
}

void TstStudioStoryWorkspace::modelWithoutName()
{
    PageFixture fixture;
    // Three kinds of entry: a complete one, one without a name, and one that is no object. The
    // nameless one is still offered, as option 1; the string is dropped, so there is no option 2.
    fixture.fixture.service.route(
        "GET", "/api/studio/models", FakeResponse::json(Json::parse(R"({"models": [
            {"name": "story-pro", "displayName": "Story Pro"},
            {"displayName": "Unnamed"}, "not a map"]})")));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    auto *button = page->findChild<QPushButton *>(u"studio-story-model"_s);
    QCOMPARE(button->text(), u"Choose story model"_s);
    button->click();
    QTRY_VERIFY(fixture.dialog(u"studio-story-model-dialog"_s));
    // While the dialog is open the page counts as busy, so nothing behind it can be changed or
    // sent.
    QVERIFY(!page->findChild<QPushButton *>(u"studio-story-upload"_s)->isEnabled());
    QVERIFY(!page->findChild<CountedTextField *>()->isEnabled());
    QVERIFY(!page->findChild<ModalSelectField *>(u"studio-story-resolution"_s)->isEnabled());
    QVERIFY(!page->findChild<QPushButton *>(u"studio-story-generate"_s)->isEnabled());
    QVERIFY(!fixture.dialog(u"studio-story-model-option-2"_s));
    QCOMPARE(fixture.window.findChild<QPushButton *>(u"studio-story-model-option-0"_s)->text(),
             u"Story Pro"_s);
    fixture.answer(u"studio-story-model-option-1"_s);
    QTRY_VERIFY(!page->state().busy());
    // An empty name that was chosen is not the same as no choice: the state holds an empty string,
    // not an empty optional. The button therefore turns blank and does not go back to "Choose
    // story model".
    QCOMPARE(page->state().storyModel(), std::optional<QString>(QString()));
    QCOMPARE(button->text(), QString());
    const RecordedRequest request =
        fixture.fixture.service.requests("GET", "/api/studio/models").constFirst();
    // Compared as a list, so the order of the parameters counts too.
    QCOMPARE(request.query,
             (QList<std::pair<QString, QString>>{
                 {u"type"_s, u"chat"_s}, {u"purpose"_s, u"story"_s}, {u"projectId"_s, u"p1"_s}}));
}

void TstStudioStoryWorkspace::storedChoicesOutsideTheListAreKept()
{
    PageFixture fixture;
    // Values the page does not offer, as another client may have stored them. The duration has a
    // fraction and the audience is a number, neither of which may keep the page from opening.
    const Json project =
        projectJson("script", Json::parse(R"({"aspectRatio": "4:3", "videoResolution": "4K",
            "targetDurationSeconds": 90.7, "audience": 12})"));
    // Only the story's answer carries this metadata; the project handed to the page has none. The
    // fields must therefore be filled from the project inside that answer.
    fixture.fixture.service.route("GET", kWorkspace, FakeResponse::json(workspaceJson(project)));
    fixture.fixture.service.route("POST", kGenerate, FakeResponse::json(jobJson("queued"), 202));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    auto *aspect = page->findChild<ModalSelectField *>(u"studio-story-aspect-ratio"_s);
    // The select shows no choice because 4:3 is not in its list. The stored value must live on
    // elsewhere, as the request below still carries it.
    QVERIFY(!aspect->chosenIndex().has_value());
    // 90.7 is cut to 90, where rounding would give 91, and the job later sends the same 90.
    QCOMPARE(page->findChild<QLineEdit *>(u"studio-story-duration"_s)->text(), u"90"_s);
    page->findChild<QPushButton *>(u"studio-story-generate"_s)->click();
    QTRY_COMPARE(fixture.count("POST", kGenerate), 1);
    const Json job = fixture.fixture.service.requests("POST", kGenerate).constFirst().json();
    QVERIFY(job["aspectRatio"] == Json("4:3"));
    QVERIFY(job["videoResolution"] == Json("4K"));
    QVERIFY(job["targetDurationSeconds"] == Json(90));
}

void TstStudioStoryWorkspace::plansAndScenes()
{
    PageFixture fixture;
    FakeService &service = fixture.fixture.service;
    service.route("GET", kWorkspace, FakeResponse::json(plannedWorkspace(projectJson())));
    service.route("POST",
                  "/api/studio/projects/p1/story-candidates/c1/adopt",
                  FakeResponse::json(Json{{"candidate", Json::object()}}));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    // A story with a candidate but no scenes opens on the plan. The scenes section stays locked
    // until there are scenes to show.
    QCOMPARE(page->state().scriptSection(), StudioScriptSection::plan);
    auto *sections = page->findChild<SegmentedSelector *>(u"studio-story-sections"_s);
    QVERIFY(sections->button(u"plan"_s)->isEnabled());
    QVERIFY(!sections->button(u"scenes"_s)->isEnabled());
    QCOMPARE(page->findChild<QLabel *>(u"studio-story-plan-title"_s)->text(), u"Tide"_s);
    // Beats are numbered from 1: "Voice" is beat 1, and the plain string that would have been beat
    // 2 gets no label.
    QVERIFY(page->findChild<QLabel *>(u"studio-story-beat-1-title"_s));
    QVERIFY(!page->findChild<QLabel *>(u"studio-story-beat-2-title"_s));
    QVERIFY(page->findChild<QWidget *>(u"studio-story-script-actions"_s)->isVisibleTo(page));
    // Swapped before the click, because adopting makes the page load the story again and it is
    // that load which brings the scenes.
    service.route("GET", kWorkspace, FakeResponse::json(scenedWorkspace(projectJson())));
    page->findChild<QPushButton *>(u"studio-story-adopt"_s)->click();
    QTRY_COMPARE(page->state().scriptSection(), StudioScriptSection::scenes);
    QTRY_VERIFY(page->findChild<QWidget *>(u"studio-story-scene-a"_s));
    // The pattern is anchored at the end so that it finds the cards alone; their parts have longer
    // names, such as studio-story-scene-toggle-b. Children come in the order they were added, so
    // the first is the card shown first: a, by its position.
    const QList<QWidget *> cards =
        page->findChild<QWidget *>(u"studio-story-scenes"_s)
            ->findChildren<QWidget *>(QRegularExpression(u"^studio-story-scene-[ab]$"_s));
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards[0]->objectName(), u"studio-story-scene-a"_s);
    QCOMPARE(page->findChild<QPushButton *>(u"studio-story-scene-toggle-b"_s)->text(),
             u"Untitled scene"_s);
    // An adopted plan offers its scenes instead of the adoption.
    sections->button(u"plan"_s)->click();
    QTRY_VERIFY(page->findChild<QPushButton *>(u"studio-story-open-scenes"_s));
    QVERIFY(!page->findChild<QPushButton *>(u"studio-story-adopt"_s));
    page->findChild<QPushButton *>(u"studio-story-open-scenes"_s)->click();
    QCOMPARE(page->state().scriptSection(), StudioScriptSection::scenes);
    // Goes through the same stage update as a tab: the PATCH answers with assets, and the page
    // follows that answer.
    page->findChild<QPushButton *>(u"studio-story-continue-assets"_s)->click();
    QTRY_COMPARE(page->state().stage(), StudioStoryStage::assets);
    QTRY_VERIFY(page->findChild<StudioStoryWorkflowPanel *>(u"studio-workflow-assets"_s));
}

void TstStudioStoryWorkspace::inputSwitchesAt660()
{
    QWidget *primary = new QLabel(u"p"_s);
    QWidget *settings = new QLabel(u"s"_s);
    StudioDesktopStoryInput input({primary}, {settings});
    // 660 is the narrowest width that still puts the panels side by side; one pixel less, below,
    // stacks them.
    input.resize(660, 400);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    QVERIFY(input.isWide());
    QTRY_COMPARE(input.settingsPanel()->width(), 277);
    // QRect::right() is the last column inside the rectangle, x + width - 1, so one more is taken
    // off to get the real gap. A panel from 0 that is 367 wide ends at 366; the next one at 383
    // leaves 383 - 366 - 1 = 16.
    QCOMPARE(input.settingsPanel()->x() - input.primaryPanel()->geometry().right() - 1, 16);
    input.resize(659, 400);
    QTRY_VERIFY(!input.isWide());
    QTRY_VERIFY(input.settingsPanel()->y() >= input.primaryPanel()->geometry().bottom() + 16);
    // The width of the settings is kept between 260 and 340, whatever the total: 500 gives the
    // lower bound and 2000 the upper. The 277 above lies between the two.
    QCOMPARE(StudioDesktopStoryInput::settingsWidth(500), 260);
    QCOMPARE(StudioDesktopStoryInput::settingsWidth(2000), 340);
}

void TstStudioStoryWorkspace::drivenThroughAccessibility()
{
    PageFixture fixture;
    FakeService &service = fixture.fixture.service;
    // Adopted and with scenes, so the page opens on the scenes and choosing the input really
    // changes the section.
    service.route("GET", kWorkspace, FakeResponse::json(scenedWorkspace(projectJson())));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    auto *sections = page->findChild<SegmentedSelector *>(u"studio-story-sections"_s);
    QVERIFY(ButtonDrive::drive(sections->button(u"input"_s), u"toggle action"_s));
    QCOMPARE(page->state().scriptSection(), StudioScriptSection::input);
    auto *source = page->findChild<ModalSelectField *>(u"studio-story-source-type"_s);
    // The select offers no accessible action of its own: the keyboard opens it.
    source->setFocus(Qt::TabFocusReason);
    // The same key opens the menu and closes it again, so focus has to stay on the field in
    // between.
    QTest::keyClick(source, Qt::Key_Space);
    QTRY_VERIFY(source->isMenuOpen());
    QTest::keyClick(source, Qt::Key_Space);
    QTRY_VERIFY(!source->isMenuOpen());
    QVERIFY(ButtonDrive::drive(page->findChild<QPushButton *>(u"studio-story-model"_s),
                               u"press action"_s));
    // This test registers no list of models, so either outcome is accepted: the dialog opens or an
    // error is shown. What matters is that the press action set off the request and that busy ends
    // afterwards.
    QTRY_VERIFY(fixture.dialog(u"studio-story-model-dialog"_s) || page->state().error());
    if (fixture.dialog(u"studio-story-model-dialog"_s))
        fixture.answer(u"studio-story-model-close"_s);
    QTRY_VERIFY(!page->state().busy());
    const int loads = fixture.count("GET", kProject);
    QAccessibleInterface *pull = QAccessible::queryAccessibleInterface(page->pullToRefresh());
    QVERIFY(pull && pull->actionInterface());
    QVERIFY(pull->actionInterface()->actionNames().contains(PullToRefresh::kRefreshAction));
    // The pull gesture has no key or button, so its accessible action is the way in here. It must
    // cause exactly one more project load.
    pull->actionInterface()->doAction(PullToRefresh::kRefreshAction);
    QTRY_COMPARE(fixture.count("GET", kProject), loads + 1);
    QTRY_VERIFY(fixture.settled());
    QVERIFY(ButtonDrive::drive(page->tab(StudioStoryStage::film), u"press action"_s));
    QTRY_COMPARE(page->state().stage(), StudioStoryStage::film);
    QTRY_VERIFY(page->findChild<StudioStoryWorkflowPanel *>(u"studio-workflow-film"_s));
}

// The way through a story under the development service: a plan generated over polls,
// adopted, its scenes listed, on to the later stages.
void TstStudioStoryWorkspace::throughTheDevelopmentService()
{
    PageFixture fixture;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    // Registers its routes on the same fake service, so from here on its answers replace the fixed
    // ones of the fixture and remember what was changed.
    registerStudioDevService(fixture.fixture.service, fixtures.area(u"studio"_s));
    // Loaded through the service instead of built by hand, so the page starts with a lock version
    // the service will accept.
    StudioProject project = awaitTask(fixture.fixture.studio->loadProject(u"story-winter"_s));
    StudioStoryWorkspacePage *page = fixture.open(std::move(project));
    QTRY_VERIFY(fixture.settled());
    QCOMPARE(page->state().stage(), StudioStoryStage::script);
    page->findChild<StudioStoryCreativeInput *>()->description()->setText(
        u"A ferryman counts passengers who are not there."_s);
    page->findChild<QPushButton *>(u"studio-story-generate"_s)->click();
    QTRY_VERIFY(page->state().jobActive());
    QVERIFY(!page->findChild<QPushButton *>(u"studio-story-generate"_s)->isEnabled());
    fixture.clock.advance(2s);
    // The first poll finds the job still running. The next timer must be armed before the clock
    // moves again; the second poll then brings the finished plan.
    QTRY_VERIFY(fixture.clock.pendingTimers() == 1);
    fixture.clock.advance(2s);
    QTRY_COMPARE(page->state().scriptSection(), StudioScriptSection::plan);
    QVERIFY(!page->state().jobActive());
    QTRY_VERIFY(page->findChild<QPushButton *>(u"studio-story-adopt"_s));
    page->findChild<QPushButton *>(u"studio-story-adopt"_s)->click();
    QTRY_COMPARE(page->state().scriptSection(), StudioScriptSection::scenes);
    QCOMPARE(page->state().workspace()->scenes.size(), 3);
    QVERIFY(page->findChild<QWidget *>(u"studio-story-script-actions"_s)->isVisibleTo(page));
    page->findChild<QPushButton *>(u"studio-story-continue-assets"_s)->click();
    QTRY_VERIFY(page->findChild<StudioStoryWorkflowPanel *>(u"studio-workflow-assets"_s));
    page->tab(StudioStoryStage::film)->click();
    QTRY_VERIFY(page->findChild<StudioStoryWorkflowPanel *>(u"studio-workflow-film"_s));
    QVERIFY(!page->state().error());
    // Asks the service again, past the page, to show that the stage change was stored and not just
    // displayed.
    QCOMPARE(awaitTask(fixture.fixture.studio->loadProject(u"story-winter"_s)).lastStageKey,
             u"film"_s);
}

void TstStudioStoryWorkspace::shots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true})
            QTest::addRow("%s-%s", chinese ? "zh" : "en", dark ? "dark" : "light")
                << chinese << dark;
    }
}

// Pictures of the page on each stage, the input wide and narrow, the plan and the scenes,
// the dialogs and the error card, in /tmp/shots/studio-story.
void TstStudioStoryWorkspace::shots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    const QString dir = u"/tmp/shots/studio-story"_s;
    QDir().mkpath(dir);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The short wait lets pending layout and painting finish, or the picture would show the state
    // before the last change. A failed check returns only from the lambda; the test itself goes on
    // to its next line.
    const auto shoot = [&dir, &tag](QWidget *window, const QString &name) {
        QTest::qWait(50);
        QVERIFY(window->grab().save(dir + u'/' + name + u'-' + tag + u".png"_s));
    };
    PageFixture fixture("script",
                        chinese ? AppStrings::chinese() : AppStrings::english(),
                        dark ? VantleBrightness::Dark : VantleBrightness::Light);
    FakeService &service = fixture.fixture.service;
    // A running job puts the generating state into the input pictures. The clock is never advanced
    // in this test, so the job is not polled and the picture stays put.
    service.route("GET", kWorkspace, FakeResponse::json(workspaceJson(projectJson(), "running")));
    service.route("GET", kJob, FakeResponse::json(jobJson("running")));
    service.route("GET", "/api/studio/models", FakeResponse::json(Json::parse(R"({"models": [
            {"name": "story-pro", "displayName": "Story Pro"}, {"displayName": "Draft"}]})")));
    StudioStoryWorkspacePage *page = fixture.open();
    QTRY_VERIFY(fixture.settled());
    shoot(&fixture.window, u"input-wide"_s);
    fixture.window.resize(760, 1100);
    shoot(&fixture.window, u"input-narrow"_s);
    fixture.window.resize(1100, 900);
    runDetached(page->state().chooseStoryModel());
    QTRY_VERIFY(fixture.dialog(u"studio-story-model-dialog"_s));
    shoot(&fixture.window, u"model-dialog"_s);
    fixture.answer(u"studio-story-model-option-0"_s);
    QTRY_VERIFY(!page->state().busy());

    service.route("GET", kWorkspace, FakeResponse::json(plannedWorkspace(projectJson())));
    // Fetches the swapped story without a user action. The page moves by itself to the plan, and
    // after the next swap to the scenes.
    runDetached(page->state().loadStoryWithoutSpinner());
    QTRY_COMPARE(page->state().scriptSection(), StudioScriptSection::plan);
    shoot(&fixture.window, u"plan"_s);
    service.route("GET", kWorkspace, FakeResponse::json(scenedWorkspace(projectJson())));
    runDetached(page->state().loadStoryWithoutSpinner());
    QTRY_COMPARE(page->state().scriptSection(), StudioScriptSection::scenes);
    // Opens scene a, so that the picture shows a card with its details beside a closed one.
    page->findChild<QPushButton *>(u"studio-story-scene-toggle-a"_s)->setChecked(true);
    shoot(&fixture.window, u"scenes"_s);

    // Refuses the switch so that the error card appears. The project route still answers script,
    // so the page stays where it was.
    service.route("PATCH",
                  kProject,
                  FakeResponse::error(409, u"studio_lock_conflict"_s, u"Changed elsewhere."_s));
    page->tab(StudioStoryStage::assets)->click();
    QTRY_VERIFY(fixture.settled() && page->state().error());
    shoot(&fixture.window, u"error"_s);

    // Brings back the working stage update; with the refusal still in place none of the following
    // tabs would be reached.
    service.route("PATCH", kProject, stageUpdate);
    for (const StudioStoryStage stage :
         {StudioStoryStage::assets, StudioStoryStage::storyboard, StudioStoryStage::film}) {
        page->tab(stage)->click();
        QTRY_VERIFY(fixture.settled() && page->state().stage() == stage);
        // The stage is already right at this point, but its panel may still be reading its own
        // data, so it gets a little longer before the picture is taken.
        QTest::qWait(100);
        shoot(&fixture.window, StudioStoryWorkspacePageState::stageKey(stage));
    }
    // Left until last: with unsaved changes the tabs above would have put up the discard question
    // instead of switching.
    page->state().setUnsavedChanges(true);
    fixture.navigator->maybePop();
    QTRY_VERIFY(fixture.dialog(u"studio-story-discard-dialog"_s));
    shoot(&fixture.window, u"discard-dialog"_s);
    fixture.answer(u"studio-story-keep-editing"_s);
}

// The class with Q_OBJECT is declared in this source and not in a header, so its moc output has to
// be included at the end, after the class is complete.
QTEST_MAIN(TstStudioStoryWorkspace)
#include "tst_studio_story_workspace.moc"
