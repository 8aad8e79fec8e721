#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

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

Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace TavviTestSupport;

namespace {

const QString kLantern = u"dev-tavvi-lantern"_s;
const QString kOrg = u"personal-1"_s;
const char kProjectPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern";
const char kJobsPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern/jobs";

// Answers every question with the next prepared answer (true once they run out) and keeps
// what it was asked and shown.
class FakeUi final : public TavviWorkspaceUi
{
public:
    QCoro::Task<bool> confirm(QString title, QString, QString, QString) override
    {
        questions.append(title);
        co_return answers.isEmpty() ? true : answers.takeFirst();
    }
    void showError(QString message) override
    {
        errors.append(message);
        if (toastFails)
            throw std::runtime_error("no overlay");
    }

    QList<bool> answers;
    QStringList questions;
    QStringList errors;
    bool toastFails = false;
};

} // namespace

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

private:
    Json projectEntry() const;
    Json job(const char *id, const char *kind, const char *status, Json extra = {}) const;
    void answerJobs(const QList<Json> &jobs, int delayMs = 0);
    qsizetype jobRequests() const;
    QList<RecordedRequest> saves() const;
    void makeState();
    void started();

    std::unique_ptr<TavviServiceFixture> m_tavvi;
    std::unique_ptr<SessionFixture> m_account;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<FakeUi> m_ui;
    std::unique_ptr<FixedSources> m_sources;
    std::unique_ptr<TavviWorkspacePageState> m_state;
    QString m_version;
};

void TestTavviWorkspaceState::init()
{
    m_sources = std::make_unique<FixedSources>();
    m_tavvi = std::make_unique<TavviServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_tavvi->service);
    m_account = std::make_unique<SessionFixture>();
    m_account->setMemberships(Json::array({SessionFixture::membership(kOrg, u"personal"_s),
                                           SessionFixture::membership(u"org-b"_s, u"team"_s)}));
    m_account->signIn();
    m_clock = std::make_unique<ManualClock>();
    m_lifecycle = std::make_unique<AppLifecycle>();
    // Offscreen, the application does not start out active.
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    m_ui = std::make_unique<FakeUi>();
    answerJobs({});
    m_version = tavviVersionId(TavviProject::fromJson(projectEntry()).document);
}

void TestTavviWorkspaceState::cleanup()
{
    m_state.reset();
    m_tavvi.reset();
    m_account.reset();
    m_sources.reset();
}

Json TestTavviWorkspaceState::projectEntry() const
{
    const HttpResponse response =
        awaitTask(m_tavvi->client->get(QString::fromLatin1(kProjectPath)));
    return response.json().at("project");
}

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
    if (extra.is_object()) {
        for (auto field = extra.begin(); field != extra.end(); ++field)
            entry[field.key()] = field.value();
    }
    return entry;
}

void TestTavviWorkspaceState::answerJobs(const QList<Json> &jobs, int delayMs)
{
    Json list = Json::array();
    for (const Json &entry : jobs)
        list.push_back(entry);
    m_tavvi->service.route(
        "GET", kJobsPath, FakeResponse::json({{"jobs", list}}).withDelay(delayMs));
}

qsizetype TestTavviWorkspaceState::jobRequests() const
{
    return m_tavvi->service.requests("GET", kJobsPath).size();
}

QList<RecordedRequest> TestTavviWorkspaceState::saves() const
{
    return m_tavvi->service.requests("PUT", kProjectPath);
}

void TestTavviWorkspaceState::makeState()
{
    const TavviProject project = TavviProject::fromJson(projectEntry());
    const TavviSession session = awaitTask(m_tavvi->tavvi->session(kOrg));
    m_state = std::make_unique<TavviWorkspacePageState>(
        project,
        session,
        TavviWorkspacePageState::Dependencies{.service = *m_tavvi->tavvi,
                                              .auth = *m_account->controller,
                                              .reports = nullptr,
                                              .lifecycle = *m_lifecycle,
                                              .clock = *m_clock,
                                              .ui = *m_ui,
                                              .strings = AppStrings::english()});
}

// A state that has finished its first refresh.
void TestTavviWorkspaceState::started()
{
    makeState();
    m_state->start();
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(!m_state->error());
}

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
    QCOMPARE(m_clock->pendingTimers(), 1);
    QCOMPARE(jobRequests(), 2);
}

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
    answerJobs({job("j1", "video", status.constData()), job("j2", "image", "paused")});
    started();
    QCOMPARE(m_state->pollPending(), polls);
}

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
    m_state->editDraft()["title"] = " ";
    bool second = false;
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
    QVERIFY(m_state->error());
    QVERIFY(!m_state->busy());
    QCOMPARE(saves().size(), 0);
}

