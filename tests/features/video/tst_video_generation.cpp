/*
 * Runs VideoCreationPageState through generation runs and checks what it sends, shows and keeps in
 * the draft. A typical test swaps routes on the fake service, takes a state from the fixture,
 * starts generate(), lets drive() push the run on until a condition holds, and then compares
 * requests, labels and draft. On the main road the task of generate() finishes while the run still
 * goes on, so generating() tells the end; on the template road the task lasts as long as the run.
 * Routes that a state needs while loading must be replaced before the state is made. The tests
 * share m_fixture, which init() replaces each time.
 */
#include "video_generation_fixture.h"

#include "features/video/video_advertising_layer.h"

#include "core/api/api_request_exception.h"

#include "support/json_compare.h"

#include <QTest>

// QTest carries data columns as QVariant, so the type needs a metatype for the columns `answers`
// (a list of responses) and `answer` (a single one).
Q_DECLARE_METATYPE(FakeResponse)

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// The request of a run with this method and path, the nth of them.
RecordedRequest
nthRequest(const FakeService &service, const char *method, const QString &path, int n = 0)
{
    const QList<RecordedRequest> found = service.requests(method, path);
    // n counts from zero. A request that was not made gives a default record instead of an index
    // past the end, which QList::at() asserts against.
    return n < found.size() ? found.at(n) : RecordedRequest();
}

QString microsecondsNow(const ManualClock &clock)
{
    // The clock is read in milliseconds and scaled, so the last three digits are zero and a 3 s
    // step shows as a difference of 3000000.
    return QString::number(clock.wallTime().toMSecsSinceEpoch() * 1000);
}

} // namespace

// The generation lifecycle of the video page on the fake service and a manual clock: the main
// road with its keyframes, job, gate and merge; polls; the checks; the template road; closing
// mid-run; remembered jobs and their resume.
class TestVideoGeneration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void mainRoadInOrder();
    void firstPollWaitsAnInterval();
    void videoPolls_data();
    void videoPolls();
    void keyframePolls_data();
    void keyframePolls();
    void unchangedInputsReuseKeyframes();
    void changedInputMakesNewKeyframes_data();
    void changedInputMakesNewKeyframes();
    void modelWithoutEndFrame();
    void withoutKeyframeModel();
    void checks_data();
    void checks();
    void durationRaisedToTheNarration_data();
    void durationRaisedToTheNarration();
    void templateRoad_data();
    void templateRoad();
    void closingMidRun();
    void failureAfterTheJob_data();
    void failureAfterTheJob();
    void creditsRefusedBeforeTheJob();
    void manualKeyframes();
    void manualKeyframesWithoutModel();
    void historyFollow();
    void controlLabels();
    void stalenessFollowsTheInputs();

private:
    // Owns the service, clock and drafts that the states work on. Each test holds its state in a
    // local, so the state is gone before the next init() replaces the fixture.
    std::unique_ptr<VideoGenerationFixture> m_fixture;
};

// QTest calls this before each test function and again before each data row, so routes, recorded
// requests and drafts changed by one row do not reach the next.
void TestVideoGeneration::init()
{
    m_fixture = std::make_unique<VideoGenerationFixture>();
}

