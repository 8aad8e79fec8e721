/*
 * Tests how the workspace page state follows and steers a video production: what it shows for a
 * list of jobs, what it asks and sends when the user continues, approves, ends or repairs
 * something, and how it recovers a story analysis. Most tests script the service's answers first,
 * start the page, run one command to its end and then compare the recorded requests and dialogs
 * with the page's state. The last two use the development service's own jobs instead, one through
 * the page and one by calling the service directly. Every test works on a fixture of its own.
 */
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/shared/tavvi/tavvi_story_recovery.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include <QTest>

// Lets a Json travel in a QVariant, which QTest::addColumn and QFETCH need. It has to stand at
// global scope and before the first such use.
Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kPauseBody = uR"({"action":"pause"})"_s;

// Keeps the list order, so comparing its result checks the order of the jobs as well as which ones
// are present.
QStringList idsOf(const QList<TavviJob> &jobs)
{
    QStringList ids;
    for (const TavviJob &job : jobs)
        ids.append(job.id);
    return ids;
}

} // namespace

class TestTavviProduction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void production_data();
    void production();
    void controlWorkflow_data();
    void controlWorkflow();
    void refusedApprovalSendsNothing_data();
    void refusedApprovalSendsNothing();
    void controlJob_data();
    void controlJob();
    void recovery_data();
    void recovery();
    void dirtyDraftSurvivesARecoveryAndTheNextSaveMerges();
    void fixtureProductionStopsAtBothReviewsAndEndsWithAnExport();
    void fixtureTasksToRecover();

private:
    // A job of the production "wf-a" of the current version.
    Json step(const char *id, const char *kind, const char *status, Json extra = {}) const;
    QList<Json> jobList(const Json &list) const;
    void answer(const QString &path, const Json &body);
    QByteArray sent(const QString &path, qsizetype index = 0) const;

    std::unique_ptr<TavviWorkspaceFixture> m_f;
};

// Qt Test calls this before each data row too, not just once per function, so routes, recorded
// dialogs and page state start anew for every row.
void TestTavviProduction::init()
{
    m_f = std::make_unique<TavviWorkspaceFixture>();
}

void TestTavviProduction::cleanup()
{
    m_f.reset();
}

Json TestTavviProduction::step(const char *id,
                               const char *kind,
                               const char *status,
                               Json extra) const
{
    Json entry = m_f->job(id, kind, status, std::move(extra));
    // A workflowId given through extra wins, so a caller can place a step in another production.
    if (!entry.contains("workflowId"))
        entry["workflowId"] = "wf-a";
    return entry;
}

// The rows' job lists name the version "$V" for the project's current one.
QList<Json> TestTavviProduction::jobList(const Json &list) const
{
    QList<Json> jobs;
    for (Json entry : list) {
        // Begins with the fixture's complete job and lays the row's fields over it, so a row lists
        // only what matters to its case. Fields the default lacks, such as "result" or
        // "reviewStage", are simply added.
        Json full = m_f->job("", "", "");
        for (auto field = entry.begin(); field != entry.end(); ++field)
            full[field.key()] = field.value();
        // The rows are static text, while the version id is known only once the fixture exists, so
        // it is filled in here.
        if (full["episodeVersionId"] == "$V")
            full["episodeVersionId"] = m_f->version.toStdString();
        jobs.append(full);
    }
    return jobs;
}

void TestTavviProduction::answer(const QString &path, const Json &body)
{
    m_f->tavvi.service.route("POST", path, FakeResponse::json(body));
}

QByteArray TestTavviProduction::sent(const QString &path, qsizetype index) const
{
    const QList<RecordedRequest> requests = m_f->tavvi.service.requests("POST", path);
    // "none" tells a request that was not sent from one sent with an empty body. The index counts
    // from 0 in the order of sending.
    return index < requests.size() ? requests.at(index).body : QByteArray("none");
}

