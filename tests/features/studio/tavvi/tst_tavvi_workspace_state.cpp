/*
 * Drives a workspace page state against a fake HTTP service, a signed-in test account, a
 * hand-moved clock and a fake UI, and checks both what the state holds and what it sent. init()
 * builds those surroundings for each test or data row. The test then shapes the service's answers,
 * creates the state with makeState() or started(), acts on it, and reads back recorded requests,
 * toasts and dialog texts. Answers that the first refresh or the session fetch should see must be
 * set before the state is created. Network delays run in real time, while polls and dialog delays
 * run on the manual clock, which moves only when a test advances it.
 */
#include "tavvi_fake_workspace_ui.h"
#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_content_reporting.h"
#include "features/studio/tavvi/tavvi_strings.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/app_lifecycle.h"
#include "core/format_exception.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings.h"

#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

// Lets Json travel through QVariant, which QTest::addColumn<Json>() and QFETCH need for the rows
// that carry JSON values.
Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TavviTestSupport;

namespace {

const QString kLantern = u"dev-tavvi-lantern"_s;
// The organisation the session is fetched for. It is also the middle part of the visibility keys
// the report tests expect, such as "tavvi-job:personal-1:...".
const QString kOrg = u"personal-1"_s;
// The same path serves reading with GET and saving with PUT, so requests are told apart by method.
const char kProjectPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern";
const char kJobsPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern/jobs";

} // namespace

// QtTest calls the private slots in order of declaration, and a slot ending in _data supplies the
// rows for the slot it is named after. init() leaves m_state empty, because several tests have to
// change routes or flags before the state first reads them.
class TestTavviWorkspaceState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void queuedJobOfAnotherEpisodePollsOnce();
    void onlyActiveJobsArmThePoll_data();
    void onlyActiveJobsArmThePoll();
    void inactiveCancelsAndResumedRefreshes();
    void guardCancelsAndRearmsThePoll();
    void guardShowsAFailureAsOneToast();
    void failingToastStillClearsBusyAndPolls();
    void failedRefreshWithoutActiveJobStopsPolling();
    void destroyedMidRefreshTouchesNothing();

    void productionExportOpensTheExportStage();
    void dirtyDraftKeepsDraftAndProject();
    void subtitlesReplaceOnlyTheShownExportsCaptions_data();
    void subtitlesReplaceOnlyTheShownExportsCaptions();
    void staleChosenTakeGivesNoCurrentJob();
    void organisationSwitchDuringSaveAppliesNothing();
    void refreshFetchedBeforeASaveKeepsTheSavedProject();

    void manualRefreshAsksBeforeDiscarding_data();
    void manualRefreshAsksBeforeDiscarding();
    void leaveAsksOnlyWithUnsavedWork_data();
    void leaveAsksOnlyWithUnsavedWork();

    void cleanDraftSendsNothing();
    void descriptionLimit_data();
    void descriptionLimit();
    void emptyScript_data();
    void emptyScript();
    void clearedShotStaysInItsReset();
    void oldScriptIsRecordedOnce();
    void openStageIsSaved();
    void conflictIsMerged();

    void everythingIsHiddenUntilTheHiddenListLoads();
    void reportValue_data();
    void reportValue();
    void draftGenerationFollowsReplacements();

    void locks_data();
    void locks();
    void reportDigest_data();
    void reportDigest();
    void textTargetNamesTheItem();

    void submitBodyAndText_data();
    void submitBodyAndText();
    void price_data();
    void price();
    void clearedShotStopsProduction();
    void fixtureProjectStartsProduction();
    void pollEndingDuringTheDialogDoesNotBlock();
    void refreshRunningAtConfirmationSendsNothing();
    void repeatAfterACutKeepsTheKey();
    void shotHiddenAfterTheDialogIsNotSubmitted();

private:
    QList<RecordedRequest> submissions() const;
    void answerSubmission(const FakeResponse &response);
    void answerSession(const Json &credits, const Json &models);
    Json projectEntry() const;
    Json job(const char *id, const char *kind, const char *status, Json extra = {}) const;
    void answerJobs(const QList<Json> &jobs, int delayMs = 0);
    qsizetype jobRequests() const;
    QList<RecordedRequest> saves() const;
    void makeState();
    void started();

    // The fake service with the client and the service object on top of it. Tests reroute single
    // paths on it and count the requests it recorded.
    std::unique_ptr<TavviServiceFixture> m_tavvi;
    std::unique_ptr<SessionFixture> m_account;
    // Time for the poll timer and for dialog delays. advance() is what makes a timer due, so a
    // test can stop one millisecond short of a poll.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    // Stands in for toasts and dialogs: it records errors, infos, questions and bodies, and
    // answers questions from a list the test fills.
    std::unique_ptr<TavviFakeUi> m_ui;
    std::unique_ptr<FixedSources> m_sources;
    // Works with the objects above, so it has to be destroyed before them; cleanup() does that
    // explicitly.
    std::unique_ptr<TavviWorkspacePageState> m_state;
    // Version id of the fixture's document. job() stamps it on the jobs it builds, so that they
    // count as made for the script as it stands.
    QString m_version;
    // Read by makeState(), so a test has to assign it before that call.
    bool m_readOnly = false;
    // Chooses the language of the strings given to the state. Like the read-only flag, it has an
    // effect only if set before makeState().
    bool m_chinese = false;
};

// The order matters: the fixtures must be on the service before projectEntry() fetches the
// project, and the version id can be worked out only from that project. A failed check in here
// makes QtTest skip the test function.
void TestTavviWorkspaceState::init()
{
    m_sources = std::make_unique<FixedSources>();
    m_tavvi = std::make_unique<TavviServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_tavvi->service);
    m_account = std::make_unique<SessionFixture>();
    // Two memberships, so that a test can switch from personal-1 to org-b and put the open project
    // out of scope.
    m_account->setMemberships(Json::array({SessionFixture::membership(kOrg, u"personal"_s),
                                           SessionFixture::membership(u"org-b"_s, u"team"_s)}));
    m_account->signIn();
    m_clock = std::make_unique<ManualClock>();
    m_lifecycle = std::make_unique<AppLifecycle>();
    // Offscreen, the application does not start out active.
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    m_ui = std::make_unique<TavviFakeUi>();
    // Replaces the jobs that come with the fixtures by an empty list, so a test sees only the jobs
    // it asks for. fixtureProjectStartsProduction() takes this route away again to get the
    // fixture's jobs back.
    answerJobs({});
    m_version = tavviVersionId(TavviProject::fromJson(projectEntry()).document);
}

// The state goes first, since it was handed the service, the account, the clock and the UI. The
// fixed sources were made before the fixtures and go after them. The clock, the lifecycle and the
// UI are left to be replaced by the next init().
void TestTavviWorkspaceState::cleanup()
{
    m_state.reset();
    m_tavvi.reset();
    m_account.reset();
    m_sources.reset();
}

// Performs a real GET each time, so it returns whatever a test has currently routed and adds one
// to the recorded project requests. Tests that reroute the path call it first to get an entry to
// modify.
Json TestTavviWorkspaceState::projectEntry() const
{
    const HttpResponse response =
        awaitTask(m_tavvi->client->get(QString::fromLatin1(kProjectPath)));
    return response.json().at("project");
}

// Builds a job as the service would list it, by default for episode 1 and the current script
// version. Fields in extra are written last and so win: {{"episodeNumber", 2}} turns it into a job
// of another episode, and other keys are simply added.
Json TestTavviWorkspaceState::job(const char *id,
                                  const char *kind,
                                  const char *status,
                                  Json extra) const
{
    Json entry = {{"id", id},
                  {"kind", kind},
                  {"status", status},
                  {"episodeNumber", 1},
                  {"episodeVersionId", m_version.toStdString()}};
    // Left out, extra is a null value rather than an empty object, and there is nothing to copy.
    if (extra.is_object()) {
        for (auto field = extra.begin(); field != extra.end(); ++field)
            entry[field.key()] = field.value();
    }
    return entry;
}

// Replaces the whole answer of the jobs route from the next request on; jobs the state already
// holds stay until it refreshes. The order is kept, and tests rely on it when they look up
// jobs().at(1). The delay is in real milliseconds.
void TestTavviWorkspaceState::answerJobs(const QList<Json> &jobs, int delayMs)
{
    Json list = Json::array();
    for (const Json &entry : jobs)
        list.push_back(entry);
    m_tavvi->service.route(
        "GET", kJobsPath, FakeResponse::json({{"jobs", list}}).withDelay(delayMs));
}