// Follows one successful run from the press to the merged result, checking the state at each stage
// and then the body of each POST. The differences between request ids also pin how much clock time
// passes between the steps.
void TestVideoGeneration::mainRoadInOrder()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    // Drops what loading the page sent, so that index 0 in nthRequest() is the first request of
    // the run itself.
    f.session.service.clearRequests();
    // Read before generate(), because the opening frame's request id is compared with this exact
    // value; the clock must not move in between.
    const QString micros = microsecondsNow(f.clock);
    // The task is done once the run is under way, not when it is over: the next line still finds
    // it generating, and drive() has to carry the rest.
    awaitTask(state->generate());
    QVERIFY(state->generating());
    QCOMPARE(state->keyframeStatus(), u"generating"_s);
    QCOMPARE(state->generateControlLabel(), u"Creating and validating keyframes..."_s);

    // The draft holds the job as soon as it exists, before the first poll of it.
    QVERIFY(f.drive([&state] { return state->currentJobId().has_value(); }));
    // The label follows the stage: it speaks of keyframes until a job id exists, and of the video
    // from then on.
    QCOMPARE(state->generateControlLabel(), u"Generating video..."_s);
    // Read while the run is still going. This is what a later session would have to resume from,
    // so the job id alone is not enough: model and locale are kept with it.
    const Json remembered = f.drafts.drafts.value(f.scope());
    QCOMPARE_JSON(remembered["activeGeneration"]["jobId"], Json("vj-1"));
    QCOMPARE_JSON(remembered["activeGeneration"]["modelId"], Json("motion"));
    QCOMPARE_JSON(remembered["activeGeneration"]["locale"], Json("en"));

    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QVERIFY(!state->error());
    // The order is part of the contract: the end frame is requested only after the opening frame
    // is done, the comparison comes before the video job, and the quality gate before the merge.
    QCOMPARE(f.runRequests(),
             (QStringList{u"POST /api/media/generations"_s,
                          u"GET /api/media/generations/kf-1"_s,
                          u"POST /api/media/generations"_s,
                          u"GET /api/media/generations/kf-2"_s,
                          u"POST /api/media/keyframes/compare"_s,
                          u"POST /api/media/video-generations"_s,
                          u"GET /api/media/video-generations/vj-1"_s,
                          u"GET /api/media/video-generations/vj-1"_s,
                          u"POST /api/media/product-video-quality"_s,
                          u"POST /api/media/video-merge"_s}));
    const FakeService &service = f.session.service;
    const Json first = nthRequest(service, "POST", u"/api/media/generations"_s, 0).json();
    // The first id carries the clock value of the press itself, as nothing has waited yet.
    QCOMPARE_JSON(first["requestId"], Json(u"mobile-frame-first-"_s + micros));
    QCOMPARE_JSON(first["params"]["output_size"], Json("vertical"));
    QCOMPARE_JSON(first["references"][0]["storageKey"], Json("u/lamp.png"));
    const Json last = nthRequest(service, "POST", u"/api/media/generations"_s, 1).json();
    // Taken when the request is built, after the opening frame's poll.
    const QString lastId = QString::fromStdString(last["requestId"].get<std::string>());
    QVERIFY(lastId.startsWith(u"mobile-frame-last-0-"_s));
    // The prefix "mobile-frame-last-0-" is 20 characters long, so mid(20) is the bare number. The
    // gap of 3000000 microseconds is the single 3 s wait before the opening frame's poll.
    QCOMPARE(lastId.mid(20).toLongLong() - micros.toLongLong(), 3000000);
    const Json compare = nthRequest(service, "POST", u"/api/media/keyframes/compare"_s).json();
    QCOMPARE_JSON(compare, Json::parse(R"({"firstFrameStorageKey": "frames/kf-1.png",
                                  "endFrameStorageKey": "frames/kf-2.png"})"));
    const Json video = nthRequest(service, "POST", u"/api/media/video-generations"_s).json();
    const QString videoId = QString::fromStdString(video["requestId"].get<std::string>());
    QVERIFY(videoId.startsWith(u"mobile-video-"_s));
    // "mobile-video-" has 13 characters. Two keyframes with one 3 s wait each give 6000000
    // microseconds; the comparison adds no clock time.
    QCOMPARE(videoId.mid(13).toLongLong() - micros.toLongLong(), 6000000);
    QCOMPARE_JSON(
        video["image_slots"],
        Json::parse(R"({"first_frame": "frames/kf-1.png", "last_frame": "frames/kf-2.png"})"));
    // The main road turns native audio off in its request; templateRoad() checks that the template
    // road leaves this flag out.
    QCOMPARE_JSON(video["params"]["__studio_disable_native_audio"], Json(true));
    QCOMPARE_JSON(video["prompt"], Json(*state->generationPrompt()));
    const Json gate = nthRequest(service, "POST", u"/api/media/product-video-quality"_s).json();
    QCOMPARE_JSON(gate["storageKey"], Json("video/vj-1.mp4"));
    QCOMPARE_JSON(gate["sourceJobId"], Json("vj-1"));
    QCOMPARE_JSON(gate["expectedDurationSeconds"], Json(5));
    const Json merge = nthRequest(service, "POST", u"/api/media/video-merge"_s).json();
    // The merge gets the source job, its url and the gate's report together, so it cannot be built
    // before the gate has answered.
    QCOMPARE_JSON(merge["sourceJobIds"], Json::array({"vj-1"}));
    QCOMPARE_JSON(merge["videoUrls"], Json::array({"https://cdn.test/vj-1.mp4"}));
    QCOMPARE_JSON(merge["qualityReport"]["status"], Json("passed"));
    QCOMPARE_JSON(merge["subtitles"][0]["text"], Json("Light the late hours"));

    QCOMPARE(state->results().size(), 1);
    QCOMPARE(state->selectedResult()->url, u"https://cdn.test/merged.mp4"_s);
    QCOMPARE(state->audioReport()->value("status", ""), std::string("mixed"));
    QCOMPARE(state->keyframeStatus(), u"ready"_s);
    QCOMPARE(state->firstKeyframe()->storageKey, u"frames/kf-1.png"_s);
    QCOMPARE(state->endKeyframe()->storageKey, u"frames/kf-2.png"_s);
    // Success must forget the job both in the state and in the draft. If either kept it, the page
    // would offer to resume a video that is already finished.
    QVERIFY(!state->activeGeneration());
    QVERIFY(!state->currentJobId());
    QVERIFY(!f.drafts.drafts.value(f.scope()).contains("activeGeneration"));
    QCOMPARE(state->generateControlLabel(), u"Generate video"_s);
}

// Pins the wait before the very first poll by stopping the clock one millisecond short of it.
void TestVideoGeneration::firstPollWaitsAnInterval()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    QList<std::chrono::milliseconds> delays;
    // Set after the state is ready, so timers started while loading are not recorded. Other timers
    // may still land in the list, which is why the end of the test asks for contains() and not for
    // equality.
    f.clock.setTimerStartedHook(
        [&delays](std::chrono::milliseconds delay) { delays.append(delay); });
    awaitTask(state->generate());
    // The clock may move only once the poll's timer exists; a timer started after the advance
    // would count from the later time and the 2999 ms would prove nothing.
    QVERIFY(QTest::qWaitFor([&f] { return f.clock.pendingTimers() > 0; }, 5000));
    QCOMPARE(f.session.service.requests("GET", "/api/media/generations/kf-1").size(), 0);
    // One millisecond short of the 3000 ms interval. The real wait after it gives a poll sent too
    // early time to reach the service before the count is taken.
    f.clock.advance(std::chrono::milliseconds(2999));
    QTest::qWait(50);
    QCOMPARE(f.session.service.requests("GET", "/api/media/generations/kf-1").size(), 0);
    QVERIFY(f.drive([&f] {
        return !f.session.service.requests("GET", "/api/media/generations/kf-1").isEmpty();
    }));
    QVERIFY(delays.contains(std::chrono::milliseconds(3000)));
}