// An empty string in progress, control or review stands for no value at all; the test folds the
// missing values to empty strings in the same way.
void TestTavviProduction::production_data()
{
    QTest::addColumn<Json>("jobs");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("review");
    QTest::addColumn<bool>("blocked");

    const auto row = [](const char *name,
                        const char *jobs,
                        const QString &progress,
                        const char *control,
                        bool paused,
                        const char *review,
                        bool blocked) {
        QTest::newRow(name) << j(jobs) << progress << QString::fromLatin1(control) << paused
                            << QString::fromLatin1(review) << blocked;
    };
    row("no production",
        R"([{"id":"s","kind":"story","status":"succeeded"}])",
        {},
        "",
        false,
        "",
        false);
    // The control job is "i", the first unfinished step, and its kind gives the label. One success
    // among three steps makes 1/3.
    row("running",
        R"([{"id":"s","kind":"story","status":"succeeded","workflowId":"wf-a"},
            {"id":"i","kind":"image","status":"running","workflowId":"wf-a"},
            {"id":"v","kind":"video","status":"queued","workflowId":"wf-a"}])",
        u"Production: Reference image · Completed 1/3"_s,
        "i",
        false,
        "",
        true);
    // The intermediate export counts as completed, giving 2/2, but does not finish the production.
    // The "complete" row below has the same succeeded export without that mark and gets the final
    // message.
    row("every step done but the export",
        R"([{"id":"s","kind":"story","status":"succeeded","workflowId":"wf-a"},
            {"id":"e","kind":"export","status":"succeeded","workflowId":"wf-a",
             "result":{"intermediate":true}}])",
        u"Production: Script analysis · Completed 2/2"_s,
        "",
        false,
        "",
        false);
    // The text says paused, but the paused flag stays false and there is no control job, so
    // nothing can be continued from here. The uncertain step still blocks the page, and its
    // message wins over the failed step beside it.
    row("uncertain step",
        R"([{"id":"s","kind":"story","status":"needs_reconciliation","workflowId":"wf-a"},
            {"id":"i","kind":"image","status":"failed","workflowId":"wf-a"}])",
        u"Production paused. Review the task before continuing."_s,
        "",
        false,
        "",
        true);
    // One step with the error workflow_cancelled is enough for the whole production to count as
    // ended; the other failed step has no such error. With a different error, as in the next row,
    // it counts as stopped.
    row("ended",
        R"([{"id":"i","kind":"image","status":"failed","workflowId":"wf-a",
             "error":"workflow_cancelled"},
            {"id":"v","kind":"video","status":"failed","workflowId":"wf-a"}])",
        u"Production ended. Completed media is kept; revise cast, style or shots before "
        u"producing again."_s,
        "",
        false,
        "",
        false);
    row("stopped",
        R"([{"id":"i","kind":"image","status":"failed","workflowId":"wf-a","error":"boom"}])",
        u"Production stopped. Check the failed task; completed results are kept."_s,
        "",
        false,
        "",
        false);
    row("complete",
        R"([{"id":"e","kind":"export","status":"succeeded","workflowId":"wf-a"}])",
        u"Production complete. Preview and download your video."_s,
        "",
        false,
        "",
        false);
    // Control job and review stage can come from different steps: "v" is the first unfinished one
    // in the list, while the stage is found on "i".
    row("review of images",
        R"([{"id":"v","kind":"video","status":"paused","workflowId":"wf-a"},
            {"id":"i","kind":"image","status":"paused","workflowId":"wf-a",
             "reviewStage":"images"}])",
        u"Character and shot images are ready. Review identity and visual style before "
        u"generating videos."_s,
        "v",
        true,
        "images",
        true);
    row("review of videos",
        R"([{"id":"v","kind":"video","status":"paused","workflowId":"wf-a",
             "reviewStage":"videos"}])",
        u"Videos are ready. Review identity, visual style and shot continuity before "
        u"combining."_s,
        "v",
        true,
        "videos",
        true);
    // The stage does not depend on list order: the step with "videos" comes first, yet "images" is
    // reported, as the images have to be approved before videos are made.
    row("images wins over videos",
        R"([{"id":"v","kind":"video","status":"paused","workflowId":"wf-a",
             "reviewStage":"videos"},
            {"id":"i","kind":"image","status":"paused","workflowId":"wf-a",
             "reviewStage":"images"}])",
        u"Character and shot images are ready. Review identity and visual style before "
        u"generating videos."_s,
        "v",
        true,
        "images",
        true);
    // A running step suspends the review: no stage is reported and paused is false, though "i" is
    // waiting at one. Control and label still follow "i", the first unfinished step, and not the
    // running "v".
    row("a review stop while a step is active",
        R"([{"id":"i","kind":"image","status":"paused","workflowId":"wf-a",
             "reviewStage":"images"},
            {"id":"v","kind":"video","status":"running","workflowId":"wf-a"}])",
        u"Production: Reference image · Completed 0/2"_s,
        "i",
        false,
        "",
        true);
    // The flag workflowPaused pauses the production while the statuses stay running and queued.
    // With a step still running the text promises that it will finish; the next row has only a
    // queued step and gets the plain paused text.
    row("paused by the user with a step running",
        R"([{"id":"i","kind":"image","status":"running","workflowId":"wf-a",
             "workflowPaused":true},
            {"id":"v","kind":"video","status":"queued","workflowId":"wf-a",
             "workflowPaused":true}])",
        u"Upcoming tasks are paused. The submitted task will finish."_s,
        "i",
        true,
        "",
        true);
    row("paused by the user",
        R"([{"id":"v","kind":"video","status":"queued","workflowId":"wf-a",
             "workflowPaused":true}])",
        u"Production paused. Continue production to run the remaining queue."_s,
        "v",
        true,
        "",
        true);
    row("paused without a review stage",
        R"([{"id":"s","kind":"story","status":"succeeded","workflowId":"wf-a"},
            {"id":"i","kind":"image","status":"paused","workflowId":"wf-a"}])",
        u"Production paused. Continue production to run the remaining queue."_s,
        "i",
        true,
        "",
        true);
    // Only the steps of wf-a, the first production in the list, are counted, hence 0/1 and not
    // 0/3.
    row("two productions: the first counts",
        R"([{"id":"a","kind":"story","status":"running","workflowId":"wf-a"},
            {"id":"b","kind":"image","status":"failed","workflowId":"wf-b"},
            {"id":"c","kind":"image","status":"queued","workflowId":"wf-b"}])",
        u"Production: Script analysis · Completed 0/1"_s,
        "a",
        false,
        "",
        true);
    // The two questions have different scopes: any version's running job blocks the page, but only
    // the current version's steps count for progress and control. So the state is blocked with 1/1
    // done and nothing to control.
    row("another version's job locks but is not controlled",
        R"([{"id":"x","kind":"video","status":"running","workflowId":"wf-x",
             "episodeVersionId":"other"},
            {"id":"a","kind":"image","status":"succeeded","workflowId":"wf-a"}])",
        u"Production: Script analysis · Completed 1/1"_s,
        "",
        false,
        "",
        true);
}