// Counts the fetches of the job list, which tells how many refreshes ran: nothing in init() asks
// for it, so the count is 1 after the first refresh.
qsizetype TestTavviWorkspaceState::jobRequests() const
{
    return m_tavvi->service.requests("GET", kJobsPath).size();
}

// The PUT requests in the order they were sent, so the first save is constFirst() and a retry or
// second save is at(1).
QList<RecordedRequest> TestTavviWorkspaceState::saves() const
{
    return m_tavvi->service.requests("PUT", kProjectPath);
}

// Creates the state without starting it. The session is fetched here once, apart from the fetch
// that a refresh makes, which matters to tests that count session requests.
void TestTavviWorkspaceState::makeState()
{
    const TavviProject project = TavviProject::fromJson(projectEntry());
    TavviSession session = awaitTask(m_tavvi->tavvi->session(kOrg));
    // Changes only this copy of the session. The service knows nothing of it, so the flag holds
    // just until a refresh brings in a new session.
    session.readOnly = m_readOnly;
    m_state = std::make_unique<TavviWorkspacePageState>(
        project,
        session,
        TavviWorkspacePageState::Dependencies{.service = *m_tavvi->tavvi,
                                              .auth = *m_account->controller,
                                              .reports = nullptr,
                                              .lifecycle = *m_lifecycle,
                                              .clock = *m_clock,
                                              .ui = *m_ui,
                                              .strings = m_chinese ? AppStrings::chinese()
                                                                   : AppStrings::english()});
}

// A state that has finished its first refresh.
void TestTavviWorkspaceState::started()
{
    makeState();
    m_state->start();
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(!m_state->error());
}

// A job of episode 2 must arm the poll although episode 1 is open. The poll is due after exactly 4
// s: nothing happens at 3999 ms, and one more millisecond sends the second request.
void TestTavviWorkspaceState::queuedJobOfAnotherEpisodePollsOnce()
{
    answerJobs({job("queued-2", "image", "queued", {{"episodeNumber", 2}})});
    started();
    QCOMPARE(jobRequests(), 1);
    QVERIFY(m_state->pollPending());
    m_clock->advance(3999ms);
    QCOMPARE(jobRequests(), 1);
    m_clock->advance(1ms);
    QTRY_COMPARE(jobRequests(), 2);
    QTRY_VERIFY(!m_state->loading());
    // The refresh that the poll started has armed a new poll in place of the old one. Two timers
    // here would mean that polls pile up with each round.
    QCOMPARE(m_clock->pendingTimers(), 1);
    QCOMPARE(jobRequests(), 2);
}

// Paused and needs_reconciliation are not finished, yet they do not poll. The locks test shows
// that they still block editing.
void TestTavviWorkspaceState::onlyActiveJobsArmThePoll_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("polls");
    QTest::newRow("queued") << QByteArray("queued") << true;
    QTest::newRow("submitting") << QByteArray("submitting") << true;
    QTest::newRow("running") << QByteArray("running") << true;
    QTest::newRow("paused") << QByteArray("paused") << false;
    QTest::newRow("needs_reconciliation") << QByteArray("needs_reconciliation") << false;
    QTest::newRow("failed") << QByteArray("failed") << false;
}

void TestTavviWorkspaceState::onlyActiveJobsArmThePoll()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, polls);
    // The paused second job is there in every row, so the result must come from finding an active
    // job among others and not from the list being non-empty.
    answerJobs({job("j1", "video", status.constData()), job("j2", "image", "paused")});
    started();
    QCOMPARE(m_state->pollPending(), polls);
}

// Going inactive drops the timer rather than letting it fire unseen: 20 s would cover five poll
// intervals, and the request count stays at 1. Coming back does not wait for an interval but
// refreshes at once, which is why loading() must already be true right after the change.
void TestTavviWorkspaceState::inactiveCancelsAndResumedRefreshes()
{
    answerJobs({job("j1", "video", "running")});
    started();
    QVERIFY(m_state->pollPending());
    m_lifecycle->setStateForTesting(AppLifecycle::State::inactive);
    QVERIFY(!m_state->pollPending());
    m_clock->advance(20s);
    QCOMPARE(jobRequests(), 1);
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    QVERIFY(m_state->loading());
    QTRY_VERIFY(!m_state->loading());
    QCOMPARE(jobRequests(), 2);
    QVERIFY(m_state->pollPending());
}

// guard() takes the poll away before it runs the operation and puts it back afterwards if a job is
// still active. The flag starts as true, so the check also fails if the operation never runs.
void TestTavviWorkspaceState::guardCancelsAndRearmsThePoll()
{
    answerJobs({job("j1", "video", "running")});
    started();
    bool pendingInside = true;
    awaitTask(m_state->guard([this, &pendingInside]() -> QCoro::Task<> {
        pendingInside = m_state->pollPending();
        co_return;
    }));
    QVERIFY(!pendingInside);
    QVERIFY(m_state->pollPending());
    QVERIFY(!m_state->busy());
}

void TestTavviWorkspaceState::guardShowsAFailureAsOneToast()
{
    started();
    // A title of blanks makes save() fail with required_fields before anything is sent, which is
    // why no PUT is recorded at the end.
    m_state->editDraft()["title"] = " ";
    bool second = false;
    // The nested call meets a state that is already busy and returns without running its
    // operation, so second stays false. The outer operation then carries on to the failing save,
    // and that one failure gives exactly one toast.
    QCoro::Task<> first = m_state->guard([this, &second]() -> QCoro::Task<> {
        // A second operation while this one runs is ignored.
        co_await m_state->guard([&second]() -> QCoro::Task<> {
            second = true;
            co_return;
        });
        co_await m_state->save();
    });
    awaitTask(std::move(first));
    QVERIFY(!second);
    QCOMPARE(m_ui->errors,
             QStringList{
                 TavviStrings(AppStrings::english())
                     .tavviError(std::make_exception_ptr(FormatException(u"required_fields"_s)))});
    // The failure stays readable on the state after the toast, while the busy flag is released.
    QVERIFY(m_state->error());
    QVERIFY(!m_state->busy());
    QCOMPARE(saves().size(), 0);
}

// Here the operation fails and then showing the failure fails too. The second exception reaches
// the caller of guard(), and on the way out busy must still be cleared and the poll armed, or the
// page would stay locked and stop updating.
void TestTavviWorkspaceState::failingToastStillClearsBusyAndPolls()
{
    answerJobs({job("j1", "video", "queued")});
    started();
    m_ui->toastFails = true;
    bool thrown = false;
    try {
        awaitTask(m_state->guard([]() -> QCoro::Task<> {
            throw FormatException(u"required_fields"_s);
            // Never reached, but it makes the lambda a coroutine. The exception is then stored in
            // the task and comes out when guard() awaits it, instead of being thrown by the plain
            // call.
            co_return;
        }));
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!m_state->busy());
    QVERIFY(m_state->pollPending());
}

// No job is active, so no poll would trigger the second refresh; leaving and resuming the
// application does. The failed refresh keeps the job list from before, records the error without a
// toast, and does not retry by itself: the count stays at 2, one for the start and one for the
// resume, even 30 s later.
void TestTavviWorkspaceState::failedRefreshWithoutActiveJobStopsPolling()
{
    answerJobs({job("j1", "video", "succeeded")});
    started();
    m_tavvi->service.route("GET", kJobsPath, FakeResponse::error(500, u"boom"_s, u"Boom"_s));
    m_lifecycle->setStateForTesting(AppLifecycle::State::inactive);
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(m_state->error());
    QVERIFY(m_ui->errors.isEmpty());
    QCOMPARE(m_state->jobs().size(), 1);
    QVERIFY(!m_state->pollPending());
    m_clock->advance(30s);
    QCOMPARE(jobRequests(), 2);
}

// The answer needs 200 ms and the wait is 400 ms, so it would arrive well after the state is gone.
// A continuation that still ran would show up as another changed signal, a timer on the clock or a
// toast.
void TestTavviWorkspaceState::destroyedMidRefreshTouchesNothing()
{
    answerJobs({job("j1", "video", "running")}, 200);
    makeState();
    int changes = 0;
    connect(m_state.get(), &TavviWorkspacePageState::changed, this, [&changes] { ++changes; });
    m_state->start();
    QVERIFY(m_state->loading());
    m_state.reset();
    // Taken after the destruction, so signals sent while starting or tearing down do not count.
    const int before = changes;
    QTest::qWait(400);
    QCOMPARE(changes, before);
    QCOMPARE(m_clock->pendingTimers(), 0);
    QVERIFY(m_ui->errors.isEmpty());
}