// Each row gives the answers to successive polls, the clock step in seconds, the expected error
// (empty for success), whether the job stays remembered, and the number of polls.
void TestVideoGeneration::videoPolls_data()
{
    QTest::addColumn<QList<FakeResponse>>("answers");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("polls");
    const FakeResponse done =
        VideoGenerationFixture::job("succeeded", VideoGenerationFixture::videoResult());
    QTest::newRow("success") << QList<FakeResponse>{done} << 3 << QString() << false << 1;
    // A succeeded status alone does not end the run: without results the job is polled again, so
    // the second answer brings the count to 2.
    QTest::newRow("success without results keeps polling")
        << QList<FakeResponse>{VideoGenerationFixture::job("succeeded"), done} << 3 << QString()
        << false << 2;
    // The server's text is recognised and extended with advice on what to choose, whereas the next
    // row's text is shown as it came.
    QTest::newRow("copyright")
        << QList<FakeResponse>{FakeResponse::json(
               {{"status", "failed"},
                {"error",
                 "The video provider rejected the generated audio for copyright reasons."}})}
        << 3
        << u"The video provider rejected the generated audio for copyright reasons. Select No "
           "audio and generate again."_s
        << false << 1;
    QTest::newRow("failed with its text")
        << QList<FakeResponse>{FakeResponse::json({{"status", "failed"}, {"error", "Too dark"}})}
        << 3 << u"Too dark"_s << false << 1;
    QTest::newRow("failed without text")
        << QList<FakeResponse>{VideoGenerationFixture::job("failed")} << 3
        << u"Video generation failed. Please try again."_s << false << 1;
    // A 503, a 429 and a dropped connection each cost one extra poll and leave no error, while the
    // 404 below ends the run at its first answer.
    QTest::newRow("503 is retried")
        << QList<FakeResponse>{FakeResponse::error(503, u"busy"_s, u"Busy"_s), done} << 3
        << QString() << false << 2;
    QTest::newRow("429 is retried")
        << QList<FakeResponse>{FakeResponse::error(429, u"slow"_s, u"Slow down"_s), done} << 3
        << QString() << false << 2;
    QTest::newRow("a dropped connection is retried")
        << QList<FakeResponse>{FakeResponse::dropped(), done} << 3 << QString() << false << 2;
    QTest::newRow("404 ends it with the server's message")
        << QList<FakeResponse>{FakeResponse::error(404, u"gone"_s, u"No such video job"_s)} << 3
        << u"No such video job"_s << false << 1;
    // Shares its message with a failure without text; what tells them apart is that the job is
    // kept, because a job still running may yet finish and can be resumed.
    QTest::newRow("after 1800 s the job is kept")
        << QList<FakeResponse>{VideoGenerationFixture::job("running")} << 120
        << u"Video generation failed. Please try again."_s << true << 16;
}

void TestVideoGeneration::videoPolls()
{
    QFETCH(QList<FakeResponse>, answers);
    QFETCH(int, step);
    QFETCH(QString, error);
    QFETCH(bool, kept);
    QFETCH(int, polls);
    VideoGenerationFixture &f = *m_fixture;
    // The fixture's own route for this job is taken out first, so that the polls get the answers
    // of the row.
    f.session.service.removeRoute("GET", "/api/media/video-generations/vj-1");
    f.session.service.routeSequence("GET", "/api/media/video-generations/vj-1", answers);
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    awaitTask(state->generate());
    // Short rows move 3 s at a time, one poll interval. The timeout row moves 120 s at a time, so
    // it reaches the 1800 s limit in 15 steps rather than 600.
    QVERIFY(f.drive(
        [&state] { return !state->generating(); }, 60, std::chrono::milliseconds(step * 1000)));
    QCOMPARE(state->error().value_or(QString()), error);
    QCOMPARE(state->activeGeneration().has_value(), kept);
    // The state and the draft must agree: a job dropped from one but left in the other would come
    // back, or be lost, when the page is opened again.
    QCOMPARE(f.drafts.drafts.value(f.scope()).contains("activeGeneration"), kept);
    const int made =
        int(f.session.service.requests("GET", "/api/media/video-generations/vj-1").size());
    // The bounds come from the window: 1800 / 120 = 15 steps plus one poll make 16, and 1800 / 3 =
    // 600 intervals plus one make 601. The exact count between them depends on how the steps fall,
    // so it is not fixed here.
    if (kept) {
        // At least a poll per step until past 1800 s, and never closer than 3 s.
        QVERIFY2(made >= polls && made <= 601, qPrintable(QString::number(made)));
    } else {
        QCOMPARE(made, polls);
    }
    // Results are empty exactly when an error is expected, which also covers the kept job: it has
    // no result yet.
    QCOMPARE(state->results().isEmpty(), !error.isEmpty());
    QCOMPARE(state->generateControlLabel(),
             kept ? u"Resume video production"_s : u"Generate video"_s);
    // Keyframes made before the failure stay.
    QCOMPARE(state->keyframeStatus(), u"ready"_s);
}

