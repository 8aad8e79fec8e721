/*
 * Drives the reporting of a whole shot through the workspace state and checks what it leaves
 * behind. A report opens the dialog, hides the shot's and its media's visibility keys, clears the
 * shot's text in the draft, moves to stage 2 and saves unless the session is read-only. A shot
 * that is already hidden is cleared by a request queued for the event loop. The fixture takes its
 * job replies and report support before it starts, and the tests then read the draft, navigation,
 * saves and hidden keys from it.
 */
#include "tavvi_workspace_fixture.h"

#include "features/studio/tavvi/tavvi_content_reporting.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kDescription =
    u"After a successful report, this shot’s text, reference image and video are cleared. "
    u"Other shots are kept. Rewrite this shot, then generate a new reference image and video."_s;
// A job's visibility key is this prefix, made of the owner and project ids, followed by the job
// id.
const QString kJobKey = u"tavvi-job:personal-1:dev-tavvi-lantern:"_s;

} // namespace

class TestTavviShotReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shotTargetNamesTheShotAndItsMedia();
    void reportedShotIsClearedAndSaved();
    void cancelledDialogChangesNothing();
    void readOnlySessionClearsWithoutSaving();
    void automaticClearingRunsOnce();

private:
    // Starts with an image and a video of shot 1 and a running job, so the poll is armed.
    void startWithMedia();
    // Reads the draft at each call and returns a copy, so a value taken before a report keeps the
    // old text.
    Json shotOne() const { return m_f->state->shots().at(0); }
    // Relies on the order in startWithMedia(): the first two jobs belong to shot 1, and the
    // running one is left out.
    QList<TavviJob> media() const { return m_f->state->jobs().mid(0, 2); }

    std::unique_ptr<TavviWorkspaceFixture> m_f;
};

void TestTavviShotReport::init()
{
    m_f = std::make_unique<TavviWorkspaceFixture>();
}

void TestTavviShotReport::cleanup()
{
    m_f.reset();
}

void TestTavviShotReport::startWithMedia()
{
    // Replies are set before started(), which loads them.
    m_f->answerJobs({m_f->job("img-1", "image", "succeeded", {{"shotId", 1}}),
                     m_f->job("vid-1", "video", "succeeded", {{"shotId", 1}}),
                     m_f->job("run-2", "video", "running", {{"episodeNumber", 2}})});
    m_f->withReports();
    m_f->started();
}

void TestTavviShotReport::shotTargetNamesTheShotAndItsMedia()
{
    // The keys come in another order than in the expected content, which lists id, name and
    // prompt.
    const Json shot = j(R"({"prompt":"Lanterns","id":2,"name":"River"})");
    TavviJob image;
    image.id = u"a"_s;
    image.kind = u"image"_s;
    TavviJob video;
    video.id = u"b"_s;
    video.kind = u"video"_s;
    const ContentReportTarget target =
        tavviShotReportTarget(u"org"_s, u"p"_s, shot, {image, video}, 1, u"v1"_s, 3);
    // Episode 1, version v1, shot 2 and a digest of the shot, so the key belongs to this wording
    // of the shot and not to its id alone.
    const QString shotId = u"1:v1:2:"_s + tavviReportDigest(shot);
    QCOMPARE(target.surface, u"studio_storyboard"_s);
    QCOMPARE(target.reference, u"tavvi:p:shot:"_s + shotId);
    QCOMPARE(target.extraVisibilityKeys,
             (QStringList{
                 u"tavvi-shot:org:p:"_s + shotId, u"tavvi-job:org:p:a"_s, u"tavvi-job:org:p:b"_s}));
    // The shot's content embeds the content each job would have in a report of its own, joined by
    // commas.
    const QString media = tavviReportTarget(u"org"_s, u"p"_s, image).contentText() + u',' +
                          tavviReportTarget(u"org"_s, u"p"_s, video).contentText();
    QCOMPARE(target.contentText(),
             uR"({"source":"tavvi","projectId":"p","projectVersion":3,"episodeNumber":1,)"
             uR"("episodeVersionId":"v1","kind":"shot",)"
             uR"("shot":{"id":2,"name":"River","prompt":"Lanterns"},"media":[)"_s +
                 media + u"]}"_s);
}