void TestTavviProduction::production()
{
    QFETCH(Json, jobs);
    QFETCH(QString, progress);
    QFETCH(QString, control);
    QFETCH(bool, paused);
    QFETCH(QString, review);
    QFETCH(bool, blocked);
    // The job list has to be routed before the page starts, because starting is what loads it.
    m_f->answerJobs(jobList(jobs));
    m_f->started();
    const TavviWorkspacePageState &state = *m_f->state;
    QCOMPARE(state.workflowProgress().value_or(QString()), progress);
    QCOMPARE(state.workflowControlJob() ? state.workflowControlJob()->id : QString(), control);
    QCOMPARE(state.workflowPaused(), paused);
    QCOMPARE(state.workflowReviewStage().value_or(QString()), review);
    QCOMPARE(state.blocked(), blocked);
}

void TestTavviProduction::controlWorkflow_data()
{
    QTest::addColumn<Json>("jobs");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("bodies");
    QTest::addColumn<QString>("sent");

    // All rows use "i" as the control job, so that the test can route and check a single command
    // path.
    const char running[] = R"([{"id":"i","kind":"image","status":"running","workflowId":"wf-a"},
                               {"id":"v","kind":"video","status":"queued","workflowId":"wf-a"}])";
    const char images[] = R"([{"id":"i","kind":"image","status":"paused","workflowId":"wf-a",
                               "reviewStage":"images"}])";
    const char videos[] = R"([{"id":"i","kind":"video","status":"paused","workflowId":"wf-a",
                               "reviewStage":"videos"}])";
    const QString approve = u"Confirm cast and visual style"_s;
    QTest::newRow("pause") << j(running) << false << QStringList() << QStringList() << kPauseBody;
    // Resuming after a plain pause asks nothing. The approvals below send the same body but ask
    // first, so only the review stage makes the difference.
    QTest::newRow("continue")
        << j(R"([{"id":"i","kind":"image","status":"queued","workflowId":"wf-a",
                  "workflowPaused":true}])")
        << false << QStringList() << QStringList() << uR"({"action":"resume"})"_s;
    QTest::newRow("approve images")
        << j(images) << false << QStringList{approve}
        << QStringList{u"Review character references and every shot image for gender, face, "
                       u"costume and the selected visual style. Confirming starts billable "
                       u"video generation."_s}
        << uR"({"action":"resume"})"_s;
    QTest::newRow("approve videos")
        << j(videos) << false << QStringList{approve}
        << QStringList{u"Preview each video for consistent cast, style, props and action "
                       u"continuity. Confirm to combine, or end production to revise."_s}
        << uR"({"action":"resume"})"_s;
    // Same jobs as in "approve images"; the cancel argument alone turns the command from an
    // approval into an ending, with its own question.
    QTest::newRow("end")
        << j(images) << true << QStringList{u"End production"_s}
        << QStringList{u"Stop unsubmitted tasks and keep completed media. You can then adjust "
                       u"cast, style and shots. Incurred model charges are not refunded."_s}
        << uR"({"action":"cancel"})"_s;
}