// Rows name a situation that keyframePolls() turns into routes, then give the expected error, the
// number of keyframe jobs and comparisons, and whether the run goes on to a video job.
void TestVideoGeneration::keyframePolls_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("frameJobs");
    QTest::addColumn<int>("comparisons");
    QTest::addColumn<bool>("videoJob");
    // Unlike a video poll, a 503 on a keyframe poll is not retried. It ends the run with the
    // server's text, and no end frame is requested.
    QTest::newRow("a failed poll") << u"poll fails"_s << u"Frame service down"_s << 1 << 0 << false;
    QTest::newRow("no storage key until 900 s")
        << u"no key"_s << u"Product keyframe generation failed. Please try again."_s << 1 << 0
        << false;
    QTest::newRow("failed with its text")
        << u"failed"_s << u"The frame was refused"_s << 1 << 0 << false;
    // Four jobs are one opening frame and three tries at the end frame; each try is compared once,
    // giving three comparisons before the run gives up.
    QTest::newRow("three too similar")
        << u"similar"_s
        << u"The opening and end frames remained too similar after automatic retries."_s << 4 << 3
        << false;
    // The comparison is only an aid: when it fails with a 500, the end frame is used as it is,
    // with no second try, and the video job is sent.
    QTest::newRow("a failed comparison accepts the frame")
        << u"comparison fails"_s << QString() << 2 << 1 << true;
}

void TestVideoGeneration::keyframePolls()
{
    QFETCH(QString, situation);
    QFETCH(QString, error);
    QFETCH(int, frameJobs);
    QFETCH(int, comparisons);
    QFETCH(bool, videoJob);
    VideoGenerationFixture &f = *m_fixture;
    FakeService &service = f.session.service;
    if (situation == u"poll fails" || situation == u"no key" || situation == u"failed") {
        // The wildcard covers every keyframe job id, so the row's answer holds for whichever frame
        // is polled.
        service.removeRoute("GET", "/api/media/generations/*");
        service.route(
            "GET",
            "/api/media/generations/*",
            situation == u"poll fails"
                ? FakeResponse::error(503, u"down"_s, u"Frame service down"_s)
            : situation == u"failed"
                ? FakeResponse::json({{"status", "failed"}, {"error", "The frame was refused"}})
                : VideoGenerationFixture::job(
                      "succeeded", Json::array({Json{{"url", "https://cdn.test/f.png"}}})));
    } else {
        service.removeRoute("POST", "/api/media/keyframes/compare");
        service.route("POST",
                      "/api/media/keyframes/compare",
                      situation == u"similar" ? FakeResponse::json({{"tooSimilar", true}})
                                              : FakeResponse::error(500, u"x"_s, u"Broken"_s));
    }
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    awaitTask(state->generate());
    // Steps of 60 s cross the 900 s keyframe window in 15 rounds.
    QVERIFY(f.drive([&state] { return !state->generating(); }, 60, std::chrono::seconds(60)));
    QCOMPARE(state->error().value_or(QString()), error);
    QCOMPARE(int(service.requests("POST", "/api/media/generations").size()), frameJobs);
    QCOMPARE(int(service.requests("POST", "/api/media/keyframes/compare").size()), comparisons);
    // A run that fails on its keyframes must not start, and so not leave behind, a video job.
    QCOMPARE(service.requests("POST", "/api/media/video-generations").isEmpty(), !videoJob);
    QCOMPARE(state->keyframeStatus(), videoJob ? u"ready"_s : u"failed"_s);
    QVERIFY(!state->activeGeneration());
    if (situation == u"no key") {
        // Polled for the whole window and no longer: at least once a minute until past 900 s.
        const int polls = int(service.requests("GET", "/api/media/generations/kf-1").size());
        // 900 / 60 = 15 steps plus one poll give the lower bound of 16; 900 / 3 = 300 intervals
        // plus one give 301.
        QVERIFY2(polls >= 16 && polls <= 301, qPrintable(QString::number(polls)));
    }
}

// Two runs in a row with nothing edited between them: the second must go straight to the video job
// with the frames of the first.
void TestVideoGeneration::unchangedInputsReuseKeyframes()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    awaitTask(state->generate());
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    FakeService &service = f.session.service;
    service.removeRoute("GET", "/api/media/video-generations/vj-1");
    // From here each poll of the job answers with a finished video, so the second run does not
    // depend on what the first one used up.
    service.route("GET",
                  "/api/media/video-generations/vj-1",
                  VideoGenerationFixture::job("succeeded", VideoGenerationFixture::videoResult()));
    service.clearRequests();
    awaitTask(state->generate());
    // Ready at once after the press, where a run that makes new frames shows "generating" at this
    // point.
    QCOMPARE(state->keyframeStatus(), u"ready"_s);
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QVERIFY(!state->error());
    QVERIFY(service.requests("POST", "/api/media/generations").isEmpty());
    QVERIFY(service.requests("POST", "/api/media/keyframes/compare").isEmpty());
    // The slots still name kf-1 and kf-2, the pair made by the first run.
    QCOMPARE_JSON(
        service.requests("POST", "/api/media/video-generations").first().json()["image_slots"],
        Json::parse(R"({"first_frame": "frames/kf-1.png", "last_frame": "frames/kf-2.png"})"));
}

