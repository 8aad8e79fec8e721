/*
 * Drives a workspace state through episode and production-version changes against a faked project
 * service, then compares the state in memory, the project saves that the service received, and the
 * questions and errors that the fake UI collected. Job answers and read-only mode are set on the
 * fixture before started(); replacement routes and queued answers come after it, so they affect
 * the change under test and not the initial load. A change returns a task, and awaitTask has to
 * finish it before the checks make sense.
 */
#include "tavvi_test_support.h"
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_version_picker.h"

#include "platform/desktop/modal_select_field.h"

#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

class TestTavviWorkspaceEpisodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // the saves or answers of another.
    void init() { m_fixture = std::make_unique<TavviWorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void busyEpisodeKeepsItsStageAndSnapshot_data();
    void busyEpisodeKeepsItsStageAndSnapshot();
    void readOnlySwitchStaysLocal();
    void captionQuestionComesFirst();
    void failedSaveChangesNothing();
    void failedJobReloadKeepsTheSwitchedEpisode();

    void newVersionOpensStage_data();
    void newVersionOpensStage();
    void episodeWithoutRecordShowsV1();
    void currentVersionDoesNothing();
    void cancelledQuestionChangesNothing();

private:
    // A job of the first episode's current version.
    static Json job(const char *status);
    // The reference is good only until cleanup() drops the fixture, so nothing taken from it may
    // outlive one test.
    TavviWorkspacePageState &state() { return *m_fixture->state; }

    std::unique_ptr<TavviWorkspaceFixture> m_fixture;
};

Json TestTavviWorkspaceEpisodes::job(const char *status)
{
    // Episode number and version id tie the job to the episode that the tests leave when they
    // switch to episode 2.
    return {{"id", "job-a"},
            {"kind", "image"},
            {"status", status},
            {"shotId", 1},
            {"episodeNumber", 1},
            {"episodeVersionId", "00000000-0000-4000-8000-000000000001"}};
}

void TestTavviWorkspaceEpisodes::busyEpisodeKeepsItsStageAndSnapshot_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QByteArray>("stage");
    // The test sets stage 3 before leaving episode 1. A running or queued job keeps the saved
    // stage at 1, while a succeeded job lets the 3 through.
    QTest::newRow("running") << QByteArray("running") << QByteArray("1");
    QTest::newRow("queued") << QByteArray("queued") << QByteArray("1");
    QTest::newRow("succeeded") << QByteArray("succeeded") << QByteArray("3");
}

void TestTavviWorkspaceEpisodes::busyEpisodeKeepsItsStageAndSnapshot()
{
    QFETCH(QByteArray, status);
    QFETCH(QByteArray, stage);
    m_fixture->answerJobs({job(status.constData())});
    m_fixture->started();
    // Changed in memory only; the switch decides whether this value reaches the saved project.
    state().navigation().stage = 3;
    awaitTask(state().changeEpisode(2));
    QCOMPARE(state().episodeNumber(), 2);
    QCOMPARE(m_fixture->saves().size(), 1);
    const Json body = m_fixture->saves().constFirst().json();
    // Index 0 is the episode being left, not the one switched to.
    QCOMPARE(text(body["episodes"][0]["stage"]), stage);
    // The current version's snapshot takes the stage only when it was captured.
    QCOMPARE(text(body["webDetails"]["episodeVersions"]["1"]["versions"][1]["snapshot"]["stage"]),
             stage);
}

void TestTavviWorkspaceEpisodes::readOnlySwitchStaysLocal()
{
    m_fixture->readOnly = true;
    m_fixture->started();
    const qint64 revision = state().navigation().revision;
    // No add callback is offered in read-only mode, so the later add calls the state directly to
    // show that it refuses by itself.
    QVERIFY(!state().desktopWorkspace().onAddEpisode);
    awaitTask(state().changeEpisode(2));
    QCOMPARE(m_fixture->ui.errors, QStringList());
    QCOMPARE(state().episodeNumber(), 2);
    // The navigation revision still moves by one, although nothing is sent to the service.
    QCOMPARE(state().navigation().revision, revision + 1);
    awaitTask(state().changeEpisode(std::nullopt, {.add = true}));
    QCOMPARE(state().episodes().size(), 2);
    QVERIFY(m_fixture->saves().isEmpty());
}

void TestTavviWorkspaceEpisodes::captionQuestionComesFirst()
{
    m_fixture->started();
    state().media().captions = j(R"([{"start":0,"end":1,"text":"Edited"}])");
    // One refusal is queued for the first switch. The second finds the queue used up, goes
    // through, and replaces the edited captions with an empty list.
    m_fixture->ui.answers = {false};
    awaitTask(state().changeEpisode(2));
    QCOMPARE(m_fixture->ui.questions, QStringList{u"Switch episode"_s});
    QCOMPARE(state().episodeNumber(), 1);
    QVERIFY(m_fixture->saves().isEmpty());
    awaitTask(state().changeEpisode(2));
    QCOMPARE(state().episodeNumber(), 2);
    QCOMPARE(text(state().media().captions), QByteArray("[]"));
}

