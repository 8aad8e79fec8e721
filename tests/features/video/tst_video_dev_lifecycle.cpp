/*
 * Runs the video page state against a local service loaded with the development fixtures, with no
 * widgets. The init slot builds the session, signs in and creates the video service and a manual
 * clock; makeState wires these into a page state, and preparedState also fills in what a
 * generation needs. Time moves only when the tests advance the clock, so drive alternates between
 * waiting for real network work and firing the poll timers. A draft store is passed in by
 * reference and has to outlive the state that uses it.
 */
#include "in_memory_video_draft_store.h"

#include "features/video/page/video_creation_page_state.h"
#include "features/video/page/video_text_model.h"
#include "features/video/shared_preferences_video_draft_store.h"
#include "features/video/video_service.h"

#include "core/preferences.h"

#include "dev_service/auth.h"
#include "support/await_task.h"
#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

// The generation lifecycle against the development service, headless: an uploaded image, its
// brief and a line give keyframes, a job, the gate and the merge; a run stopped by closing the
// page resumes from the draft in a new state.
class TestVideoDevLifecycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void imageToMergedVideo();
    void closedRunResumesFromTheDraft();

private:
    // Builds a state that has loaded nothing yet. The caller still has to await loadWorkspace,
    // which is also the step that restores a draft.
    std::unique_ptr<VideoCreationPageState> makeState(VideoDraftStore &store);
    // A loaded state with the uploaded lamp, its brief and one subtitle line.
    std::unique_ptr<VideoCreationPageState> preparedState(VideoDraftStore &store);
    // Returns whether done became true before the rounds ran out, so callers wrap it in QVERIFY.
    bool drive(const std::function<bool()> &done);

    // Declared first and so destroyed last: the video service below is built on this session's
    // client.
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<VideoService> m_videos;
    std::unique_ptr<ManualClock> m_clock;
};

void TestVideoDevLifecycle::init()
{
    m_session = std::make_unique<SessionFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_session->service);
    m_session->auth.addAccount(
        DevServiceDemo::kEmail, DevServiceDemo::kPassword, DevServiceDemo::kUserId);
    // The account has to exist and the session be initialised before signing in. The profile is
    // loaded last, since it needs the signed-in user.
    m_session->initialize();
    awaitTask(m_session->controller->signInWithPassword(
        DevServiceDemo::kEmail, DevServiceDemo::kPassword, std::nullopt));
    awaitTask(m_session->controller->loadProfile());
    m_videos = std::make_unique<VideoService>(*m_session->client);
    m_clock = std::make_unique<ManualClock>();
}

std::unique_ptr<VideoCreationPageState> TestVideoDevLifecycle::makeState(VideoDraftStore &store)
{
    return std::make_unique<VideoCreationPageState>(
        VideoCreationPageState::Inputs{.session = *m_session->controller,
                                       .videos = *m_videos,
                                       .onLoginRequested = {},
                                       .pickProductImage = {},
                                       .pollInterval = std::chrono::milliseconds(3000),
                                       .draftStore = store,
                                       .clock = m_clock.get()});
}

std::unique_ptr<VideoCreationPageState> TestVideoDevLifecycle::preparedState(VideoDraftStore &store)
{
    std::unique_ptr<VideoCreationPageState> state = makeState(store);
    awaitTask(state->loadWorkspace());
    const QByteArray bytes("png bytes");
    const QString type = u"image/png"_s;
    const QString name = u"lamp.png"_s;
    const UploadedProductImage image = awaitTask(m_videos->uploadProductImage(bytes, type, name));
    const QString locale = u"en"_s;
    const ProductVideoBriefResult brief = awaitTask(m_videos->analyzeProduct(image, locale));
    state->setProductImage(image, brief);
    state->productName().setText(brief.brief.productName);
    state->addSubtitleLine();
    state->subtitleLine(0).setText(u"Light the late hours"_s);
    // Moves past the 450 ms draft debounce, so a save caused by the edits above is due before the
    // caller starts generating.
    m_clock->advance(std::chrono::milliseconds(450));
    return state;
}