void TestTavviShotReport::reportedShotIsClearedAndSaved()
{
    startWithMedia();
    // Taken before the report, so the checks below compare with the state as it stood.
    const qint64 revision = m_f->state->navigation().revision;
    const QList<TavviJob> jobs = media();
    awaitTask(m_f->state->reportShot(shotOne(), jobs));
    QCOMPARE(m_f->ui.reportDescriptions, QStringList{kDescription});
    QCOMPARE(m_f->ui.reports.size(), 1);
    // The comparison is on JSON bytes: two quote marks mean an empty string, not a null or missing
    // name.
    QCOMPARE(text(shotOne()["name"]), QByteArray(R"("")"));
    QCOMPARE(text(shotOne()["prompt"]), QByteArray(R"("")"));
    QCOMPARE(text(m_f->state->shots().at(1)["name"]), QByteArray(R"("The captain")"));
    QCOMPARE(m_f->state->navigation().stage, 2);
    QCOMPARE(m_f->state->navigation().revision, revision + 1);
    QCOMPARE(m_f->saves().size(), 1);
    QVERIFY(!m_f->state->documentDirty());
    // Hidden by their own keys, wherever they show.
    for (const TavviJob &job : jobs)
        QVERIFY(m_f->reports->isHidden({kJobKey + job.id}));
    QVERIFY(!m_f->state->reporting());
    QVERIFY(m_f->state->pollPending());
    QVERIFY(m_f->ui.errors.isEmpty());
}

void TestTavviShotReport::cancelledDialogChangesNothing()
{
    startWithMedia();
    m_f->ui.reportAnswers = {false};
    // Both start at the opposite of the expected value, so the checks fail if the dialog hook does
    // not run.
    bool reportingDuringDialog = false;
    bool pollDuringDialog = true;
    // Runs while the dialog is open. That is the moment to see the reporting flag set and the poll
    // paused, since both are back to normal once the task ends.
    m_f->ui.duringReport = [this, &reportingDuringDialog, &pollDuringDialog] {
        reportingDuringDialog = m_f->state->reporting();
        pollDuringDialog = m_f->state->pollPending();
    };
    const QByteArray before = text(m_f->state->draft());
    const int stage = m_f->state->navigation().stage;
    awaitTask(m_f->state->reportShot(shotOne(), media()));
    QVERIFY(reportingDuringDialog);
    QVERIFY(!pollDuringDialog);
    QCOMPARE(text(m_f->state->draft()), before);
    QCOMPARE(m_f->state->navigation().stage, stage);
    QCOMPARE(m_f->saves().size(), 0);
    QVERIFY(!m_f->reports->isHidden({kJobKey + u"img-1"_s}));
    QVERIFY(!m_f->state->reporting());
    QVERIFY(m_f->state->pollPending());
}

void TestTavviShotReport::readOnlySessionClearsWithoutSaving()
{
    m_f->readOnly = true;
    startWithMedia();
    awaitTask(m_f->state->reportShot(shotOne(), media()));
    QCOMPARE(text(shotOne()["name"]), QByteArray(R"("")"));
    QCOMPARE(m_f->state->navigation().stage, 2);
    QCOMPARE(m_f->saves().size(), 0);
    // The cleared text exists in the draft alone, so the document stays dirty.
    QVERIFY(m_f->state->documentDirty());
}

void TestTavviShotReport::automaticClearingRunsOnce()
{
    // Without saving, the first clearing is over before the second request runs.
    m_f->readOnly = true;
    startWithMedia();
    const Json shot = shotOne();
    // Hides the shot without the dialog, so the clearing below can come from nothing but the
    // queued requests.
    awaitTask(m_f->reports->hide(m_f->state->shotTarget(shot).visibilityKeys()));
    QVERIFY(m_f->state->shotReported(shot));
    const quint64 generation = m_f->state->draftGeneration();
    // Two builds of the card before the event loop runs.
    m_f->state->clearReportedShotLater(shot);
    m_f->state->clearReportedShotLater(shot);
    // The calls just queue their work. The draft changes when QTRY_COMPARE runs the event loop.
    QCOMPARE(m_f->state->draftGeneration(), generation);
    QTRY_COMPARE(m_f->state->draftGeneration(), generation + 1);
    QCOMPARE(text(shotOne()["name"]), QByteArray(R"("")"));
    // Clearing moves to stage 2, so a second clearing would overwrite this 0 and be noticed.
    m_f->state->navigation().stage = 0;
    QTest::qWait(50);
    // The second found the shot cleared and did nothing.
    QCOMPARE(m_f->state->draftGeneration(), generation + 1);
    QCOMPARE(m_f->state->navigation().stage, 0);
    QVERIFY(m_f->ui.errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestTavviShotReport)

#include "tst_tavvi_shot_report.moc"