void TestTavviProduction::controlWorkflow()
{
    QFETCH(Json, jobs);
    QFETCH(bool, cancel);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, bodies);
    QFETCH(QString, sent);
    QList<Json> listed = jobList(jobs);
    // A job outside the production, and absent from the command's answer, to show that merging the
    // answer keeps the jobs it doesn't mention.
    listed.append(m_f->job("other", "audio", "succeeded"));
    m_f->answerJobs(listed);
    const QString path = TavviWorkspaceFixture::jobPath(u"i"_s, u"workflow"_s);
    // The answer names the control job again and a new one: both go first.
    answer(
        path,
        {{"jobs", Json::array({step("new", "video", "queued"), step("i", "image", "running")})}});
    // Installed before the start because an approval depends on the hidden list; the next test
    // shows it refused while that list is loading.
    m_f->withReports();
    m_f->started();
    awaitTask(m_f->state->controlWorkflow(cancel));
    // No answers were scripted for the dialogs, yet the approvals go through, so the fake ui
    // confirms by default.
    QCOMPARE(m_f->ui.questions, questions);
    QCOMPARE(m_f->ui.bodies, bodies);
    // The fetched column hides the member function of the same name, hence the explicit this.
    QCOMPARE(QString::fromUtf8(this->sent(path)), sent);
    // The answered jobs come first in their own order, then the remaining ones as listed, each
    // once. For "pause" that is new, i, v, other: "i" is not repeated although both lists hold it.
    QStringList expected{u"new"_s, u"i"_s};
    for (const Json &entry : std::as_const(listed)) {
        const QString id = QString::fromStdString(entry["id"].get<std::string>());
        if (!expected.contains(id))
            expected.append(id);
    }
    QCOMPARE(idsOf(m_f->state->jobs()), expected);
    QVERIFY(m_f->ui.errors.isEmpty());
    QVERIFY(!m_f->state->busy());
}

// The hidden column names the job to hide. The loading row hides none, since there the missing
// list itself is the reason to refuse.
void TestTavviProduction::refusedApprovalSendsNothing_data()
{
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<bool>("loading");
    QTest::newRow("a production job") << u"i"_s << false;
    QTest::newRow("a reference job of the production") << u"ref"_s << false;
    QTest::newRow("the hidden list still loading") << QString() << true;
}