// A finished export that carries a workflowId moves the page to stage 4 and becomes the shown
// export. Its captions are taken over as the saved state, so they do not count as edited.
void TestTavviWorkspaceState::productionExportOpensTheExportStage()
{
    const Json captions = j(R"([{"start":0,"end":1.5,"text":"Hello"}])");
    answerJobs({job("export-1",
                    "export",
                    "succeeded",
                    {{"workflowId", "workflow-1"}, {"result", {{"captions", captions}}}})});
    started();
    QCOMPARE(m_state->navigation().stage, 4);
    QCOMPARE(m_state->media().exportId, std::optional<QString>(u"export-1"_s));
    QCOMPARE(text(m_state->media().captions), text(captions));
    QVERIFY(!m_state->captionDirty());
}

// A refresh must not overwrite unsaved work. The service offers version 9 with another title and
// stage, and the state stays at version 3 with its own draft and stage. Only the job list is taken
// over, because it does not touch the draft.
void TestTavviWorkspaceState::dirtyDraftKeepsDraftAndProject()
{
    started();
    m_state->editDraft()["title"] = "Edited here";
    Json changed = projectEntry();
    changed["version"] = 9;
    changed["title"] = "Edited there";
    changed["stage"] = 0;
    m_tavvi->service.route("GET", kProjectPath, FakeResponse::json({{"project", changed}}));
    answerJobs({job("story-1", "story", "succeeded")});
    const int stage = m_state->navigation().stage;
    awaitTask(m_state->refresh());
    QCOMPARE(m_state->project().version, 3);
    // text() gives the JSON text of a value, so an expected string includes its quotation marks.
    QCOMPARE(text(m_state->draft()["title"]), QByteArray(R"("Edited here")"));
    QCOMPARE(m_state->navigation().stage, stage);
    QCOMPARE(m_state->jobs().size(), 1);
    // One session request from makeState(), one from the first refresh and one from the refresh
    // above: the session is fetched again even though the project is kept.
    QCOMPARE(m_tavvi->service.requests("GET", u"/api/studio/tavvi/session"_s).size(), 3);
}

// In the first row the subtitles were made from export-a, which is on show, so "New" replaces
// "Old". In the second row they belong to export-b and the shown captions must stay "Old".
void TestTavviWorkspaceState::subtitlesReplaceOnlyTheShownExportsCaptions_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("captions");
    QTest::newRow("the shown export")
        << QByteArray("export-a") << QByteArray(R"([{"start":0,"end":1,"text":"New"}])");
    QTest::newRow("another export")
        << QByteArray("export-b") << QByteArray(R"([{"start":0,"end":1,"text":"Old"}])");
}

void TestTavviWorkspaceState::subtitlesReplaceOnlyTheShownExportsCaptions()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, captions);
    const Json a = job("export-a",
                       "export",
                       "succeeded",
                       {{"result", {{"captions", j(R"([{"start":0,"end":1,"text":"Old"}])")}}}});
    const Json b = job("export-b", "export", "succeeded");
    answerJobs({a, b});
    started();
    QCOMPARE(m_state->media().exportId, std::optional<QString>(u"export-a"_s));
    const Json subtitles =
        job("subtitles-1",
            "subtitles",
            "succeeded",
            {{"sourceJobId", source.constData()},
             {"result", {{"captions", j(R"([{"start":0,"end":1,"text":"New"}])")}}}});
    // The subtitles job is put at the head of the list, in front of both exports. It must not be
    // taken for an export itself, so the shown export is checked again below.
    answerJobs({subtitles, a, b});
    awaitTask(m_state->refresh());
    QCOMPARE(text(m_state->media().captions), captions);
    QCOMPARE(m_state->media().exportId, std::optional<QString>(u"export-a"_s));
}

// inputShot is the shot as it was when the job was sent. A take counts as current only while it
// matches the shot, and video-old differs in its prompt.
void TestTavviWorkspaceState::staleChosenTakeGivesNoCurrentJob()
{
    started();
    const Json shot = m_state->shots()[0];
    Json stale = shot;
    stale["prompt"] = "What the shot said before";
    answerJobs(
        {job("video-new", "video", "succeeded", {{"shotId", shot["id"]}, {"inputShot", shot}}),
         job("video-old", "video", "succeeded", {{"shotId", shot["id"]}, {"inputShot", stale}})});
    awaitTask(m_state->refresh({.discard = true}));
    QCOMPARE(m_state->shotJob(shot, u"video"_s)->id, u"video-new"_s);
    // Chooses video-old by hand. The stale choice is not silently replaced by the valid video-new:
    // the shot has no current job at all until another choice is made.
    m_state->editDraft() = tavviChooseMedia(m_state->draft(), m_state->jobs().at(1));
    QCOMPARE(m_state->shotJob(shot, u"video"_s), std::nullopt);
}

// The PUT is held back for 200 ms so that the switch to org-b falls inside the save. The request
// has been sent and is counted, but its answer with version 4 belongs to a scope that is no longer
// open. Project and draft stay as they were, without a toast or a new poll.
void TestTavviWorkspaceState::organisationSwitchDuringSaveAppliesNothing()
{
    started();
    m_state->editDraft()["title"] = "Edited";
    // A copy, so that the later comparison notices any change to the draft in the state.
    const Json draft = m_state->draft();
    Json saved = projectEntry();
    saved["version"] = 4;
    m_tavvi->service.route(
        "PUT", kProjectPath, FakeResponse::json({{"project", saved}}).withDelay(200));
    QCoro::Task<> operation = m_state->guard([this] { return m_state->save(); });
    QVERIFY(m_state->busy());
    awaitTask(m_account->controller->switchOrg(u"org-b"_s));
    awaitTask(std::move(operation));
    QCOMPARE(saves().size(), 1);
    QVERIFY(m_state->scopeChanged());
    QCOMPARE(m_state->project().version, 3);
    QCOMPARE(text(m_state->draft()), text(draft));
    QVERIFY(m_ui->errors.isEmpty());
    QVERIFY(!m_state->pollPending());
}

// A slow project answer from before a save must not undo that save. Once the save is through, the
// draft is clean again, so looking for unsaved edits is not enough to turn away the older version
// 3 when it arrives.
void TestTavviWorkspaceState::refreshFetchedBeforeASaveKeepsTheSavedProject()
{
    started();
    m_state->editDraft()["title"] = "Saved title";
    // The refresh finds a finished job and fetches the project, whose answer comes late.
    answerJobs({job("image-9", "image", "succeeded")});
    m_tavvi->service.route(
        "GET", kProjectPath, FakeResponse::json({{"project", projectEntry()}}).withDelay(300));
    const qsizetype before =
        m_tavvi->service.requests("GET", QString::fromLatin1(kProjectPath)).size();
    QCoro::Task<> refresh = m_state->refresh();
    // Waits until the refresh has sent its project request. Without this the save could come
    // first, and the overtaking that the test is about would not happen.
    QTRY_COMPARE(m_tavvi->service.requests("GET", QString::fromLatin1(kProjectPath)).size(),
                 before + 1);
    awaitTask(m_state->guard([this] { return m_state->save(); }));
    QCOMPARE(m_state->project().version, 4);
    const quint64 generation = m_state->draftGeneration();
    awaitTask(std::move(refresh));
    QCOMPARE(m_state->project().version, 4);
    // An unchanged generation shows that the draft was not even replaced by an equal one. The job
    // list of the same refresh is still taken over, as the job count below shows.
    QCOMPARE(m_state->draftGeneration(), generation);
    QCOMPARE(text(m_state->draft()["title"]), QByteArray(R"("Saved title")"));
    QVERIFY(!m_state->documentDirty());
    QCOMPARE(m_state->jobs().size(), 1);
    QVERIFY(!m_state->error());
}

void TestTavviWorkspaceState::manualRefreshAsksBeforeDiscarding_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("declined") << false << QByteArray(R"("Edited")");
    QTest::newRow("confirmed") << true << QByteArray(R"("The Lantern Ferry")");
}