void TestTavviWorkspaceState::failingToastStillClearsBusyAndPolls()
{
    answerJobs({job("j1", "video", "queued")});
    started();
    m_ui->toastFails = true;
    bool thrown = false;
    try {
        awaitTask(m_state->guard([]() -> QCoro::Task<> {
            throw FormatException(u"required_fields"_s);
            co_return;
        }));
    } catch (const std::runtime_error &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!m_state->busy());
    QVERIFY(m_state->pollPending());
}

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

void TestTavviWorkspaceState::destroyedMidRefreshTouchesNothing()
{
    answerJobs({job("j1", "video", "running")}, 200);
    makeState();
    int changes = 0;
    connect(m_state.get(), &TavviWorkspacePageState::changed, this, [&changes] { ++changes; });
    m_state->start();
    QVERIFY(m_state->loading());
    m_state.reset();
    const int before = changes;
    QTest::qWait(400);
    QCOMPARE(changes, before);
    QCOMPARE(m_clock->pendingTimers(), 0);
    QVERIFY(m_ui->errors.isEmpty());
}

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
    QCOMPARE(text(m_state->draft()["title"]), QByteArray(R"("Edited here")"));
    QCOMPARE(m_state->navigation().stage, stage);
    QCOMPARE(m_state->jobs().size(), 1);
    QCOMPARE(m_tavvi->service.requests("GET", u"/api/studio/tavvi/session"_s).size(), 3);
}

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
    answerJobs({subtitles, a, b});
    awaitTask(m_state->refresh());
    QCOMPARE(text(m_state->media().captions), captions);
    QCOMPARE(m_state->media().exportId, std::optional<QString>(u"export-a"_s));
}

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
    m_state->editDraft() = tavviChooseMedia(m_state->draft(), m_state->jobs().at(1));
    QCOMPARE(m_state->shotJob(shot, u"video"_s), std::nullopt);
}

void TestTavviWorkspaceState::organisationSwitchDuringSaveAppliesNothing()
{
    started();
    m_state->editDraft()["title"] = "Edited";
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
    QTRY_COMPARE(m_tavvi->service.requests("GET", QString::fromLatin1(kProjectPath)).size(),
                 before + 1);
    awaitTask(m_state->guard([this] { return m_state->save(); }));
    QCOMPARE(m_state->project().version, 4);
    const quint64 generation = m_state->draftGeneration();
    awaitTask(std::move(refresh));
    QCOMPARE(m_state->project().version, 4);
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

void TestTavviWorkspaceState::clearedShotStaysInItsReset()
{
    started();
    // The fixture's shot 3 was cleared and is being written again, still incomplete.
    const Json shots = m_state->shots();
    QCOMPARE(text(shots[2]["id"]), QByteArray("3"));
    m_state->editDraft()["shots"][2]["name"] = "Half written";
    awaitTask(m_state->save());
    QCOMPARE(saves().size(), 1);
    const Json body = saves().constFirst().json();
    QByteArray ids;
    for (const Json &shot : body["shots"])
        ids += text(shot["id"]);
    QCOMPARE(ids, QByteArray("124"));
    const Json reset = body["webDetails"]["clearedShots"]["1"][m_version.toStdString()]["3"];
    QCOMPARE(text(reset["position"]), QByteArray("2"));
    QCOMPARE(text(reset["draft"]["name"]), QByteArray(R"("Half written")"));
    QCOMPARE(m_state->shots().size(), size_t(4));
    QVERIFY(!m_state->documentDirty());
}

void TestTavviWorkspaceState::oldScriptIsRecordedOnce()
{
    started();
    const Json before = m_state->draft()["webDetails"]["scriptVersions"];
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
    m_state->editDraft()["title"] = "Renamed";
    awaitTask(m_state->save());
    QCOMPARE(saves().size(), 2);
    QCOMPARE(text(saves().at(1).json()["webDetails"]["scriptVersions"]), text(recorded));
}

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
    QVERIFY(m_state->exports().isEmpty());
    m_clock->advance(1s);
    QTRY_VERIFY(!m_state->reportsLoading());
    QVERIFY(m_state->isHidden(m_state->jobs().at(0)));
    QVERIFY(!m_state->isHidden(m_state->jobs().at(1)));
    QCOMPARE(m_state->exports().size(), 1);
    QCOMPARE(m_state->media().exportId, std::optional<QString>(u"export-b"_s));
}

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

QTEST_GUILESS_MAIN(TestTavviWorkspaceState)

#include "tst_tavvi_workspace_state.moc"