void TestTavviProduction::refusedApprovalSendsNothing()
{
    QFETCH(QString, hidden);
    QFETCH(bool, loading);
    // The job "ref" gets no workflowId here. It belongs to the approval only because "i" names it
    // in referenceJobIds, and hiding it must block the approval just as hiding "i" does.
    m_f->answerJobs(
        {step("i", "image", "paused", {{"reviewStage", "images"}, {"referenceJobIds", {"ref"}}}),
         m_f->job("ref", "image", "succeeded", {{"characterId", "mei"}})});
    if (loading) {
        // A hidden list that never answers.
        m_f->reports = std::make_unique<ReportedContentController>(
            *m_f->account.controller,
            m_f->tavvi.service.baseUrl(),
            *m_f->account.preferences,
            [this]() -> QCoro::Task<QStringList> {
                // The wait runs on the fixture's clock for an hour, so the list stays unanswered
                // for as long as this test takes.
                QCoro::Task<> pause = m_f->clock.wait(std::chrono::hours(1), CancelToken::create());
                co_await std::move(pause);
                co_return {};
            });
        // The page state is built again so that it uses the controller just created. It is then
        // started directly and waited for only until the jobs are in, with the check below making
        // sure that the hidden list is still pending.
        m_f->makeState();
        m_f->state->start();
        QTRY_VERIFY(!m_f->state->loading());
        QVERIFY(m_f->state->reportsLoading());
    } else {
        m_f->withReports();
        m_f->started();
        for (const TavviJob &job : m_f->state->jobs()) {
            // The keys come from the page's own report target for the job, so the hidden entries
            // are the ones the page itself would look up.
            if (job.id == hidden)
                awaitTask(m_f->reports->hide(m_f->state->reportTarget(job).visibilityKeys()));
        }
    }
    awaitTask(m_f->state->controlWorkflow());
    QCOMPARE(m_f->ui.errors, QStringList{TavviStrings(AppStrings::english()).reportedHidden()});
    // The refusal has to come before the confirmation: the user sees the error alone, without
    // first being asked to approve something hidden.
    QVERIFY(m_f->ui.questions.isEmpty());
    QCOMPARE(sent(TavviWorkspaceFixture::jobPath(u"i"_s, u"workflow"_s)), QByteArray("none"));
}

// The action is also the last part of the command's path, so each row checks its own route as well
// as its question and body.
void TestTavviProduction::controlJob_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("cancel queued")
        << u"cancel-queued"_s << u"Cancel queued tasks"_s
        << u"Cancel only unstarted tasks in this episode workflow or batch. Submitted requests "
           u"finish and completed media is kept."_s
        << QByteArray("{}");
    QTest::newRow("close uncertain")
        << u"close-uncertain"_s << u"Close uncertain request"_s
        << u"The original charge remains unconfirmed. Closing only unlocks the workflow; it "
           u"does not refund or regenerate. A new generation may charge again."_s
        << QByteArray(R"({"acknowledgeUncertainCharge":true})");
    // This is the one body that carries a generated id, predictable here as fixedId(1).
    QTest::newRow("retry subtitles")
        << u"retry-subtitles"_s << u"Retry subtitles"_s
        << u"Retry transcription using the original export without generating video again. "
           u"ASR is billed by usage."_s
        << QByteArray(R"({"key":")" + fixedId(1) + R"("})");
}

void TestTavviProduction::controlJob()
{
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(QByteArray, sent);
    m_f->answerJobs({m_f->job("a", "image", "succeeded"), m_f->job("t", "subtitles", "failed")});
    const QString path = TavviWorkspaceFixture::jobPath(u"t"_s, action);
    answer(path,
           {{"jobs",
             Json::array(
                 {m_f->job("t2", "subtitles", "queued"), m_f->job("t", "subtitles", "failed")})}});
    m_f->started();
    // Starting the page has already listed the jobs, so the number so far is noted and the check
    // at the end counts only what the command adds.
    const qsizetype listings =
        m_f->tavvi.service.requests("GET", TavviWorkspaceFixture::kJobsPath).size();
    // The refresh that follows comes late, so the merged list shows first.
    Json later =
        Json::array({m_f->job("a", "image", "succeeded"), m_f->job("z", "audio", "failed")});
    // Replaces the list only after the page has loaded the first one. The delay of 300 ms leaves
    // time to look at the state between the command's answer and the refresh.
    m_f->tavvi.service.route("GET",
                             TavviWorkspaceFixture::kJobsPath,
                             FakeResponse::json({{"jobs", later}}).withDelay(300));
    // Kept as a task and not awaited yet, because the next checks need the command half done. The
    // job at index 1 is "t".
    QCoro::Task<> command = m_f->state->controlJob(m_f->state->jobs().at(1), action);
    // Spins the event loop until the refresh has begun, by which time the command's answer has
    // been merged into the list: its "t2" and "t" in front, the untouched "a" behind.
    QTRY_VERIFY(m_f->state->loading());
    QCOMPARE(idsOf(m_f->state->jobs()), (QStringList{u"t2"_s, u"t"_s, u"a"_s}));
    awaitTask(std::move(command));
    // The refresh replaces the merged list instead of adding to it: "t2" and "t" are gone because
    // the late listing doesn't hold them.
    QCOMPARE(idsOf(m_f->state->jobs()), (QStringList{u"a"_s, u"z"_s}));
    QCOMPARE(m_f->ui.questions, QStringList{title});
    QCOMPARE(m_f->ui.bodies, QStringList{body});
    QCOMPARE(this->sent(path), sent);
    // Exactly one more listing: the command refreshes once and nothing else polls meanwhile.
    QCOMPARE(m_f->tavvi.service.requests("GET", TavviWorkspaceFixture::kJobsPath).size(),
             listings + 1);
}