// Declining leaves the edit in place and sends nothing, so the request count stays at 1.
// Confirming fetches again and brings back the title from the fixture.
void TestTavviWorkspaceState::manualRefreshAsksBeforeDiscarding()
{
    QFETCH(bool, answer);
    QFETCH(QByteArray, title);
    started();
    m_state->editDraft()["title"] = "Edited";
    m_ui->answers = {answer};
    awaitTask(m_state->manualRefresh());
    QCOMPARE(m_ui->questions, QStringList{u"Refresh Studio"_s});
    QCOMPARE(text(m_state->draft()["title"]), title);
    QCOMPARE(jobRequests(), answer ? 2 : 1);
}

// After the organisation has changed the page is inert: the edit can no longer be saved there, so
// leaving does not ask although the draft is dirty.
void TestTavviWorkspaceState::leaveAsksOnlyWithUnsavedWork_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<bool>("inert");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("clean") << false << false << false << false << true;
    QTest::newRow("dirty, declined") << true << false << false << true << false;
    QTest::newRow("dirty, confirmed") << true << false << true << true << true;
    QTest::newRow("inert") << true << true << false << false << true;
}

void TestTavviWorkspaceState::leaveAsksOnlyWithUnsavedWork()
{
    QFETCH(bool, dirty);
    QFETCH(bool, inert);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, leaves);
    started();
    if (dirty)
        m_state->editDraft()["title"] = "Edited";
    if (inert)
        awaitTask(m_account->controller->switchOrg(u"org-b"_s));
    QCOMPARE(m_state->scopeChanged(), inert);
    m_ui->answers = {answer};
    // Set up before leave(), because leaveAccepted may be sent while that call is still running.
    QSignalSpy accepted(m_state.get(), &TavviWorkspacePageState::leaveAccepted);
    awaitTask(m_state->leave());
    QCOMPARE(m_ui->questions.size(), asked ? 1 : 0);
    QCOMPARE(m_state->leaving(), leaves);
    QCOMPARE(accepted.size(), leaves ? 1 : 0);
}

void TestTavviWorkspaceState::cleanDraftSendsNothing()
{
    started();
    QVERIFY(!m_state->documentDirty());
    awaitTask(m_state->save());
    QCOMPARE(saves().size(), 0);
}

// The row with 2001 is made of 1999 letters and one emoji. That is 2000 characters but 2001 UTF-16
// units, so it fails only if the limit counts units; 1998 letters and the emoji come to exactly
// 2000 and pass.
void TestTavviWorkspaceState::descriptionLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("failure");
    QTest::newRow("2000") << 2000 << QString();
    QTest::newRow("2001") << 2001 << u"Character description exceeds the text limit"_s;
}

void TestTavviWorkspaceState::descriptionLimit()
{
    QFETCH(int, length);
    QFETCH(QString, failure);
    started();
    // A character outside the Basic Multilingual Plane counts as two units.
    const QString description = QString(length - 2, u'a') + QString::fromUtf8("\U0001F600");
    m_state->editDraft()["scenes"][0]["description"] = description.toStdString();
    // failureOf() gives an empty string when the save goes through, so the same comparison serves
    // both rows. The refused save must fail before a request is sent.
    QCOMPARE(TavviServiceFixture::failureOf(m_state->save()), failure);
    QCOMPARE(saves().size(), failure.isEmpty() ? 1 : 0);
    if (failure.isEmpty())
        QCOMPARE(text(saves().constFirst().json()["scenes"][0]["description"]),
                 text(Json(description.toStdString())));
}

void TestTavviWorkspaceState::emptyScript_data()
{
    QTest::addColumn<bool>("episodes");
    QTest::addColumn<QString>("failure");
    QTest::newRow("with episodes") << true << QString();
    QTest::newRow("without episodes") << false << u"required_fields"_s;
}

// A blank script is accepted when the draft has episodes, and the blanks are written into the open
// episode's entry. Without episodes the script field itself is required and the save is refused.
void TestTavviWorkspaceState::emptyScript()
{
    QFETCH(bool, episodes);
    QFETCH(QString, failure);
    started();
    m_state->editDraft()["script"] = "  ";
    if (!episodes)
        m_state->editDraft().erase("episodes");
    QCOMPARE(TavviServiceFixture::failureOf(m_state->save()), failure);
    QCOMPARE(saves().size(), failure.isEmpty() ? 1 : 0);
    if (failure.isEmpty())
        QCOMPARE(text(saves().constFirst().json()["episodes"][0]["script"]), QByteArray(R"("  ")"));
}

// A cleared shot that is not complete cannot go out among the finished shots. Saving takes it out
// of the shots list and keeps it under webDetails as a reset with its place and its half-written
// content, and shots() puts it back in position for the page.
void TestTavviWorkspaceState::clearedShotStaysInItsReset()
{
    started();
    // The fixture's shot 3 is cleared once more and being written again, still incomplete.
    m_state->editDraft() = tavviClearShot(m_state->draft(), 3, m_state->jobs());
    const Json shots = m_state->shots();
    QCOMPARE(text(shots[2]["id"]), QByteArray("3"));
    m_state->editDraft()["shots"][2]["name"] = "Half written";
    awaitTask(m_state->save());
    QCOMPARE(saves().size(), 1);
    const Json body = saves().constFirst().json();
    // The ids joined without separators: "124" means that shot 3 is missing and the order of the
    // rest is kept.
    QByteArray ids;
    for (const Json &shot : body["shots"])
        ids += text(shot["id"]);
    QCOMPARE(ids, QByteArray("124"));
    // Resets are filed by episode number, script version and shot id, all as string keys. The
    // position counts from 0, so the third shot has position 2.
    const Json reset = body["webDetails"]["clearedShots"]["1"][m_version.toStdString()]["3"];
    QCOMPARE(text(reset["position"]), QByteArray("2"));
    QCOMPARE(text(reset["draft"]["name"]), QByteArray(R"("Half written")"));
    // The page still shows four shots, and taking the reset out on saving has not left the draft
    // looking edited.
    QCOMPARE(m_state->shots().size(), size_t(4));
    QVERIFY(!m_state->documentDirty());
}

// Changing an episode's script stores the previous text in scriptVersions, newest first. The
// second save changes only the project title, so the list must come out the same and not gain a
// second copy.
void TestTavviWorkspaceState::oldScriptIsRecordedOnce()
{
    started();
    const Json before = m_state->draft()["webDetails"]["scriptVersions"];
    // Copied before the edit; number 2 in the record is the episode at index 1.
    const Json old = m_state->draft()["episodes"][1];
    m_state->editDraft()["episodes"][1]["script"] = "Mei keeps her lantern.";
    awaitTask(m_state->save());
    const Json recorded = saves().constFirst().json()["webDetails"]["scriptVersions"];
    QCOMPARE(recorded.size(), before.size() + 1);
    QCOMPARE(text(recorded[0]),
             text(Json({{"number", 2},
                        {"title", old["title"]},
                        {"script", old["script"]},
                        {"created", "2026-01-01T00:00:00.123Z"}})));
    // The comparison is made against the draft as saved a moment ago. If it were still made
    // against the project as first loaded, the old script would be recorded again here.
    m_state->editDraft()["title"] = "Renamed";
    awaitTask(m_state->save());
    QCOMPARE(saves().size(), 2);
    QCOMPARE(text(saves().at(1).json()["webDetails"]["scriptVersions"]), text(recorded));
}

// The stage is set on the navigation only, not in the draft, and save() has to pick it up from
// there. The body carries version 3, on which the edit is based, and the service answers with 4.
// The navigation revision must not move, since saving does not take the user anywhere.
void TestTavviWorkspaceState::openStageIsSaved()
{
    started();
    m_state->navigation().stage = 3;
    m_state->editDraft()["title"] = "Renamed";
    const qint64 revision = m_state->navigation().revision;
    awaitTask(m_state->save());
    QCOMPARE(m_state->navigation().revision, revision);
    const Json body = saves().constFirst().json();
    QCOMPARE(text(body["stage"]), QByteArray("3"));
    QCOMPARE(text(body["version"]), QByteArray("3"));
    QCOMPARE(m_state->project().stage(), 3);
    QCOMPARE(m_state->project().version, 4);
}