// One row for each input that makes existing keyframes outdated. The row's name is also its value,
// so a new name here needs a branch in the test, or it falls into the last one, the creative text.
void TestVideoGeneration::changedInputMakesNewKeyframes_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change :
         {"aspect ratio", "duration", "video model", "keyframe model", "image", "creative text"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

// Makes keyframes, changes a single input, and expects them to be stale until the next run has
// replaced them.
void TestVideoGeneration::changedInputMakesNewKeyframes()
{
    QFETCH(QString, change);
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    awaitTask(state->generate());
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QVERIFY(!state->keyframesStale());
    FakeService &service = f.session.service;
    service.removeRoute("GET", "/api/media/video-generations/vj-1");
    service.route("GET",
                  "/api/media/video-generations/vj-1",
                  VideoGenerationFixture::job("succeeded", VideoGenerationFixture::videoResult()));
    if (change == u"aspect ratio") {
        // Only the ratio differs from the duration branch's 9:16; the wide output size checked at
        // the end follows from it.
        state->setParameters(Json{{"duration", 5}, {"aspect_ratio", "16:9"}});
    } else if (change == u"duration") {
        state->setParameters(Json{{"duration", 10}, {"aspect_ratio", "9:16"}});
    } else if (change == u"video model") {
        // The second model takes no end frame, so this row makes one new keyframe, not two. That
        // is why the check below asks only that some were requested.
        state->selectVideoModel(state->videoModels()[1]);
    } else if (change == u"keyframe model") {
        state->selectFrameModel(state->frameModels()[1]);
    } else if (change == u"image") {
        UploadedProductImage other = VideoGenerationFixture::lamp();
        // A copy of the same picture under another key is enough: the key alone has to make the
        // frames stale.
        other.key = u"u/mug.png"_s;
        state->setProductImage(other, ProductVideoBriefResult());
    } else {
        state->motion().setText(u"Slow orbit"_s);
    }
    // Staleness must show right after the edit, before any run, since it compares the current
    // inputs with those the frames were made from.
    QVERIFY(state->keyframesStale());
    service.clearRequests();
    awaitTask(state->generate());
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QVERIFY(!state->error());
    QVERIFY(!service.requests("POST", "/api/media/generations").isEmpty());
    QVERIFY(!state->keyframesStale());
    if (change == u"aspect ratio")
        QCOMPARE_JSON(service.requests("POST", "/api/media/generations")
                          .first()
                          .json()["params"]["output_size"],
                      Json("wide"));
}

// With a model that takes one picture, the run makes just the opening frame, skips the comparison,
// and sends the frame in a slot called "image" instead of "first_frame".
void TestVideoGeneration::modelWithoutEndFrame()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    state->selectVideoModel(state->videoModels()[1]);
    awaitTask(state->generate());
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    FakeService &service = f.session.service;
    QCOMPARE(service.requests("POST", "/api/media/generations").size(), 1);
    QVERIFY(service.requests("POST", "/api/media/keyframes/compare").isEmpty());
    QCOMPARE_JSON(
        service.requests("POST", "/api/media/video-generations").first().json()["image_slots"],
        Json::parse(R"({"image": "frames/kf-1.png"})"));
    QVERIFY(!state->endKeyframe());
    // The output size of a model without a ratio.
    QCOMPARE_JSON(
        service.requests("POST", "/api/media/generations").first().json()["params"]["output_size"],
        Json("auto"));
}

// A missing keyframe model does not stop the run: the uploaded product picture itself goes in as
// the first frame, and no last frame is sent.
void TestVideoGeneration::withoutKeyframeModel()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    state->selectFrameModel(std::nullopt);
    awaitTask(state->generate());
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QVERIFY(!state->error());
    FakeService &service = f.session.service;
    QVERIFY(service.requests("POST", "/api/media/generations").isEmpty());
    QCOMPARE_JSON(
        service.requests("POST", "/api/media/video-generations").first().json()["image_slots"],
        Json::parse(R"({"first_frame": "u/lamp.png"})"));
}

// Each row breaks one precondition of generate() and leaves the others met, so the message names
// the check that refused. The role is a column because it has to be known before the fixture is
// built.
void TestVideoGeneration::checks_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error");
    QTest::newRow("read-only")
        << u"readonly"_s << u"ready"_s
        << u"Read-only members can view videos but cannot start generation."_s;
    QTest::newRow("no model") << u"owner"_s << u"no model"_s
                              << u"No compatible product-video model is available right now. "
                                 "Please try again later."_s;
    QTest::newRow("no image") << u"owner"_s << u"no image"_s
                              << u"Choose and analyze a product image first."_s;
    QTest::newRow("no brief") << u"owner"_s << u"no brief"_s
                              << u"Choose and analyze a product image first."_s;
    // The template road needs no brief or subtitle, but it does need a picture, so it refuses with
    // the same message.
    QTest::newRow("template without image")
        << u"owner"_s << u"template no image"_s << u"Choose and analyze a product image first."_s;
    QTest::newRow("no subtitle") << u"owner"_s << u"no subtitle"_s
                                 << u"Add at least one subtitle line."_s;
    QTest::newRow("narration too long")
        << u"owner"_s << u"long narration"_s
        << u"The voiceover copy is too long for 15 seconds. Shorten it and try again."_s;
}