bool TestVideoDevLifecycle::drive(const std::function<bool()> &done)
{
    for (int i = 0; i < 60; ++i) {
        // Waits up to 5 s of real time for one of two things: the goal is reached, or the state
        // has set a timer. Advancing earlier would move the clock while a request is still under
        // way and no timer is there to fire.
        QTest::qWaitFor([&] { return done() || m_clock->pendingTimers() > 0; }, 5000);
        if (done())
            return true;
        // Equals the 3000 ms poll interval given in makeState, so one step makes one poll due.
        // Sixty rounds cover at most 180 s of manual time.
        m_clock->advance(std::chrono::seconds(3));
    }
    // The last advance may have finished the work, so the goal is tested once more.
    return done();
}

void TestVideoDevLifecycle::imageToMergedVideo()
{
    // Declared before the state, so it is destroyed after it.
    InMemoryVideoDraftStore drafts;
    const std::unique_ptr<VideoCreationPageState> state = preparedState(drafts);
    QCOMPARE(state->selectedModel()->id, u"kestrin-motion"_s);
    QVERIFY(state->frameModel());
    // Awaiting generate only starts the run: generating is still true afterwards, and the polling
    // that completes it needs drive.
    awaitTask(state->generate());
    QVERIFY(state->generating());
    QVERIFY(drive([&state] { return !state->generating(); }));
    QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
    QVERIFY(state->firstKeyframe());
    QVERIFY(state->endKeyframe());
    QCOMPARE(state->keyframeStatus(), u"ready"_s);
    QVERIFY(state->selectedResult()->url.endsWith(u"/files/video/merged.mp4"));
    QVERIFY(state->audioReport());
    // A finished run forgets its remembered job, so nothing is left to resume.
    QVERIFY(!state->activeGeneration());
    // The finished job is first in the refreshed history.
    QTRY_COMPARE(state->historyJobs().first().status, u"succeeded"_s);
}

void TestVideoDevLifecycle::closedRunResumesFromTheDraft()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"prefs.json"_s);
    QString jobId;
    {
        // Everything in this block ends with it. Only the preferences file and the job id reach
        // the second half, as when the application is closed and started again.
        const std::unique_ptr<Preferences> preferences = Preferences::open(path);
        SharedPreferencesVideoDraftStore store(*preferences, *m_clock);
        std::unique_ptr<VideoCreationPageState> state = preparedState(store);
        awaitTask(state->generate());
        // Stops as soon as the video job has an id, while the run is still unfinished.
        QVERIFY(drive([&state] { return state->currentJobId().has_value(); }));
        jobId = *state->currentJobId();
        // Closes the page in mid-run, while its store and preferences still exist.
        state.reset();
    }
    const std::unique_ptr<Preferences> preferences = Preferences::open(path);
    SharedPreferencesVideoDraftStore store(*preferences, *m_clock);
    const std::unique_ptr<VideoCreationPageState> state = makeState(store);
    // Loading alone picks the job up again; generate is not called a second time.
    awaitTask(state->loadWorkspace());
    QCOMPARE(state->activeGeneration()->jobId, jobId);
    QVERIFY(state->generating());
    QVERIFY(drive([&state] { return !state->generating(); }));
    QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
    QVERIFY(state->selectedResult()->url.endsWith(u"/files/video/merged.mp4"));
    const QString scope = state->draftScopeId();
    // The draft itself stays after success and only the remembered job is taken out. Otherwise the
    // next start would resume a finished job.
    QVERIFY(!awaitTask(store.load(scope))->payload.contains("activeGeneration"));
}

QTEST_MAIN(TestVideoDevLifecycle)
#include "tst_video_dev_lifecycle.moc"