// The touch raises the service's version from 3 to 4. The first PUT still carries 3 and is
// refused, the second is sent on top of 4, and the project ends at version 5. Both edits survive:
// the title from here and the resolution from the other editor.
void TestTavviWorkspaceState::conflictIsMerged()
{
    started();
    // Another editor saves first: the server's version moves on.
    awaitTask(m_tavvi->client->post(u"/api/studio/tavvi/dev/projects/dev-tavvi-lantern/touch"_s));
    m_state->editDraft()["title"] = "Renamed";
    awaitTask(m_state->save());
    QCOMPARE(saves().size(), 2);
    QCOMPARE(text(saves().at(1).json()["version"]), QByteArray("4"));
    QCOMPARE(m_state->project().version, 5);
    QCOMPARE(text(m_state->draft()["title"]), QByteArray(R"("Renamed")"));
    QCOMPARE(text(m_state->draft()["settings"]["resolution"]), QByteArray(R"("1080p")"));
    QVERIFY(!m_state->documentDirty());
}

// Until it is known what the user has reported, everything counts as hidden, so that reported
// content does not flash up. The loader waits on the manual clock, which lets the refresh finish
// first and leaves the state with jobs but no hidden list.
void TestTavviWorkspaceState::everythingIsHiddenUntilTheHiddenListLoads()
{
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    ReportedContentController reports(*m_account->controller,
                                      m_tavvi->service.baseUrl(),
                                      *m_account->preferences,
                                      [this, token]() -> QCoro::Task<QStringList> {
                                          QCoro::Task<> pause = m_clock->wait(1s, token);
                                          co_await std::move(pause);
                                          co_return QStringList{
                                              u"tavvi-job:personal-1:dev-tavvi-lantern:export-a"_s};
                                      });
    answerJobs({job("export-a", "export", "succeeded"), job("export-b", "export", "succeeded")});
    makeState();
    m_state->setReports(&reports);
    m_state->start();
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(m_state->reportsLoading());
    QVERIFY(m_state->isHidden(m_state->jobs().at(1)));
    // export-b is not on the list but is withheld as well while the list is loading.
    QVERIFY(m_state->exports().isEmpty());
    m_clock->advance(1s);
    QTRY_VERIFY(!m_state->reportsLoading());
    QVERIFY(m_state->isHidden(m_state->jobs().at(0)));
    QVERIFY(!m_state->isHidden(m_state->jobs().at(1)));
    QCOMPARE(m_state->exports().size(), 1);
    // The shown export is chosen anew once the list has arrived: export-a comes first but is
    // hidden, so the choice falls on export-b.
    QCOMPARE(m_state->media().exportId, std::optional<QString>(u"export-b"_s));
}

// Keys are sorted at every depth, including objects inside arrays, while arrays keep their order.
// Input that is already sorted comes out unchanged. NaN and the infinities have no JSON form and
// become strings.
void TestTavviWorkspaceState::reportValue_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QByteArray>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("key order") << j(R"({"b":{"y":1,"x":[{"d":1,"c":2}]},"a":2.5})")
                               << QByteArray(R"({"a":2.5,"b":{"x":[{"c":2,"d":1}],"y":1}})");
    QTest::newRow("same entries") << j(R"({"a":2.5,"b":{"x":[{"c":2,"d":1}],"y":1}})")
                                  << QByteArray(R"({"a":2.5,"b":{"x":[{"c":2,"d":1}],"y":1}})");
    // U+1F600 is a surrogate pair (0xD83D...) and sorts before U+FF01 in UTF-16, after it in
    // UTF-8.
    QTest::newRow("code units") << j("{\"\xEF\xBC\x81\":1,\"\xF0\x9F\x98\x80\":2}")
                                << QByteArray("{\"\xF0\x9F\x98\x80\":2,\"\xEF\xBC\x81\":1}");
    QTest::newRow("non-finite") << Json({{"n", nan}, {"i", Json::array({inf, -inf, 1})}})
                                << QByteArray(R"({"i":["Infinity","-Infinity",1],"n":"NaN"})");
}

void TestTavviWorkspaceState::reportValue()
{
    QFETCH(Json, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(tavviReportJson(tavviReportValue(value)), expected);
}

// The generation stands for the draft as a whole: an edit in place keeps it, replacing the draft
// changes it. Code holding on to parts of the draft can use it to tell that they are out of date.
void TestTavviWorkspaceState::draftGenerationFollowsReplacements()
{
    started();
    const quint64 first = m_state->draftGeneration();
    m_state->editDraft()["title"] = "Edited in place";
    QCOMPARE(m_state->draftGeneration(), first);
    awaitTask(m_state->refresh({.discard = true}));
    QVERIFY(m_state->draftGeneration() != first);
    QCOMPARE(text(m_state->draft()["title"]), QByteArray(R"("The Lantern Ferry")"));
}

// In these rows blocked always goes with shared, but not the other way round: a job of episode 2
// leaves episode 1 editable and only locks what the episodes share. Navigation stays open in all
// situations except a changed scope.
void TestTavviWorkspaceState::locks_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("navigation");
    QTest::newRow("idle") << u"idle"_s << false << false << false;
    QTest::newRow("finished job") << u"succeeded"_s << false << false << false;
    QTest::newRow("job of this episode") << u"running"_s << true << true << false;
    QTest::newRow("paused job") << u"paused"_s << true << true << false;
    QTest::newRow("unreconciled job") << u"needs_reconciliation"_s << true << true << false;
    QTest::newRow("job of another episode") << u"other episode"_s << false << true << false;
    QTest::newRow("job of another version") << u"other version"_s << true << true << false;
    QTest::newRow("read-only") << u"read-only"_s << true << true << false;
    QTest::newRow("scope changed") << u"scope"_s << true << true << true;
    QTest::newRow("reporting") << u"reporting"_s << true << true << false;
}

void TestTavviWorkspaceState::locks()
{
    QFETCH(QString, situation);
    QFETCH(bool, blocked);
    QFETCH(bool, shared);
    QFETCH(bool, navigation);
    // A refresh would fetch the session again.
    m_readOnly = situation == u"read-only";
    if (m_readOnly)
        makeState();
    else
        started();
    // Puts the job straight into the list, so no request or refresh comes between setting up the
    // situation and reading the locks.
    const auto add = [this](Json entry) {
        m_state->editJobs().append(TavviJob::fromJson(entry));
    };
    if (situation == u"succeeded" || situation == u"running" || situation == u"paused" ||
        situation == u"needs_reconciliation")
        add(job("job-1", "image", situation.toUtf8().constData()));
    if (situation == u"other episode")
        add(job("job-1", "image", "running", {{"episodeNumber", 2}}));
    // The job belongs to the open episode but to a different script version, and it still blocks:
    // the episode number decides, not the version.
    if (situation == u"other version")
        add(job("job-1", "image", "queued", {{"episodeVersionId", "version-elsewhere"}}));
    if (situation == u"scope")
        awaitTask(m_account->controller->switchOrg(u"org-b"_s));
    if (situation == u"reporting")
        m_state->setReporting(true);
    QCOMPARE(m_state->blocked(), blocked);
    QCOMPARE(m_state->sharedBlocked(), shared);
    QCOMPARE(m_state->navigationBlocked(), navigation);
    // Creating content depends on the shared lock, so a job in another episode is enough to forbid
    // it.
    QCOMPARE(m_state->canAuthor(), !shared);
}

// The two map rows hold the same entries in a different order and must give the same digest. The
// digest becomes part of stored references and visibility keys, so a change of these values would
// make content that is already hidden visible again.
void TestTavviWorkspaceState::reportDigest_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("expected");
    // Worked out with another JSON library: compact, keys in UTF-16 order, UTF-8 text.
    QTest::newRow("map") << j(R"({"name":"Mara","tags":["a","b"],"age":30})")
                         << u"9f0d9604032bdb2798803e3f232b3178352bbd8d6dbcf38c1f4da9282c1bfe5f"_s;
    QTest::newRow("same map, other order")
        << j(R"({"tags":["a","b"],"age":30,"name":"Mara"})")
        << u"9f0d9604032bdb2798803e3f232b3178352bbd8d6dbcf38c1f4da9282c1bfe5f"_s;
    QTest::newRow("text") << j("\"Caf\xC3\xA9 \xE2\x80\x94 ferry\"")
                          << u"e6ec4e8fab93c4cff510971128500c92d172e15aec8e653a371aad65f360bc0b"_s;
    // U+1F600 goes before U+FF01; the UTF-8 byte order would give
    // 3e1222af3a1c0167d6e04d2a64a50985dffa0e04462f7e246e9d1271404af574.
    Json mixed = j("{\"\xEF\xBC\x81\":1,\"\xF0\x9F\x98\x80\":2,\"x\":2.5}");
    mixed["n"] = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("code units and NaN")
        << mixed << u"41dbe7dd195bd8166ebe6503db46da8560d741b4e8f2fe6c1667d4ec8d699d80"_s;
}