// A refused press must set its error at once, start no run and send nothing.
void TestVideoGeneration::checks()
{
    QFETCH(QString, role);
    QFETCH(QString, situation);
    QFETCH(QString, error);
    // Replaces the fixture from init(), as the role is passed to its constructor. This must come
    // before the state is made.
    m_fixture = std::make_unique<VideoGenerationFixture>(role);
    VideoGenerationFixture &f = *m_fixture;
    if (situation == u"no model") {
        // Done ahead of readyState(), because the models are fetched while the state loads.
        f.session.service.removeRoute("GET", "/api/media/models");
        f.session.service.route("GET",
                                "/api/media/models",
                                FakeResponse::json({{"models", {{"video", Json::array()}}}}));
    }
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    if (situation == u"no image" || situation == u"template no image")
        state->setProductImage(std::nullopt, ProductVideoBriefResult());
    if (situation == u"template no image")
        state->selectEffectTemplate(state->effectTemplates()[0]);
    if (situation == u"no brief")
        state->setProductImage(VideoGenerationFixture::lamp(), std::nullopt);
    // Blanks only: a line of spaces counts as no subtitle.
    if (situation == u"no subtitle")
        state->subtitleLine(0).setText(u"   "_s);
    // Four words repeated 20 times make 80 words, or 500 characters, too much to speak in 15
    // seconds, so raising the duration cannot help.
    if (situation == u"long narration")
        state->subtitleLine(0).setText(QString(u"Aurora lamp, warm light. "_s).repeated(20));
    f.session.service.clearRequests();
    awaitTask(state->generate());
    QCOMPARE(state->error(), error);
    QVERIFY(!state->generating());
    // The run id stays at zero, which shows that the checks come before a run is counted. The
    // short wait then lets a request sent by mistake reach the service.
    QCOMPARE(state->runId(), qint64(0));
    QTest::qWait(20);
    QVERIFY(f.runRequests().isEmpty());
}

// The first row's line does not fit the chosen 5 s, so 10 s is used. The second shows that a
// duration is raised but not lowered: a two-word line keeps its 15 s.
void TestVideoGeneration::durationRaisedToTheNarration_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("used");
    QTest::newRow("5 s raised to 10 s")
        << 5 << u"Aurora lamp lights the desk, the shelf and the whole late evening"_s << 10;
    QTest::newRow("15 s kept for a short line") << 15 << u"Aurora lamp"_s << 15;
}

void TestVideoGeneration::durationRaisedToTheNarration()
{
    QFETCH(int, chosen);
    QFETCH(QString, line);
    QFETCH(int, used);
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    state->setParameters(Json{{"duration", chosen}, {"aspect_ratio", "9:16"}});
    state->subtitleLine(0).setText(line);
    // Guards the rows themselves: the long line must need more than 5 s and the short one must
    // not. With no suggestion the value is 0, which counts as fitting.
    QCOMPARE(suggestedNarrationDurationSeconds(line, u"en"_s).value_or(0) > 5, used == 10);
    awaitTask(state->generate());
    QCOMPARE(state->durationSeconds(), used);
    // The plan is made for the raised duration, not the chosen one: 10 s gives 10000 ms.
    QCOMPARE(state->advertisingPlan()->targetDurationMs, qint64(used) * 1000);
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    const Json video =
        f.session.service.requests("POST", "/api/media/video-generations").first().json();
    QCOMPARE_JSON(video["params"]["duration"], Json(used));
    // Checked again after the run, as the raised value has to stay on the page and not only in the
    // request.
    QCOMPARE(state->durationSeconds(), used);
}

// Columns are the index of the video model, the user's own prompt, and the audio choice. Only the
// model at index 2 takes an audio choice.
void TestVideoGeneration::templateRoad_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<bool>("audio");
    QTest::newRow("empty prompt, no audio flag") << 0 << QString() << false;
    QTest::newRow("own prompt") << 0 << u"  Glow softly  "_s << false;
    QTest::newRow("native audio sends the choice") << 2 << QString() << true;
}

// A run with an effect template goes straight to the video job: no keyframes, gate or merge, and
// its result is the job's own video.
void TestVideoGeneration::templateRoad()
{
    QFETCH(int, model);
    QFETCH(QString, prompt);
    QFETCH(bool, audio);
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    // No brief and no subtitle: the template road comes first.
    state->setProductImage(VideoGenerationFixture::lamp(), std::nullopt);
    state->selectVideoModel(state->videoModels()[model]);
    state->selectEffectTemplate(state->effectTemplates()[1]);
    // Lines are trimmed and blank ones dropped, so these three arrive as "New" and "Glow".
    state->setEffectTextLines({u" New "_s, u"  "_s, u"Glow"_s});
    if (!prompt.isEmpty())
        state->setEffectPrompt(prompt);
    state->setEffectGenerateAudio(audio);
    // Lets the draft save caused by the edits above happen now. Clearing the calls afterwards
    // means that a save found at the end could only come from the run.
    f.clock.advance(std::chrono::milliseconds(450));
    f.drafts.calls.clear();
    f.session.service.clearRequests();
    // Held instead of awaited, because this task ends only with the run, and the run waits on a
    // clock that drive() has to move.
    QCoro::Task<> road = state->generate();
    QVERIFY(state->generating());
    QVERIFY(f.drive([&road] { return road.isReady(); }));
    awaitTask(std::move(road));
    QVERIFY(!state->error());
    QCOMPARE(state->selectedResult()->url, u"https://cdn.test/vj-1.mp4"_s);
    QCOMPARE(f.runRequests(),
             (QStringList{u"POST /api/media/video-generations"_s,
                          u"GET /api/media/video-generations/vj-1"_s,
                          u"GET /api/media/video-generations/vj-1"_s}));
    const Json body =
        f.session.service.requests("POST", "/api/media/video-generations").first().json();
    QCOMPARE_JSON(body["templateId"], Json("t2"));
    QCOMPARE_JSON(body["templateText"], Json::array({"New", "Glow"}));
    // An empty prompt is left out of the body altogether rather than sent as an empty string; a
    // given one is sent trimmed.
    QCOMPARE(body.contains("templatePrompt"), !prompt.isEmpty());
    if (!prompt.isEmpty())
        QCOMPARE_JSON(body["templatePrompt"], Json("Glow softly"));
    QVERIFY(!body["params"].contains("__studio_disable_native_audio"));
    QCOMPARE(body["params"].contains("generate_audio"), model == 2);
    if (model == 2)
        QCOMPARE_JSON(body["params"]["generate_audio"], Json(audio));
    // Never remembered, no draft written.
    QVERIFY(!state->activeGeneration());
    QVERIFY(f.drafts.calls.filter(u"save:"_s).isEmpty());
}