// The answers column holds one reply for each expected request, and the questions column holds the
// user's replies to the dialogs, so their lengths also fix how many of each may occur.
void TestTavviProduction::recovery_data()
{
    QTest::addColumn<Json>("answers");
    QTest::addColumn<QList<bool>>("questions");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("stage");

    const QString restored = u"Restored the saved analysis without another model request."_s;
    const QString closed =
        u"Failed task closed. Return to Script to choose whether to analyze again."_s;
    QTest::newRow("restored")
        << j(R"([{"job":{"id":"s","kind":"story","status":"succeeded","episodeNumber":1},
                  "unusable":false}])")
        << QList<bool>() << QStringList{uR"({"closeInvalidResponse":false})"_s}
        << QStringList{u"s"_s, u"a"_s} << restored << 2;
    // Takes two requests. The first only asks for a restore and learns that the response is
    // unusable; after the user agrees, the second repeats the call with closeInvalidResponse set
    // to true.
    QTest::newRow("unusable, closed")
        << j(R"([{"job":{"id":"s","kind":"story","status":"needs_reconciliation"},
                  "unusable":true},
                 {"job":{"id":"s","kind":"story","status":"failed"},"unusable":false}])")
        << QList<bool>{true}
        << QStringList{uR"({"closeInvalidResponse":false})"_s,
                       uR"({"closeInvalidResponse":true})"_s}
        << QStringList{u"s"_s, u"a"_s} << closed << 1;
    // Declining ends it after one request. The answered job isn't moved to the front, so the order
    // stays "a", "s", and no message appears.
    QTest::newRow("unusable, declined")
        << j(R"([{"job":{"id":"s","kind":"story","status":"failed"},"unusable":true}])")
        << QList<bool>{false} << QStringList{uR"({"closeInvalidResponse":false})"_s}
        << QStringList{u"a"_s, u"s"_s} << QString() << 1;
}

void TestTavviProduction::recovery()
{
    QFETCH(Json, answers);
    QFETCH(QList<bool>, questions);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, jobs);
    QFETCH(QString, info);
    QFETCH(int, stage);
    m_f->answerJobs(
        {m_f->job("a", "image", "succeeded"), m_f->job("s", "story", "needs_reconciliation")});
    const QString path = TavviWorkspaceFixture::jobPath(u"s"_s, u"recover-story"_s);
    QList<FakeResponse> responses;
    for (const Json &entry : answers)
        responses.append(FakeResponse::json(entry));
    // Each POST takes the next reply in turn, which is how the second request of the closing case
    // sees a different result.
    m_f->tavvi.service.routeSequence("POST", path, responses);
    m_f->ui.answers = questions;
    m_f->started();
    // The restored project opens at the storyboard.
    Json project = m_f->projectEntry();
    // Routed after the start, so the page holds stage 1 and version 3 until something makes it
    // load the project again. Finding stage 2 and version 7 later proves that a reload took place.
    project["stage"] = 2;
    project["version"] = 7;
    m_f->tavvi.service.route(
        "GET", TavviWorkspaceFixture::kProjectPath, FakeResponse::json({{"project", project}}));
    QCOMPARE(m_f->state->navigation().stage, 1);
    const qint64 revision = m_f->state->navigation().revision;
    awaitTask(m_f->state->recoverStory(m_f->state->jobs().at(1)));
    QStringList bodies;
    for (const RecordedRequest &request : m_f->tavvi.service.requests("POST", path))
        bodies.append(QString::fromUtf8(request.body));
    QCOMPARE(bodies, sent);
    QCOMPARE(m_f->ui.questions.size(), questions.size());
    if (!questions.isEmpty()) {
        QCOMPARE(m_f->ui.questions.constFirst(), u"Close failed task?"_s);
        QCOMPARE(m_f->ui.confirmLabels.constFirst(), u"Close and unlock"_s);
    }
    QCOMPARE(idsOf(m_f->state->jobs()), jobs);
    QCOMPARE(m_f->ui.infos, info.isEmpty() ? QStringList() : QStringList{info});
    QCOMPARE(m_f->state->navigation().stage, stage);
    // Only a restored analysis changes the project, so only that row reloads it. Closing or
    // declining leaves version 3 in place and does not move the user.
    const bool reloaded = stage == 2;
    QCOMPARE(m_f->state->project().version, reloaded ? 7 : 3);
    // One step of the revision for one jump to the storyboard; an unchanged revision shows that
    // navigation was left alone.
    QCOMPARE(m_f->state->navigation().revision, revision + (reloaded ? 1 : 0));
    QVERIFY(m_f->ui.errors.isEmpty());
}