void TestTavviWorkspaceState::reportDigest()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);
    QCOMPARE(tavviReportDigest(value), expected);
}

// The name of an item is its kind, the job it came from and the digest of its content, so an
// edited text is a different item. The reference leaves out the organisation, while the visibility
// key includes personal-1.
void TestTavviWorkspaceState::textTargetNamesTheItem()
{
    started();
    const Json shot = j(R"({"name":"Dock","id":3})");
    const QString digest = tavviReportDigest(shot);
    const ContentReportTarget target = m_state->textTarget(u"shot"_s, shot, u"story-1"_s);
    const QString item = u"shot:story-1:"_s + digest;
    QCOMPARE(target.surface, u"studio_storyboard"_s);
    QCOMPARE(target.reference, u"tavvi:dev-tavvi-lantern:"_s + item);
    QCOMPARE(target.extraVisibilityKeys,
             QStringList{u"tavvi-text:personal-1:dev-tavvi-lantern:"_s + item});
    // The content is a JSON text within a string. The outer fields keep the order they are written
    // in, and only the item inside is sorted: it was given as name, id and appears as id, name.
    QCOMPARE(
        QByteArray::fromStdString(target.content.get<std::string>()),
        QByteArray(R"({"source":"tavvi","projectId":"dev-tavvi-lantern","projectVersion":3,)"
                   R"("kind":"shot","sourceJobId":"story-1","content":{"id":3,"name":"Dock"}})"));
    // Without a source job the word "document" takes the place of the job id.
    const ContentReportTarget script = m_state->textTarget(u"script"_s, Json("Once"));
    QCOMPARE(script.reference,
             u"tavvi:dev-tavvi-lantern:script:document:"_s + tavviReportDigest(Json("Once")));
    QCOMPARE(script.surface, u"studio_script"_s);
    // Without a controller nothing is hidden.
    QVERIFY(!m_state->textHidden(u"shot"_s, shot));
}

// The recorded job submissions in the order sent. The job list uses the same path, so only the
// method sets them apart.
QList<RecordedRequest> TestTavviWorkspaceState::submissions() const
{
    return m_tavvi->service.requests("POST", kJobsPath);
}

// Replaces the service's own handling of new jobs, so the answer is the same whatever is
// submitted.
void TestTavviWorkspaceState::answerSubmission(const FakeResponse &response)
{
    m_tavvi->service.route("POST", kJobsPath, response);
}

// Has to be called before makeState(), which fetches the session and hands the prices and models
// in it to the state.
void TestTavviWorkspaceState::answerSession(const Json &credits, const Json &models)
{
    m_tavvi->service.route("GET",
                           "/api/studio/tavvi/session",
                           FakeResponse::json({{"orgId", kOrg.toStdString()},
                                               {"role", "owner"},
                                               {"models", models},
                                               {"credits", credits}}));
}

namespace {

// The expected texts are written out in full here and not taken from TavviStrings, so a changed
// word or line break fails the test. Each fragment except the cost notice ends with an empty line,
// because the notice comes last in the dialog.
const QString kCostEn = u"Charges use this organization’s credits; actual usage determines the "
                        u"bill. Do not resubmit tasks with an unknown outcome."_s;
const QString kCostZh =
    u"费用由当前组织积分结算，具体以实际用量账单为准。请勿重复提交结果不明的任务。"_s;
const QString kCastEn =
    u"Cast identities and the selected visual style are locked across shots. Missing character "
    u"and location references incur image charges; new references invalidate related shots and "
    u"videos. Production pauses for image review and again for video review.\n\n"_s;
// Not a line-for-line match of the English text: a line break stands before the last sentence,
// where the English has a space.
const QString kCastZh =
    u"人物身份和所选视觉风格将贯穿全部镜头。缺少的角色定妆图和场景参考图会计入"
    u"图片费用；重新生成参考图会使关联分镜图和视频失效。\n分步制作会在分镜图和视"
    u"频完成后分别等待确认。\n\n"_s;
const QString kTokensEn = u"Input/output per million tokens: US$0.5 / US$1.5.\n\n"_s;
const QString kTokensZh = u"每百万 token 输入/输出：US$0.5 / US$1.5。\n\n"_s;
const QString kImageRateEn =
    u"Catalog rate: 2.00 credits/image; the plan and settings may affect the final price.\n\n"_s;
const QString kImageRateZh = u"目录基准价：2.00 积分/张；最终费用可能因套餐及参数变化。\n\n"_s;
const QString kVideoRateEn =
    u"Catalog rate: 5.00 credits/second; the plan and settings may affect the final price.\n\n"_s;
const QString kVideoRateZh = u"目录基准价：5.00 积分/秒；最终费用可能因套餐及参数变化。\n\n"_s;
const QString kAudioEn = u"Generate speech from the entered text, billed by actual usage after "
                         u"confirmation. Preview the result; check usage before retrying an "
                         u"uncertain request.\n\n"_s;
const QString kAudioZh =
    u"将按填写的文案生成独立配音，确认后按实际用量计费。生成后可试听；结果不明时"
    u"请先核对用量，勿重复提交。\n\n"_s;

} // namespace