// Closes the page while it waits between two polls. The run must end silently, and the remembered
// job must outlive both dispose() and the destruction of the state, so that it can be resumed.
void TestVideoGeneration::closingMidRun()
{
    VideoGenerationFixture &f = *m_fixture;
    f.session.service.removeRoute("GET", "/api/media/video-generations/vj-1");
    f.session.service.route(
        "GET", "/api/media/video-generations/vj-1", VideoGenerationFixture::job("running"));
    std::unique_ptr<VideoCreationPageState> state = f.readyState();
    awaitTask(state->generate());
    QVERIFY(f.drive([&f] {
        return !f.session.service.requests("GET", "/api/media/video-generations/vj-1").isEmpty();
    }));
    // Makes sure the run is really inside its wait, as the pending timer is what dispose() has to
    // end.
    QVERIFY(QTest::qWaitFor([&f] { return f.clock.pendingTimers() > 0; }, 5000));
    // Connected just before dispose(), so a count of zero means that closing itself reports no
    // change either.
    QSignalSpy changes(state.get(), &VideoCreationPageState::changed);
    state->dispose();
    // The wait ends at once and nothing more is sent.
    QTest::qWait(50);
    QCOMPARE(f.clock.pendingTimers(), 0);
    const qsizetype sent = f.session.service.requestCount();
    // Thirty seconds are ten poll intervals, enough for a run that was still alive to send
    // something.
    f.clock.advance(std::chrono::seconds(30));
    QTest::qWait(100);
    QCOMPARE(f.session.service.requestCount(), sent);
    QVERIFY(!state->error());
    QCOMPARE(changes.count(), 0);
    QCOMPARE_JSON(f.drafts.drafts.value(f.scope())["activeGeneration"]["jobId"], Json("vj-1"));
    state.reset();
    QCOMPARE_JSON(f.drafts.drafts.value(f.scope())["activeGeneration"]["jobId"], Json("vj-1"));
}

// Failures of the gate or merge, when the video already exists. The 402, the 503 and the empty
// merge answer keep the job so that it can be resumed; a 400 drops it.
void TestVideoGeneration::failureAfterTheJob_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeResponse>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("kept");
    QTest::newRow("insufficient credits in the gate")
        << u"/api/media/product-video-quality"_s
        << FakeResponse::error(402, u"insufficient_credits"_s, u"Not enough credits"_s)
        << u"Insufficient credits to finish this video. The generated video is kept: add "
           "credits, then choose Resume video production."_s
        << true;
    QTest::newRow("gate 503 keeps the job")
        << u"/api/media/product-video-quality"_s << FakeResponse::error(503, u"busy"_s, u"Busy"_s)
        << u"Busy"_s << true;
    QTest::newRow("gate 400 drops it")
        << u"/api/media/product-video-quality"_s
        << FakeResponse::error(400, u"bad"_s, u"Bad report"_s) << u"Bad report"_s << false;
    QTest::newRow("merge without result keeps it")
        << u"/api/media/video-merge"_s << FakeResponse::json({{"data", Json::array()}})
        << u"Video post-production returned no result"_s << true;
}

// Replaces one POST route by the row's answer and checks that state and draft agree on whether the
// job is kept.
void TestVideoGeneration::failureAfterTheJob()
{
    QFETCH(QString, path);
    QFETCH(FakeResponse, answer);
    QFETCH(QString, error);
    QFETCH(bool, kept);
    VideoGenerationFixture &f = *m_fixture;
    f.session.service.removeRoute("POST", path);
    f.session.service.route("POST", path, answer);
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    awaitTask(state->generate());
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QCOMPARE(state->error(), error);
    QCOMPARE(state->activeGeneration().has_value(), kept);
    QCOMPARE(f.drafts.drafts.value(f.scope()).contains("activeGeneration"), kept);
    // Post-processing has to be switched off on failure too, or the page would go on showing work
    // that has stopped.
    QVERIFY(!state->postProcessing());
}

// The same 402 as in the gate, but met before a job exists: the message is another one, there is
// nothing to resume, and the finished keyframes stay for the next try.
void TestVideoGeneration::creditsRefusedBeforeTheJob()
{
    VideoGenerationFixture &f = *m_fixture;
    f.session.service.removeRoute("POST", "/api/media/video-generations");
    f.session.service.route(
        "POST",
        "/api/media/video-generations",
        FakeResponse::error(402, u"insufficient_credits"_s, u"Not enough credits"_s));
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    awaitTask(state->generate());
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QCOMPARE(state->error(),
             u"Insufficient credits. Video generation has not started. Add credits and retry; "
             "completed keyframes are kept."_s);
    QVERIFY(!state->activeGeneration());
    QCOMPARE(state->keyframeStatus(), u"ready"_s);
}