// With unsaved edits a successful recovery updates the job and tells the user, but must not reload
// the project, since that would overwrite the draft. The changes from the server come in with the
// next save instead.
void TestTavviProduction::dirtyDraftSurvivesARecoveryAndTheNextSaveMerges()
{
    m_f->answerJobs({m_f->job("s", "story", "needs_reconciliation")});
    answer(TavviWorkspaceFixture::jobPath(u"s"_s, u"recover-story"_s),
           j(R"({"job":{"id":"s","kind":"story","status":"succeeded"},"unusable":false})"));
    m_f->started();
    // Another device saves meanwhile, and the user has unsaved edits.
    awaitTask(m_f->tavvi.client->post(u"/api/studio/tavvi/dev/projects/dev-tavvi-lantern/touch"_s));
    m_f->state->editDraft()["title"] = "Renamed here";
    const quint64 generation = m_f->state->draftGeneration();
    awaitTask(m_f->state->recoverStory(m_f->state->jobs().at(0)));
    QCOMPARE(m_f->state->jobs().at(0).status, u"succeeded"_s);
    QCOMPARE(m_f->ui.infos,
             QStringList{u"Restored the saved analysis without another model request."_s});
    // The helper returns JSON text, hence the quotes inside the expected value.
    QCOMPARE(text(m_f->state->draft()["title"]), QByteArray(R"("Renamed here")"));
    // Title, generation and version together show that the draft was neither replaced nor rebased,
    // and it still counts as dirty.
    QCOMPARE(m_f->state->draftGeneration(), generation);
    QCOMPARE(m_f->state->project().version, 3);
    QVERIFY(m_f->state->documentDirty());

    awaitTask(m_f->state->save());
    // Two save requests: the first is still based on version 3 while the touch has made it 4 on
    // the server, so the page merges and saves again, which gives 5. The local title survives the
    // merge.
    QCOMPARE(m_f->saves().size(), 2);
    QCOMPARE(m_f->state->project().version, 5);
    QCOMPARE(text(m_f->state->draft()["title"]), QByteArray(R"("Renamed here")"));
    QVERIFY(!m_f->state->documentDirty());
}