// Each case gives one body and two texts and is run in both languages. The body is compared byte
// for byte, so the order of the fields counts: the common head first, then the episode version and
// the media choices, then what the caller passed in.
void TestTavviWorkspaceState::submitBodyAndText_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("shot");
    QTest::addColumn<Json>("extra");
    // The body without its retry key; $V is the episode version.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    // %K and %M are filled in by body(). The object is left open, so the rest given by each row
    // has to close the brace.
    const QByteArray head = R"({"kind":"%K","episodeNumber":1,"model":"%M","resolution":"720p",)";
    const auto body = [&head](const char *kind, const char *model, const QByteArray &rest) {
        return QByteArray(head).replace("%K", kind).replace("%M", model) + rest;
    };
    // The export's choice stays out of the body.
    const QByteArray tail =
        R"("episodeVersionId":"$V","mediaSelections":{"image:2":"dev-job-image-2"})";
    // Goes into the rows that make media for storyboard shots. Reference images, voices and
    // exports do not carry the flag.
    const QByteArray board = R"("webStoryboard":true,)" + tail;

    // Adds the row twice, with " en" and " zh" after the name, because QtTest tells rows apart by
    // name.
    const auto rows = [](const char *name,
                         const QString &kind,
                         int shot,
                         const Json &extra,
                         const QByteArray &expected,
                         const QString &english,
                         const QString &chinese) {
        QTest::newRow(qPrintable(QString::fromLatin1(name) + u" en"_s))
            << false << kind << shot << extra << expected << english;
        QTest::newRow(qPrintable(QString::fromLatin1(name) + u" zh"_s))
            << true << kind << shot << extra << expected << chinese;
    };

    rows("analyse",
         u"story"_s,
         -1,
         Json::object(),
         body("story", "dev-chat", tail + "}"),
         u"Analyzing again updates shots and preserves existing named character identities. "
         u"Existing videos remain in task history.\n\nModel: dev-chat\n\n"_s +
             kTokensEn + kCostEn,
         u"重新解析会更新分镜并保留同名角色的设定；已有视频保留在任务记录中。\n\n模型: "
         u"dev-chat\n\n"_s +
             kTokensZh + kCostZh);
    // With autoSubtitles on, the dialog must also mention speech recognition and its cost, which
    // is the paragraph on transcribed dialogue in the expected texts.
    const Json workflow = j(
        R"({"workflow":{"autoSubtitles":true,"imageModel":"dev-image","videoModel":"dev-video","junctions":[]}})");
    rows("production",
         u"story"_s,
         -1,
         workflow,
         body("story",
              "dev-chat",
              tail + R"(,"workflow":{"autoSubtitles":true,"imageModel":"dev-image",)"
                     R"("videoModel":"dev-video","junctions":[]}})"),
         kCastEn +
             u"Reuse completed, valid shots, reference images and videos; generate only missing "
             u"outputs. Re-analyze if the script or creative settings changed. Finally, export "
             u"with the configured transitions and original audio.\nImage model: dev-image\n"
             u"Video model: dev-video\nResolution: 720p\nOnly new model calls are billed by "
             u"actual usage. Failures stop production; incurred charges are not refunded. "
             u"Execution continues after closing this page.\n\nDialogue is transcribed and "
             u"burned into the final video automatically. ASR is billed by actual usage.\n\n"
             u"Model: dev-chat\n\n"_s +
             kTokensEn + kCostEn,
         kCastZh +
             u"将复用已完成且仍有效的分镜、参考图和视频，只补齐缺失部分；剧本或创作设置变化时重新"
             u"解析。最后按转场设置重新合成原声成片。\n参考图模型：dev-image\n视频模型：dev-"
             u"video\n分辨率：720p\n仅新调用的模型按实际用量计费，中途失败会停止，已发生费用不退"
             u"还；关闭页面后继续执行。\n\n合成后自动识别对白并嵌入字幕，语音识别按实际用量计费。"
             u"\n\n模型: dev-chat\n\n"_s +
             kTokensZh + kCostZh);
    rows("reference image",
         u"image"_s,
         -1,
         j(R"({"characterId":"mei"})"),
         body("image", "dev-image", tail + R"(,"characterId":"mei"})"),
         kCastEn + u"Model: dev-image\n\n"_s + kImageRateEn + kCostEn,
         kCastZh + u"模型: dev-image\n\n"_s + kImageRateZh + kCostZh);
    // The caller's model replaces the default in its place.
    rows("costume",
         u"image"_s,
         -1,
         j(R"({"model":"dev-image-pro","characterId":"mei",)"
           R"("webCostume":{"id":"cloak","stage":"reference","referenceJobIds":[]}})"),
         body("image",
              "dev-image-pro",
              tail + R"(,"characterId":"mei",)"
                     R"("webCostume":{"id":"cloak","stage":"reference","referenceJobIds":[]}})"),
         kCastEn + u"Model: dev-image-pro\n\n"_s + kCostEn,
         kCastZh + u"模型: dev-image-pro\n\n"_s + kCostZh);
    // Speech has a text of its own, with neither a model line nor a price, so only the general
    // cost notice follows.
    rows("voice audition",
         u"audio"_s,
         -1,
         j(R"({"model":"dev-voice","audioText":"Hello","audioVoice":"v1","webVoice":"mei"})"),
         body("audio",
              "dev-voice",
              tail + R"(,"audioText":"Hello","audioVoice":"v1","webVoice":"mei"})"),
         kAudioEn + kCostEn,
         kAudioZh + kCostZh);
    rows("shot image",
         u"image"_s,
         1,
         Json::object(),
         body("image", "dev-image", board + R"(,"shotId":1})"),
         kCastEn + u"Model: dev-image\n\n"_s + kImageRateEn + kCostEn,
         kCastZh + u"模型: dev-image\n\n"_s + kImageRateZh + kCostZh);
    rows("shot video",
         u"video"_s,
         2,
         Json::object(),
         body("video", "dev-video", board + R"(,"shotId":2})"),
         u"Model: dev-video\n\n"_s + kVideoRateEn + kCostEn,
         u"模型: dev-video\n\n"_s + kVideoRateZh + kCostZh);
    // The number in the text is the length of shotIds: [1,4] gives "2 unfinished shots". The list
    // goes out as given and no single shotId is added.
    rows("unfinished shots",
         u"video"_s,
         -1,
         j(R"({"shotIds":[1,4]})"),
         body("video", "dev-video", board + R"(,"shotIds":[1,4]})"),
         u"Generate 2 unfinished shots in order, billed per shot. Execution continues after "
         u"closing this page.\n\nModel: dev-video\n\n"_s +
             kVideoRateEn + kCostEn,
         u"将依次生成本步骤 2 个未完成镜头，按各镜头实际用量计费；关闭页面后继续执行。\n\n模型: "
         u"dev-video\n\n"_s +
             kVideoRateZh + kCostZh);
    rows("independent speech",
         u"audio"_s,
         -1,
         j(R"({"model":"dev-voice","audioText":"Night falls","audioVoice":""})"),
         body("audio", "dev-voice", tail + R"(,"audioText":"Night falls","audioVoice":""})"),
         kAudioEn + kCostEn,
         kAudioZh + kCostZh);
    // The model is chosen by the kind alone, as the caller passes none. There is no price line for
    // it, so the cost notice follows the model directly.
    rows("subtitles",
         u"subtitles"_s,
         -1,
         j(R"({"sourceJobId":"export-a"})"),
         body("subtitles", "qwen-audio-3.1-asr-flash", tail + R"(,"sourceJobId":"export-a"})"),
         u"Model: qwen-audio-3.1-asr-flash\n\n"_s + kCostEn,
         u"模型: qwen-audio-3.1-asr-flash\n\n"_s + kCostZh);
    // Burning in captions names no model: the field is sent empty, and the dialog leaves out the
    // model, the price and the cost notice.
    rows("caption burn",
         u"export"_s,
         -1,
         j(R"({"sourceJobId":"export-a","captions":[{"start":0,"end":1,"text":"Hi"}]})"),
         body("export",
              "",
              tail + R"(,"sourceJobId":"export-a","captions":[{"start":0,"end":1,"text":"Hi"}]})"),
         u"Burn the reviewed captions into this video, keeping its original audio."_s,
         u"将校对后的字幕烧录到所选成片，保留原音轨。"_s);
}

// Submits one job and checks the dialog text, the request body, the new job at the head of the
// list and the closing message. The service answers with the same finished image job for every
// kind, so the outcome depends only on what was sent.
void TestTavviWorkspaceState::submitBodyAndText()
{
    QFETCH(bool, chinese);
    QFETCH(QString, kind);
    QFETCH(int, shot);
    QFETCH(Json, extra);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    m_chinese = chinese;
    answerSubmission(FakeResponse::json({{"job", job("job-new", "image", "succeeded")}}));
    started();
    Json &draft = m_state->editDraft();
    // A choice of export for this episode and version, present so that the comparison of bodies
    // can show it being left out while the choice for image 2 is sent.
    draft["webDetails"]["mediaSelections"]["1"][m_version.toStdString()]["export:composite"] =
        "dev-export";
    if (extra.contains("workflow")) {
        // Production waits for a cleared shot to be made again; this one is dropped instead.
        draft["webDetails"].erase("clearedShots");
        Json kept = Json::array();
        for (const Json &shot : draft["shots"]) {
            if (shot["id"] != 3)
                kept.push_back(shot);
        }
        draft["shots"] = kept;
    }
    // In the rows -1 stands for no particular shot, as a table column cannot easily be left empty;
    // submit() expects an absent value for that.
    awaitTask(m_state->submit(kind, shot < 0 ? std::nullopt : std::optional<qint64>(shot), extra));
    QCOMPARE(m_ui->bodies, QStringList{text});
    QCOMPARE(m_ui->errors, QStringList());
    const QList<RecordedRequest> sent = submissions();
    QCOMPARE(sent.size(), 1);
    Json request = j(sent.constFirst().body);
    QVERIFY(request.at("key").is_string());
    // The key differs from one submission to the next, so it is checked for being there and then
    // removed before the bytes are compared.
    request.erase("key");
    QCOMPARE(toJsonBytes(request), QByteArray(body).replace("$V", m_version.toUtf8()));
    QCOMPARE(m_state->jobs().constFirst().id, u"job-new"_s);
    QCOMPARE(m_ui->infos,
             QStringList{TavviStrings(chinese ? AppStrings::chinese() : AppStrings::english())
                             .tavviTaskSaved()});
}

// The catalogue gives US dollars and the dialog shows credits: US$0.04 per image at 100 credits
// per dollar is 4.00. Without a rate the text still appears, with 0.00. Token prices are shown in
// dollars as they are, and a model without pricing gives an empty text.
void TestTavviWorkspaceState::price_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Json>("credits");
    QTest::addColumn<QString>("expected");
    const Json perUsd = {{"perUsd", 100}};
    QTest::newRow("image") << false << u"image"_s << perUsd
                           << u"Catalog rate: 4.00 credits/image; the plan and settings may affect "
                              u"the final price.\n\n"_s;
    QTest::newRow("image zh") << true << u"image"_s << perUsd
                              << u"目录基准价：4.00 积分/张；最终费用可能因套餐及参数变化。\n\n"_s;
    QTest::newRow("no rate of credits")
        << false << u"image"_s << Json::object()
        << u"Catalog rate: 0.00 credits/image; the plan and settings may affect the final "
           u"price.\n\n"_s;
    QTest::newRow("no rate of credits zh")
        << true << u"image"_s << Json::object()
        << u"目录基准价：0.00 积分/张；最终费用可能因套餐及参数变化。\n\n"_s;
    QTest::newRow("tokens") << false << u"story"_s << perUsd << kTokensEn;
    QTest::newRow("tokens zh") << true << u"story"_s << perUsd << kTokensZh;
    QTest::newRow("speech has none") << false << u"audio"_s << perUsd << QString();
}