// Covers the button that makes keyframes alone. It is not a generation, so generating() stays
// false, yet it blocks one through canGenerate() while it runs.
void TestVideoGeneration::manualKeyframes()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    // Kept as a pending task so that the states during the work can be seen; it completes only
    // after the clock has moved past the polls.
    QCoro::Task<> making = state->generateProductKeyframesManually();
    QCOMPARE(state->keyframeStatus(), u"generating"_s);
    QVERIFY(!state->generating());
    QVERIFY(!state->canGenerate());
    QVERIFY(f.drive([&making] { return making.isReady(); }));
    awaitTask(std::move(making));
    QCOMPARE(state->keyframeStatus(), u"ready"_s);
    QCOMPARE(f.session.service.requests("POST", "/api/media/generations").size(), 2);
    // Forced: a second press makes new ones though nothing changed.
    QCoro::Task<> again = state->generateProductKeyframesManually();
    // The old pair is cleared at the press, not when the new one arrives.
    QVERIFY(!state->firstKeyframe());
    QVERIFY(f.drive([&again] { return again.isReady(); }));
    awaitTask(std::move(again));
    QCOMPARE(f.session.service.requests("POST", "/api/media/generations").size(), 4);
    // The first press used kf-1 and kf-2, so kf-3 is the opening frame of the second pair.
    QCOMPARE(state->firstKeyframe()->storageKey, u"frames/kf-3.png"_s);
    // The press is an edit: the draft follows 450 ms later.
    f.clock.advance(std::chrono::milliseconds(450));
    QVERIFY(QTest::qWaitFor([&f] { return f.drafts.drafts.contains(f.scope()); }, 2000));
}

// Here a missing keyframe model is an error, while withoutKeyframeModel() shows generate() going
// on without it. The refusal goes to keyframeError(), leaves the status idle rather than failed,
// and counts no run.
void TestVideoGeneration::manualKeyframesWithoutModel()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    state->selectFrameModel(std::nullopt);
    // Can be awaited directly, since the refusal comes before anything that waits on the clock.
    awaitTask(state->generateProductKeyframesManually());
    QCOMPARE(state->keyframeError(),
             u"No compatible keyframe model is available right now, so keyframes cannot be "
             "created."_s);
    QCOMPARE(state->keyframeStatus(), u"idle"_s);
    QCOMPARE(state->runId(), qint64(0));
}

// Follows a job that this page did not start. It needs only a loaded state, shows as generating
// from the call on, and ends with the job's own video.
void TestVideoGeneration::historyFollow()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.loadedState();
    state->followRunningJob(u"vj-1"_s);
    QVERIFY(state->generating());
    QCOMPARE(state->currentJobId(), u"vj-1"_s);
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QCOMPARE(state->results().size(), 1);
    QCOMPARE(state->selectedResult()->url, u"https://cdn.test/vj-1.mp4"_s);
    QVERIFY(!state->error());
    // No gate and no merge for a job followed from the history.
    QCOMPARE(f.runRequests(),
             (QStringList{u"GET /api/media/video-generations/vj-1"_s,
                          u"GET /api/media/video-generations/vj-1"_s}));
}

// A remembered job is enough to turn the button into a resume button, with no run going. The label
// is also looked up anew when the strings change, so switching the language needs no other step.
void TestVideoGeneration::controlLabels()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->readyState();
    QCOMPARE(state->generateControlLabel(), u"Generate video"_s);
    state->rememberGeneration(PendingVideoGeneration{.jobId = u"vj-1"_s, .modelId = u"motion"_s});
    QCOMPARE(state->generateControlLabel(), u"Resume video production"_s);
    state->setStrings(AppStrings::chinese());
    QCOMPARE(state->generateControlLabel(), u"继续完成视频"_s);
}

// Without keyframes nothing is stale; after a run the stored signature equals the current one; a
// change of input parts them again.
void TestVideoGeneration::stalenessFollowsTheInputs()
{
    VideoGenerationFixture &f = *m_fixture;
    const std::unique_ptr<VideoCreationPageState> state = f.readyState();
    QVERIFY(!state->keyframesStale());
    awaitTask(state->generate());
    QVERIFY(f.drive([&state] { return !state->generating(); }));
    QVERIFY(!state->keyframesStale());
    QCOMPARE(state->keyframeSignature(), state->currentKeyframeSignature());
    // The signature is JSON text and is compared as text, so the order of its keys matters as much
    // as their values.
    const Json signature = Json::parse(state->keyframeSignature()->toStdString());
    QStringList keys;
    for (const auto &[key, value] : signature.items())
        keys.append(QString::fromStdString(key));
    // The expected order is not alphabetical, so this holds only if Json keeps keys in the order
    // they were inserted.
    QCOMPARE(keys,
             (QStringList{u"version"_s,
                          u"productImage"_s,
                          u"frameModel"_s,
                          u"videoModel"_s,
                          u"parameters"_s,
                          u"directorPlan"_s}));
    QCOMPARE_JSON(signature["version"], Json(10));
    // Taking the keyframe model away counts as a changed input as well, not just choosing another
    // one.
    state->selectFrameModel(std::nullopt);
    QVERIFY(state->keyframesStale());
}

// Supplies main() with an application and event loop, which the qWait calls need. The moc output
// is included after it because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_MAIN(TestVideoGeneration)
#include "tst_video_generation.moc"