void TestTavviProduction::fixtureProductionStopsAtBothReviewsAndEndsWithAnExport()
{
    // The development service's own jobs, as under make run.
    m_f->tavvi.service.removeRoute("GET", TavviWorkspaceFixture::kJobsPath);
    m_f->started();
    TavviWorkspacePageState &state = *m_f->state;
    awaitTask(state.submit(u"story"_s,
                           std::nullopt,
                           j(R"({"workflow":{"autoSubtitles":false,"imageModel":"dev-image",)"
                             R"("videoModel":"dev-video","junctions":[]}})")));
    QCOMPARE(m_f->ui.errors, QStringList());
    QVERIFY(state.workflowControlJob());
    // Tests the condition before each refresh and gives up after 12, so a production that gets
    // stuck fails the test instead of hanging it. The final call reports whether the goal was
    // reached.
    const auto pollUntil = [this, &state](const std::function<bool()> &reached) {
        for (int poll = 0; poll < 12 && !reached(); ++poll)
            awaitTask(state.refresh());
        return reached();
    };
    const auto kindsDone = [&state](const char *kind) {
        qsizetype done = 0;
        // Counts only the succeeded steps of the current production, so other jobs of the project
        // don't disturb the totals.
        for (const TavviJob &job : state.workflowJobs())
            done += job.kind == QLatin1String(kind) && job.succeeded();
        return done;
    };

    QVERIFY(pollUntil([&state] { return state.workflowReviewStage() == u"images"; }));
    // Read only now because the shots come from the story analysis, which has finished by the time
    // the images are up for review. The check above 0 keeps the comparisons below from passing on
    // an empty storyboard.
    const qsizetype shots = qsizetype(state.shots().size());
    QVERIFY(shots > 0);
    QCOMPARE(kindsDone("image"), shots);
    // Approves the images, which releases the videos; the second call approves the videos and
    // releases the export. Each must wait for its review stage, as the same call made earlier
    // would pause the production.
    awaitTask(state.controlWorkflow());
    QVERIFY(pollUntil([&state] { return state.workflowReviewStage() == u"videos"; }));
    QCOMPARE(kindsDone("video"), shots);
    awaitTask(state.controlWorkflow());
    // The production is over once no step is left to control.
    QVERIFY(pollUntil([&state] { return !state.workflowControlJob(); }));
    QCOMPARE(state.workflowProgress().value_or(QString()),
             u"Production complete. Preview and download your video."_s);
    QCOMPARE(kindsDone("export"), 1);
    QCOMPARE(state.navigation().stage, 4);
    QVERIFY(state.selectedExport());
    // The first question belongs to submitting the story and is skipped. Both approvals use the
    // same title.
    QCOMPARE(m_f->ui.questions.mid(1),
             (QStringList{u"Confirm cast and visual style"_s, u"Confirm cast and visual style"_s}));
    QCOMPARE(m_f->ui.errors, QStringList());
}

// Calls the service without the page, one prepared job after the other. The full list is checked
// first, as the commands that follow change these jobs.
void TestTavviProduction::fixtureTasksToRecover()
{
    TavviService &service = *m_f->tavvi.tavvi;
    const QString org = TavviWorkspaceFixture::kOrg;
    const QString project = u"dev-tavvi-filler-1"_s;
    QCOMPARE(idsOf(awaitTask(service.jobs(org, project))),
             (QStringList{u"dev-job-story-saved"_s,
                          u"dev-job-story-unusable"_s,
                          u"dev-job-video-uncertain"_s,
                          u"dev-job-subtitles-failed"_s,
                          u"dev-job-export-draft"_s}));

    const TavviStoryRecovery restored =
        awaitTask(service.recoverStory(org, project, u"dev-job-story-saved"_s));
    QVERIFY(!restored.unusable);
    QCOMPARE(restored.job.status, u"succeeded"_s);
    // The recovery writes the saved analysis into the project itself, so loading the project
    // afterwards finds its three shots.
    QCOMPARE(awaitTask(service.project(org, project)).document["shots"].size(), size_t(3));

    // Without the last argument the call only reports that the response is unusable and leaves the
    // job waiting. Passing true, as below, closes it as failed with an error that names the
    // reason.
    const TavviStoryRecovery unusable =
        awaitTask(service.recoverStory(org, project, u"dev-job-story-unusable"_s));
    QVERIFY(unusable.unusable);
    QCOMPARE(unusable.job.status, u"needs_reconciliation"_s);
    const TavviStoryRecovery closed =
        awaitTask(service.recoverStory(org, project, u"dev-job-story-unusable"_s, true));
    QCOMPARE(closed.job.status, u"failed"_s);
    QCOMPARE(closed.job.error, std::optional<QString>(u"story_response_unusable_closed"_s));

    const QList<TavviJob> uncertain = awaitTask(
        service.controlJob(org, project, u"dev-job-video-uncertain"_s, u"close-uncertain"_s));
    // The answer puts the affected job first, which is why the first entry is enough to check here
    // and after the retry.
    QCOMPARE(uncertain.constFirst().error, std::optional<QString>(u"uncertain_request_closed"_s));
    const QList<TavviJob> retried = awaitTask(
        service.controlJob(org, project, u"dev-job-subtitles-failed"_s, u"retry-subtitles"_s));
    QCOMPARE(retried.constFirst().status, u"queued"_s);
}

// Needs no window system, as questions and errors go to the fixture's recording ui.
QTEST_GUILESS_MAIN(TestTavviProduction)

#include "tst_tavvi_production.moc"