void TestTavviWorkspaceState::price()
{
    QFETCH(bool, chinese);
    QFETCH(QString, kind);
    QFETCH(Json, credits);
    QFETCH(QString, expected);
    answerSession(credits,
                  j(R"({"chat":[{"name":"chat-a","pricing":{"input_per_1m_tokens_usd":0.5,)"
                    R"("output_per_1m_tokens_usd":1.5}}],)"
                    R"("image":[{"name":"image-a","pricing":{"per_image_usd":0.04}}],)"
                    R"("audio":[{"name":"voice-a"}]})"));
    m_chinese = chinese;
    // Starting is not needed, since price() works from the session that makeState() has already
    // fetched.
    makeState();
    const QString model = kind == u"story"   ? u"chat-a"_s
                          : kind == u"image" ? u"image-a"_s
                                             : u"voice-a"_s;
    QCOMPARE(m_state->price(kind, model), expected);
}

// Shot 3 is cleared in the fixture, and with the empty job list from init() nothing shows that it
// was made again. Production then stops with a hint before the dialog, so neither a question nor a
// submission may appear.
void TestTavviWorkspaceState::clearedShotStopsProduction()
{
    started();
    awaitTask(m_state->submit(u"story"_s, std::nullopt, j(R"({"workflow":{"imageModel":"a"}})")));
    QCOMPARE(m_ui->infos, QStringList{TavviStrings(AppStrings::english()).submitRecreateCleared()});
    QVERIFY(m_ui->questions.isEmpty());
    QCOMPARE(submissions().size(), 0);
}

void TestTavviWorkspaceState::fixtureProjectStartsProduction()
{
    // The service's own jobs: the fixture's cleared shot was made again, with its media.
    m_tavvi->service.removeRoute("GET", kJobsPath);
    started();
    awaitTask(m_state->submit(
        u"story"_s,
        std::nullopt,
        j(R"({"workflow":{"autoSubtitles":true,"imageModel":"dev-image","videoModel":"dev-video"}})")));
    QCOMPARE(m_ui->errors, QStringList());
    QCOMPARE(m_ui->infos, QStringList{TavviStrings(AppStrings::english()).tavviTaskSaved()});
    QCOMPARE(submissions().size(), 1);
    QCOMPARE(m_state->jobs().constFirst().kind, u"story"_s);
}

// The dialog is open for 5 s and the poll falls due after 4 s, so a complete refresh runs behind
// the dialog. By the time the user confirms it is over, and the submission must go out as usual.
// The waiting job belongs to episode 2 and so does not block episode 1.
void TestTavviWorkspaceState::pollEndingDuringTheDialogDoesNotBlock()
{
    answerJobs({job("queued-2", "image", "queued", {{"episodeNumber", 2}})});
    answerSubmission(FakeResponse::json({{"job", job("job-new", "image", "queued")}}));
    started();
    // Set after started(), and from here on the dialog waits on the same clock as the poll, so the
    // two can be put in order exactly.
    m_ui->clock = m_clock.get();
    m_ui->delay = 5s;
    QCoro::Task<> submitting = m_state->submit(u"image"_s, 1);
    m_clock->advance(4s);
    QTRY_COMPARE(jobRequests(), 2);
    QTRY_VERIFY(!m_state->loading());
    m_clock->advance(1s);
    awaitTask(std::move(submitting));
    QCOMPARE(submissions().size(), 1);
    QCOMPARE(m_state->jobs().constFirst().id, u"job-new"_s);
    // The new job is queued: the poll is armed again.
    QVERIFY(m_state->pollPending());
}

// The same course as in the test before, except that the job list now takes 400 ms of real time.
// The clock jumps to 5 s while that answer is still outstanding, so the confirmation meets a
// running refresh. The submission is dropped without an error or a message.
void TestTavviWorkspaceState::refreshRunningAtConfirmationSendsNothing()
{
    answerJobs({job("queued-2", "image", "queued", {{"episodeNumber", 2}})});
    answerSubmission(FakeResponse::json({{"job", job("job-new", "image", "queued")}}));
    started();
    // Set only after the first refresh, so that just the refresh started by the poll is slow.
    answerJobs({job("queued-2", "image", "queued", {{"episodeNumber", 2}})}, 400);
    m_ui->clock = m_clock.get();
    m_ui->delay = 5s;
    QCoro::Task<> submitting = m_state->submit(u"image"_s, 1);
    m_clock->advance(4s);
    QTRY_VERIFY(m_state->loading());
    m_clock->advance(1s);
    awaitTask(std::move(submitting));
    QCOMPARE(submissions().size(), 0);
    QVERIFY(m_ui->errors.isEmpty());
    QVERIFY(m_ui->infos.isEmpty());
}

// When the answer breaks off, it is unknown whether the service took the job. Repeating it with
// the same key lets the service recognise it instead of running and charging it twice. The first
// three submissions share a key; the third gets a complete answer, so the fourth counts as a new
// order and has a new key.
void TestTavviWorkspaceState::repeatAfterACutKeepsTheKey()
{
    answerSubmission(FakeResponse::droppedAfter({QByteArray("{\"job\":")}));
    started();
    const auto keyOf = [this](qsizetype index) {
        return j(submissions().at(index).body).at("key").get<std::string>();
    };
    awaitTask(m_state->submit(u"image"_s, 1));
    QCOMPARE(m_ui->errors.size(), 1);
    awaitTask(m_state->submit(u"image"_s, 1));
    QCOMPARE(submissions().size(), 2);
    QCOMPARE(keyOf(1), keyOf(0));
    answerSubmission(FakeResponse::json({{"job", job("job-new", "image", "succeeded")}}));
    awaitTask(m_state->submit(u"image"_s, 1));
    QCOMPARE(keyOf(2), keyOf(0));
    awaitTask(m_state->submit(u"image"_s, 1));
    QCOMPARE(submissions().size(), 4);
    QVERIFY(keyOf(3) != keyOf(0));
}

// The shot is visible when the dialog opens and is hidden while it is open. The state has to check
// again after the confirmation: the edited draft is still saved, but the job is not sent and the
// user is told why.
void TestTavviWorkspaceState::shotHiddenAfterTheDialogIsNotSubmitted()
{
    ReportedContentController reports(*m_account->controller,
                                      m_tavvi->service.baseUrl(),
                                      *m_account->preferences,
                                      []() -> QCoro::Task<QStringList> { co_return {}; });
    answerSubmission(FakeResponse::json({{"job", job("job-new", "image", "queued")}}));
    Json saved = projectEntry();
    saved["version"] = 4;
    m_tavvi->service.route("PUT", kProjectPath, FakeResponse::json({{"project", saved}}));
    makeState();
    m_state->setReports(&reports);
    m_state->start();
    QTRY_VERIFY(!m_state->loading());
    QTRY_VERIFY(!m_state->reportsLoading());
    m_state->editDraft()["title"] = "Edited";
    m_ui->clock = m_clock.get();
    m_ui->delay = 1s;
    QCoro::Task<> submitting = m_state->submit(u"image"_s, 1);
    // The shot at index 0 is the one submitted as number 1. Its visibility keys contain a digest
    // of its content, so it must be read as the draft has it now.
    const Json shot = m_state->shots().at(0);
    awaitTask(reports.hide(m_state->textTarget(u"shot"_s, shot).visibilityKeys()));
    m_clock->advance(1s);
    awaitTask(std::move(submitting));
    QCOMPARE(saves().size(), 1);
    QCOMPARE(submissions().size(), 0);
    QCOMPARE(m_ui->errors,
             QStringList{TavviStrings(AppStrings::english())
                             .tavviError(FormatException(u"reported_content_hidden"_s))});
}

// A core application without a GUI is enough, as dialogs and toasts are faked. The class is
// declared in a source file, so the moc output has to be included after it for its slots to be
// found.
QTEST_GUILESS_MAIN(TestTavviWorkspaceState)

#include "tst_tavvi_workspace_state.moc"