void TestTavviWorkspaceEpisodes::failedSaveChangesNothing()
{
    m_fixture->started();
    // Routed after started(), so loading works and only the save made by the switch fails.
    m_fixture->tavvi.service.route(
        "PUT", TavviWorkspaceFixture::kProjectPath, FakeResponse::error(500, u"boom"_s, u"Boom"_s));
    state().navigation().stage = 2;
    // Taken after the stage edit, so the comparison below shows that a failed save neither reverts
    // nor adds to the local draft.
    const QByteArray draft = text(state().draft());
    const qint64 revision = state().navigation().revision;
    awaitTask(state().changeEpisode(2));
    QCOMPARE(m_fixture->ui.errors.size(), 1);
    QCOMPARE(state().episodeNumber(), 1);
    QCOMPARE(text(state().draft()), draft);
    QCOMPARE(state().navigation().revision, revision);
    QCOMPARE(state().navigation().stage, 2);
    // The busy flag has to be released on the failure path too, or the workspace would stay locked
    // after one bad save.
    QVERIFY(!state().busy());
}

void TestTavviWorkspaceEpisodes::failedJobReloadKeepsTheSwitchedEpisode()
{
    m_fixture->answerJobs({job("succeeded")});
    m_fixture->started();
    // Replaces the jobs route once the first load has delivered its job; only the reload that
    // follows the switch gets the error.
    m_fixture->tavvi.service.route(
        "GET", TavviWorkspaceFixture::kJobsPath, FakeResponse::error(500, u"boom"_s, u"Boom"_s));
    // Asks for stage 0 and the editor section, both of which must hold even though the reload
    // fails afterwards.
    awaitTask(state().changeEpisode(2, {.desktopStage = 0, .openDesktopEditor = true}));
    QCOMPARE(m_fixture->ui.errors.size(), 1);
    QCOMPARE(state().episodeNumber(), 2);
    QCOMPARE(state().navigation().stage, 0);
    QCOMPARE(state().navigation().desktopSection, TavviDesktopSection::editor);
    // The job from the first load is kept instead of being cleared by the error.
    QCOMPARE(state().jobs().size(), 1);
    QCOMPARE(state().project().version, 4);
}

void TestTavviWorkspaceEpisodes::newVersionOpensStage_data()
{
    QTest::addColumn<bool>("addEpisode");
    QTest::addColumn<int>("stage");
    QTest::addColumn<QByteArray>("label");
    // Episode 1 already has two versions, so the next label is V3, and it opens at stage 1. The
    // label is written with its JSON quotes because text() returns serialized JSON.
    QTest::newRow("with shots") << false << 1 << QByteArray(R"("V3")");
    // A newly added episode counts as having V1, so its next version is V2, and without shots it
    // opens at stage 0.
    QTest::newRow("without shots") << true << 0 << QByteArray(R"("V2")");
}

void TestTavviWorkspaceEpisodes::newVersionOpensStage()
{
    QFETCH(bool, addEpisode);
    QFETCH(int, stage);
    QFETCH(QByteArray, label);
    m_fixture->started();
    if (addEpisode)
        awaitTask(state().changeEpisode(std::nullopt, {.add = true}));
    state().navigation().stage = 3;
    // Adding the episode may already have saved, so the count is taken here and compared as a
    // difference.
    const qint64 saves = m_fixture->saves().size();
    awaitTask(state().changeVersion(std::nullopt));
    QCOMPARE(m_fixture->ui.questions.constLast(), u"New production version"_s);
    QVERIFY(m_fixture->ui.bodies.constLast().contains(u"subtitle edits are discarded"_s));
    QCOMPARE(m_fixture->saves().size(), saves + 1);
    QCOMPARE(state().navigation().stage, stage);
    const Json versions = tavviVersions(state().draft());
    QCOMPARE(text(versions.back()["label"]), label);
    // The new version is last in the list and must also be the current one.
    QCOMPARE(tavviVersionId(state().draft()),
             QString::fromStdString(versions.back()["id"].get<std::string>()));
}

void TestTavviWorkspaceEpisodes::episodeWithoutRecordShowsV1()
{
    m_fixture->started();
    awaitTask(state().changeEpisode(2));
    // Built after the switch so that it reads episode 2, which yields a single V1 option with the
    // value "original".
    TavviVersionPicker picker(state());
    QCOMPARE(picker.select()->options().size(), 1);
    QCOMPARE(picker.select()->options().constFirst().label, u"V1"_s);
    QCOMPARE(picker.select()->value().toString(), u"original"_s);
    QVERIFY(picker.select()->isEnabled());
    QVERIFY(picker.newVersion()->isEnabled());
}

void TestTavviWorkspaceEpisodes::currentVersionDoesNothing()
{
    m_fixture->started();
    TavviVersionPicker picker(state());
    QCOMPARE(picker.select()->options().size(), 2);
    // Passing the id that is already current must return before the question and before the save.
    awaitTask(state().changeVersion(tavviVersionId(state().draft())));
    QVERIFY(m_fixture->ui.questions.isEmpty());
    QVERIFY(m_fixture->saves().isEmpty());
}

void TestTavviWorkspaceEpisodes::cancelledQuestionChangesNothing()
{
    m_fixture->started();
    // Refuses the question about moving to "original", which is not the current version here;
    // otherwise currentVersionDoesNothing would apply and nothing would be asked.
    m_fixture->ui.answers = {false};
    const QByteArray draft = text(state().draft());
    awaitTask(state().changeVersion(u"original"_s));
    QCOMPARE(m_fixture->ui.questions, QStringList{u"Switch production version"_s});
    QVERIFY(m_fixture->saves().isEmpty());
    QCOMPARE(text(state().draft()), draft);
}

// Supplies main(). The moc output is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(TestTavviWorkspaceEpisodes)
#include "tst_tavvi_workspace_episodes.moc"
