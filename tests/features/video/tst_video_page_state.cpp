/*
 * Checks the rules of the video page's state object without widgets: the tests set the fake
 * service's answers, call the state and compare its values with the requests that were recorded.
 * loadedState() gives a state whose first load is done, makeState() one that has not loaded yet,
 * which the tests on timing need. Loads are coroutines that run up to their first wait when
 * called, so a test can look at the state halfway and then finish the task with awaitTask().
 * Clearing the recorded calls before a step leaves only that step's calls to count.
 */
#include "video_state_fixture.h"

#include "features/video/page/video_text_model.h"

#include "core/api/api_request_exception.h"
#include "core/strings/app_strings.h"

#include "support/json_compare.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Stands in for the question asked before a deletion. The answer is taken by value, so it lives in
// the coroutine's own frame.
QCoro::Task<bool> answer(bool yes)
{
    co_return yes;
}

} // namespace

// The video page's state, headless against the fake service: the workspace load, templates,
// history refresh and deletion, the reset and the generate rule.
class TestVideoPageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstLoadFillsTheWorkspace();
    void fourRequestsRunTogether();
    void aFailedLoadKeepsTheLists();
    void reloadKeepsTheChosenModelAndItsParameters();
    void frameModelThatStoppedReshootingIsReplaced();
    void catalogueWithoutModels();
    void overlappingLoadsBothApply();
    void templateReloadDropsTheSelection();
    void aSecondTemplateLoadDoesNothing();
    void effectPromptIsSharedAndNeverFails();
    void deleteDismissedSendsNothing();
    void deleteConfirmed();
    void deleteFailureShowsTheServerMessage();
    void resetRefused_data();
    void resetRefused();
    void resetClearsTheWorkspace();
    void canGenerate_data();
    void canGenerate();
    void lineFit_data();
    void lineFit();
    void friendlyError_data();
    void friendlyError();
    void durationSeconds_data();
    void durationSeconds();
    void disposeRetiresTheLoad();

private:
    // Owns the session with its fake service and the draft store. The states are locals of the
    // tests, so they are gone before the next init() replaces it.
    std::unique_ptr<VideoStateFixture> m_fixture;
};

// Qt Test calls this before each test and each row of a data-driven one, so routes, recorded
// requests and drafts changed by one run do not reach the next.
void TestVideoPageState::init()
{
    m_fixture = std::make_unique<VideoStateFixture>();
}

// One load fills the lists and also picks both models and the starting parameters. The reset test
// expects the same parameters back.
void TestVideoPageState::firstLoadFillsTheWorkspace()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    QVERIFY(!state->loadingWorkspace());
    QVERIFY(!state->error());
    QCOMPARE(state->videoModels().size(), 2);
    QCOMPARE(state->selectedModel()->id, u"motion"_s);
    QCOMPARE(state->frameModels().size(), 2);
    QCOMPARE(state->frameModel()->id, u"studio"_s);
    QCOMPARE_JSON(state->parameters(), Json::parse(R"({"duration": 5, "aspect_ratio": "9:16"})"));
    QCOMPARE(state->historyJobs().size(), 2);
    QVERIFY(state->historyHasMore());
    QCOMPARE(state->historyCursor(), u"2"_s);
    QCOMPARE(state->recentArtifacts().size(), 2);
    // "hasMore" without a cursor.
    QVERIFY(!state->artifactHasMore());
    QCOMPARE(state->galleryImages().size(), 1);
    QVERIFY(state->galleryImages()[0].isImage());
    QCOMPARE(state->effectTemplates().size(), 2);
    QVERIFY(state->draftRestoreAttempted());
    const QList<RecordedRequest> library =
        m_fixture->session.service.requests("GET", "/api/media/artifacts");
    QStringList limits;
    for (const RecordedRequest &request : library)
        limits.append(request.queryValue(u"limit"));
    // They run at once, so they may arrive in either order.
    limits.sort();
    // The library is read twice, with different page sizes. Sorted as strings, "24" comes before
    // "6".
    QCOMPARE(limits, (QStringList{u"24"_s, u"6"_s}));
}

void TestVideoPageState::fourRequestsRunTogether()
{
    FakeService &service = m_fixture->session.service;
    for (const char *path :
         {"/api/media/models", "/api/media/video-generations", "/api/media/artifacts"}) {
        // These answers are held back for 400 ms, while the wait below gives up after 350. A
        // request that waited for one of them could not be sent in time, so seeing five proves
        // that they go out side by side. The path is compared as a string_view because == on two
        // char pointers compares addresses.
        service.route("GET",
                      path,
                      FakeResponse::json(path == std::string_view("/api/media/models")
                                             ? VideoStateFixture::catalogue()
                                             : VideoStateFixture::library())
                          .withDelay(400));
    }
    service.clearRequests();
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->makeState();
    QCoro::Task<> load = state->loadWorkspace();
    // The flag is up as soon as the call returns, before anything awaits the task.
    QVERIFY(state->loadingWorkspace());
    // Templates, catalogue, history and both library pages, all before the first answer.
    QVERIFY(QTest::qWaitFor([&service] { return service.requestCount() >= 5; }, 350));
    QVERIFY(state->loadingWorkspace());
    awaitTask(std::move(load));
    QVERIFY(!state->loadingWorkspace());
}

// The history answers well, with an empty list, and only the library fails. The old jobs are still
// there afterwards, so the good answer is dropped along with the failed one.
void TestVideoPageState::aFailedLoadKeepsTheLists()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    FakeService &service = m_fixture->session.service;
    service.route(
        "GET", "/api/media/video-generations", FakeResponse::json(Json::parse(R"({"jobs": []})")));
    service.route(
        "GET", "/api/media/artifacts", FakeResponse::error(500, u"broken"_s, u"Library is down"_s));
    // Created after the first load, so it counts the second one's signals only. The check asks for
    // at least two and not an exact number, so extra signals do not break it.
    QSignalSpy changes(state.get(), &VideoCreationPageState::changed);
    awaitTask(state->loadWorkspace());
    QCOMPARE(state->error(), u"Library is down"_s);
    QCOMPARE(state->historyJobs().size(), 2);
    QCOMPARE(state->recentArtifacts().size(), 2);
    QVERIFY(!state->loadingWorkspace());
    QVERIFY(changes.size() >= 2);
}

void TestVideoPageState::reloadKeepsTheChosenModelAndItsParameters()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    // The new value leaves out aspect_ratio, which the starting parameters have. It is still
    // missing after the reload, so a load neither replaces nor fills up the parameters while the
    // chosen model is still offered.
    state->setParameters(Json{{"duration", 15}});
    awaitTask(state->loadWorkspace());
    QCOMPARE(state->selectedModel()->id, u"motion"_s);
    QCOMPARE_JSON(state->parameters(), (Json{{"duration", 15}}));
}

// A frame model without scenario_capabilities counts as able to reshoot, so "plain", the first in
// the list, is taken. Once the catalogue sets product_reshoot to false it leaves the list, and the
// choice falls to "studio".
void TestVideoPageState::frameModelThatStoppedReshootingIsReplaced()
{
    FakeService &service = m_fixture->session.service;
    service.route("GET", "/api/media/models", FakeResponse::json(Json::parse(R"({"models": {
        "video": [], "image": [{"id": "plain"}, {"id": "studio"}]}})")));
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    QCOMPARE(state->frameModel()->id, u"plain"_s);
    service.route("GET", "/api/media/models", FakeResponse::json(Json::parse(R"({"models": {
        "video": [], "image": [{"id": "plain", "scenario_capabilities": {"product_reshoot": false}},
        {"id": "studio"}]}})")));
    awaitTask(state->loadWorkspace());
    QCOMPARE(state->frameModels().size(), 1);
    QCOMPARE(state->frameModel()->id, u"studio"_s);
}

// With no models on offer both choices stay empty and the parameters are an empty object, not
// null.
void TestVideoPageState::catalogueWithoutModels()
{
    m_fixture->session.service.route(
        "GET", "/api/media/models", FakeResponse::json(Json::parse(R"({"models": {}})")));
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    QVERIFY(!state->selectedModel());
    QVERIFY(!state->frameModel());
    QCOMPARE_JSON(state->parameters(), Json::object());
    QVERIFY(!state->canGenerate());
}

// A second load neither waits for the first nor cancels it: each writes its answer when that
// arrives. The second ends first and shows "fast"; then the first one's delayed answer overwrites
// it with "slow". The last to arrive stands, whichever load began later.
void TestVideoPageState::overlappingLoadsBothApply()
{
    FakeService &service = m_fixture->session.service;
    service.route("GET",
                  "/api/media/video-generations",
                  FakeResponse::json(Json::parse(R"({"jobs": [{"id": "slow"}]})")).withDelay(300));
    service.clearRequests();
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->makeState();
    QCoro::Task<> first = state->loadWorkspace();
    // The first load's history request is at the service before its answer changes.
    QVERIFY(QTest::qWaitFor(
        [&service] { return !service.requests("GET", "/api/media/video-generations").isEmpty(); }));
    service.route("GET",
                  "/api/media/video-generations",
                  FakeResponse::json(Json::parse(R"({"jobs": [{"id": "fast"}]})")));
    awaitTask(state->loadWorkspace());
    QCOMPARE(state->historyJobs()[0].id, u"fast"_s);
    awaitTask(std::move(first));
    QCOMPARE(state->historyJobs()[0].id, u"slow"_s);
}

// Reloading the templates takes away the chosen one together with its prompt and the prompt's
// task. The lines typed by the user stay, although choosing a template clears them.
void TestVideoPageState::templateReloadDropsTheSelection()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    state->selectEffectTemplate(state->effectTemplates()[1]);
    QVERIFY(state->effectPromptFuture());
    state->setEffectTextLines({u"New"_s});
    m_fixture->session.service.route(
        "GET",
        "/api/media/video-effect-templates",
        FakeResponse::json(Json::parse(R"({"templates": [{"id": "t1", "name": "Glow"}]})")));
    awaitTask(state->loadEffectTemplates());
    QVERIFY(!state->selectedEffectTemplate());
    QVERIFY(!state->effectPromptFuture());
    QVERIFY(!state->effectPrompt());
    QCOMPARE(state->effectTextLines(), QStringList{u"New"_s});
    QCOMPARE(state->effectTemplates().size(), 1);

    // A failed reload raises the failed flag but leaves the list as it was, with the one template
    // from above.
    m_fixture->session.service.route(
        "GET", "/api/media/video-effect-templates", FakeResponse::error(503, u"busy"_s, u"Busy"_s));
    awaitTask(state->loadEffectTemplates());
    QVERIFY(state->effectTemplatesFailed());
    QCOMPARE(state->effectTemplates().size(), 1);
}

// While a template load is running, another call returns without sending a request, unlike
// loadWorkspace(), where both run. The delay of 200 ms keeps the first load open during the second
// call.
void TestVideoPageState::aSecondTemplateLoadDoesNothing()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    FakeService &service = m_fixture->session.service;
    service.route("GET",
                  "/api/media/video-effect-templates",
                  FakeResponse::json(Json::parse(R"({"templates": []})")).withDelay(200));
    service.clearRequests();
    QCoro::Task<> first = state->loadEffectTemplates();
    awaitTask(state->loadEffectTemplates());
    awaitTask(std::move(first));
    QCOMPARE(service.requests("GET", "/api/media/video-effect-templates").size(), 1);
}

// The prompt is fetched once for the chosen template, and those who ask share the result. A
// failure comes out as no prompt and not as an exception, so awaiting it needs no catch.
void TestVideoPageState::effectPromptIsSharedAndNeverFails()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    FakeService &service = m_fixture->session.service;
    // This answer is for requests whose query names t2; the plain list of templates keeps the
    // fixture's answer.
    service.route("GET",
                  "/api/media/video-effect-templates",
                  FakeRouteMatch{.query = {{u"templateId"_s, u"t2"_s}}},
                  FakeResponse::json(Json::parse(
                      R"({"templates": [{"id": "t2", "name": "Drop", "prompt": "Drop in"}]})")));
    service.clearRequests();
    state->selectEffectTemplate(state->effectTemplates()[1]);
    // A copy of the shared task. It and the one still in the state give the same text from one
    // request.
    const SharedTask<std::optional<QString>> pending = *state->effectPromptFuture();
    QCOMPARE(awaitTask(pending.result()), u"Drop in"_s);
    QCOMPARE(awaitTask(state->effectPromptFuture()->result()), u"Drop in"_s);
    QCOMPARE(service.requestCount(), 1);
    // The same template again keeps the prompt's load and clears the lines.
    state->setEffectTextLines({u"A"_s});
    state->selectEffectTemplate(state->effectTemplates()[1]);
    QCOMPARE(service.requestCount(), 1);
    QVERIFY(state->effectTextLines().isEmpty());

    // A template that already carries a prompt gives that text back as it is.
    VideoEffectTemplate own = state->effectTemplates()[0];
    own.prompt = u"Own prompt"_s;
    QCOMPARE(awaitTask(state->loadEffectPrompt(own)), u"Own prompt"_s);
    service.route("GET",
                  "/api/media/video-effect-templates",
                  FakeRouteMatch{.query = {{u"templateId"_s, u"t1"_s}}},
                  FakeResponse::error(500, u"down"_s, u"Down"_s));
    QCOMPARE(awaitTask(state->loadEffectPrompt(state->effectTemplates()[0])), std::nullopt);
}

// The question comes before the request, so a "no" ends the call with false and nothing is sent.
void TestVideoPageState::deleteDismissedSendsNothing()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    state->setConfirmDeletion([] { return answer(false); });
    m_fixture->session.service.clearRequests();
    QVERIFY(!awaitTask(state->deleteJob(state->historyJobs()[0])));
    QCOMPARE(m_fixture->session.service.requestCount(), 0);
    // Without a place to ask, nothing is deleted either.
    state->setConfirmDeletion({});
    QVERIFY(!awaitTask(state->deleteJob(state->historyJobs()[0])));
    QCOMPARE(m_fixture->session.service.requestCount(), 0);
}

// After the deletion the history is read again. The first load had left more to fetch, and that is
// now false, as in the new answer; taking j1 out of the old list would not change it.
void TestVideoPageState::deleteConfirmed()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    FakeService &service = m_fixture->session.service;
    service.route("DELETE", "/api/media/video-generations/j1", FakeResponse::noContent());
    service.route("GET",
                  "/api/media/video-generations",
                  FakeResponse::json(Json::parse(R"({"jobs": [{"id": "j2"}]})")));
    state->setConfirmDeletion([] { return answer(true); });
    QVERIFY(awaitTask(state->deleteJob(state->historyJobs()[0])));
    QCOMPARE(service.requests("DELETE", "/api/media/video-generations/j1").size(), 1);
    QCOMPARE(state->historyJobs().size(), 1);
    QCOMPARE(state->historyJobs()[0].id, u"j2"_s);
    QVERIFY(!state->historyHasMore());
}

// When the service refuses, the call gives false, the server's own text becomes the error and the
// job stays in the list.
void TestVideoPageState::deleteFailureShowsTheServerMessage()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    m_fixture->session.service.route(
        "DELETE",
        "/api/media/video-generations/j1",
        FakeResponse::error(409, u"running"_s, u"The job is still running"_s));
    state->setConfirmDeletion([] { return answer(true); });
    QVERIFY(!awaitTask(state->deleteJob(state->historyJobs()[0])));
    QCOMPARE(state->error(), u"The job is still running"_s);
    QCOMPARE(state->historyJobs().size(), 2);
}

// Each row names one reason to refuse. "keyframes" sets the keyframe status but not the generating
// flag, and "remembered" sets no busy flag at all, only a job the state has remembered.
void TestVideoPageState::resetRefused_data()
{
    QTest::addColumn<QString>("busy");
    QTest::newRow("uploading") << u"uploading"_s;
    QTest::newRow("analysing") << u"analyzing"_s;
    QTest::newRow("generating") << u"generating"_s;
    QTest::newRow("keyframes") << u"keyframes"_s;
    QTest::newRow("a remembered job") << u"remembered"_s;
}

void TestVideoPageState::resetRefused()
{
    QFETCH(QString, busy);
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    // The load read the draft; what counts is what the reset does.
    m_fixture->drafts.calls.clear();
    state->setProductImage(UploadedProductImage{.key = u"u/1.png"_s}, ProductVideoBriefResult());
    state->productName().setText(u"Aurora"_s);
    if (busy == u"remembered")
        state->rememberGeneration(PendingVideoGeneration{.jobId = u"j9"_s});
    else
        state->setBusyForTesting(busy == u"uploading",
                                 busy == u"analyzing",
                                 busy == u"generating",
                                 busy == u"keyframes" ? u"generating"_s : u"idle"_s);
    // A refused reset returns quietly: the resetting flag is down, the image and the name are
    // still there, and the draft store is not called.
    awaitTask(state->resetWorkspace());
    QVERIFY(!state->resetting());
    QVERIFY(state->productImage());
    QCOMPARE(state->productName().text(), u"Aurora"_s);
    QVERIFY(m_fixture->drafts.calls.isEmpty());
}

// A reset clears the user's work and goes back to the starting parameters. It keeps the chosen
// model and the lists that came from the service, so no new load is needed.
void TestVideoPageState::resetClearsTheWorkspace()
{
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    state->setProductImage(UploadedProductImage{.key = u"u/1.png"_s}, ProductVideoBriefResult());
    state->setParameters(Json{{"duration", 15}});
    state->selectEffectTemplate(state->effectTemplates()[1]);
    state->setEffectTextLines({u"Line"_s});
    state->productName().setText(u"Aurora"_s);
    state->motion().setText(u"Push in"_s);
    // The user and the organisation: members of one organisation keep drafts of their own.
    const QString scope = m_fixture->session.controller->user()->id + u":personal-1"_s;
    QCOMPARE(state->draftScopeId(), scope);
    m_fixture->drafts.drafts.insert(scope, Json::object());
    m_fixture->drafts.calls.clear();
    awaitTask(state->resetWorkspace());
    // Exactly one call, a clear for this scope: the reset does not save an empty draft over the
    // old one.
    QCOMPARE(m_fixture->drafts.calls, QStringList{u"clear:"_s + scope});
    QVERIFY(m_fixture->drafts.drafts.isEmpty());
    QVERIFY(!state->productImage());
    QVERIFY(!state->briefResult());
    QVERIFY(!state->selectedEffectTemplate());
    QVERIFY(state->effectTextLines().isEmpty());
    QCOMPARE_JSON(state->parameters(), Json::parse(R"({"duration": 5, "aspect_ratio": "9:16"})"));
    QCOMPARE(state->productName().text(), QString());
    QCOMPARE(state->motion().text(), QString());
    QCOMPARE(state->keyframeStatus(), u"idle"_s);
    // Kept.
    QCOMPARE(state->selectedModel()->id, u"motion"_s);
    QCOMPARE(state->historyJobs().size(), 2);
    QCOMPARE(state->effectTemplates().size(), 2);
    QVERIFY(!state->resetting());
}

// Analysing blocks a normal run, which needs the brief, but not a template run, which does without
// one. A template run needs its text lines to fit instead.
void TestVideoPageState::canGenerate_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("can");
    QTest::newRow("image and brief") << u"owner"_s << u"ready"_s << true;
    QTest::newRow("read-only member") << u"readonly"_s << u"ready"_s << false;
    QTest::newRow("no image") << u"owner"_s << u"no image"_s << false;
    QTest::newRow("no brief") << u"owner"_s << u"no brief"_s << false;
    QTest::newRow("analysing") << u"owner"_s << u"analyzing"_s << false;
    QTest::newRow("uploading") << u"owner"_s << u"uploading"_s << false;
    QTest::newRow("generating") << u"owner"_s << u"generating"_s << false;
    QTest::newRow("keyframes") << u"owner"_s << u"keyframes"_s << false;
    QTest::newRow("template, no brief needed") << u"owner"_s << u"template"_s << true;
    QTest::newRow("template, a line too wide") << u"owner"_s << u"template wide"_s << false;
    QTest::newRow("template while analysing") << u"owner"_s << u"template analyzing"_s << true;
}

void TestVideoPageState::canGenerate()
{
    QFETCH(QString, role);
    QFETCH(QString, situation);
    QFETCH(bool, can);
    // init() has built the default fixture; this one takes the row's role and must be in place
    // before the state is made from it.
    m_fixture = std::make_unique<VideoStateFixture>(role);
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->loadedState();
    const bool template_ = situation.startsWith(u"template");
    // A row lacks only what it names: "no image" still has a brief. Template rows have an image
    // but no brief, to show that none is needed.
    state->setProductImage(
        situation == u"no image" ? std::nullopt
                                 : std::optional(UploadedProductImage{.key = u"u/1.png"_s}),
        situation == u"no brief" || template_ ? std::nullopt
                                              : std::optional(ProductVideoBriefResult()));
    if (template_) {
        state->selectEffectTemplate(state->effectTemplates()[1]);
        // The first line fits in both cases, so the wide row fails by its second line alone, which
        // shows that the check goes past the first. Thirteen Chinese characters are too wide; ten
        // with three Latin capitals fit.
        state->setEffectTextLines({u"New"_s,
                                   situation == u"template wide" ? QString(13, QChar(0x706F))
                                                                 : u"灯灯灯灯灯灯灯灯灯灯ABC"_s});
    }
    // endsWith() covers both "analyzing" and "template analyzing".
    state->setBusyForTesting(situation == u"uploading",
                             situation.endsWith(u"analyzing"),
                             situation == u"generating",
                             situation == u"keyframes" ? u"generating"_s : u"idle"_s);
    QCOMPARE(state->canGenerate(), can);
}

// The rows agree with a limit of 1200 where a Chinese character counts 100 and a Latin letter 60:
// 20 x 60 and 12 x 100 both reach 1200 and fit, 21 x 60 = 1260 and 13 x 100 = 1300 do not, and 10
// x 100 + 3 x 60 = 1180 fits.
void TestVideoPageState::lineFit_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("fits");
    QTest::newRow("20 Latin") << QString(20, u'a') << true;
    QTest::newRow("21 Latin") << QString(21, u'a') << false;
    QTest::newRow("12 Chinese") << QString(12, QChar(0x706F)) << true;
    QTest::newRow("13 Chinese") << QString(13, QChar(0x706F)) << false;
    QTest::newRow("10 Chinese and 3 Latin") << QString(10, QChar(0x706F)) + u"abc"_s << true;
    // Eight characters are short enough, so it is the tab that gets this line refused.
    QTest::newRow("a tab") << u"New\tline"_s << false;
    // The emoji takes two UTF-16 units but has to count as one character: 1100 + 100 = 1200 fits,
    // while 100 for each unit would give 1300.
    QTest::newRow("an emoji counts 100") << QString(11, QChar(0x706F)) + u"\U0001F525"_s << true;
    QTest::newRow("empty") << QString() << true;
}

void TestVideoPageState::lineFit()
{
    QFETCH(QString, line);
    QFETCH(bool, fits);
    QCOMPARE(VideoCreationPageState::effectTextLineFits(line), fits);
}

// The kind picks the exception built in the test below. Credits and billing have texts of their
// own, kind 2 passes on the message of its ApiRequestException, and kind 3 is a std::runtime_error
// whose "boom" is not shown to the user but replaced by a general text in the page's language.
void TestVideoPageState::friendlyError_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("message");
    QTest::newRow("credits") << 0 << false
                             << u"Insufficient credits. Video generation has not started. Add "
                                "credits and retry; completed keyframes are kept."_s;
    QTest::newRow("billing") << 1 << false
                             << u"Add billing or credits to continue creating videos."_s;
    QTest::newRow("service") << 2 << false << u"Video generation failed to start"_s;
    QTest::newRow("anything else") << 3 << false << u"Video generation failed. Please try again."_s;
    QTest::newRow("anything else, Chinese") << 3 << true << u"视频生成失败，请重试。"_s;
}

void TestVideoPageState::friendlyError()
{
    QFETCH(int, kind);
    QFETCH(bool, chinese);
    QFETCH(QString, message);
    const std::unique_ptr<VideoCreationPageState> state = m_fixture->makeState();
    if (chinese)
        state->setStrings(AppStrings::chinese());
    // An exception_ptr can hold the different exception types, so the test need not throw and
    // catch them itself.
    std::exception_ptr failure;
    if (kind == 0)
        failure =
            std::make_exception_ptr(ApiInsufficientCreditsException(std::nullopt, std::nullopt));
    else if (kind == 1)
        failure = std::make_exception_ptr(ApiBillingRequiredException(std::nullopt, std::nullopt));
    else if (kind == 2)
        failure =
            std::make_exception_ptr(ApiRequestException(u"Video generation failed to start"_s));
    else
        failure = std::make_exception_ptr(std::runtime_error("boom"));
    QCOMPARE(state->friendlyError(failure), message);
}

// A number is cut to whole seconds, 10.7 to 10. A string counts only when it is a whole number:
// "15" gives 15, but "10.5" is not cut to 10 and falls back to 5, as do "auto", null and a missing
// value.
void TestVideoPageState::durationSeconds_data()
{
    QTest::addColumn<QByteArray>("parameters");
    QTest::addColumn<int>("seconds");
    QTest::newRow("10") << QByteArray(R"({"duration": 10})") << 10;
    QTest::newRow("10.7") << QByteArray(R"({"duration": 10.7})") << 10;
    QTest::newRow("\"15\"") << QByteArray(R"({"duration": "15"})") << 15;
    QTest::newRow("\"10.5\"") << QByteArray(R"({"duration": "10.5"})") << 5;
    QTest::newRow("auto") << QByteArray(R"({"duration": "auto"})") << 5;
    QTest::newRow("none") << QByteArray("{}") << 5;
    QTest::newRow("null") << QByteArray(R"({"duration": null})") << 5;
}

void TestVideoPageState::durationSeconds()
{
    QFETCH(QByteArray, parameters);
    QFETCH(int, seconds);
    QCOMPARE(VideoCreationPageState::durationSecondsOf(Json::parse(parameters.toStdString())),
             seconds);
}

// dispose() raises the run number, and a load begun under the old number writes nothing when its
// answers arrive. So the models stay empty, and loadingWorkspace() stays true even after the task
// has ended, since lowering the flag would be a write too.
void TestVideoPageState::disposeRetiresTheLoad()
{
    // The delay keeps the load open until dispose() has been called.
    m_fixture->session.service.route(
        "GET",
        "/api/media/models",
        FakeResponse::json(VideoStateFixture::catalogue()).withDelay(200));
    std::unique_ptr<VideoCreationPageState> state = m_fixture->makeState();
    QCoro::Task<> load = state->loadWorkspace();
    const qint64 run = state->runId();
    state->dispose();
    QCOMPARE(state->runId(), run + 1);
    awaitTask(std::move(load));
    QVERIFY(state->videoModels().isEmpty());
    QVERIFY(state->loadingWorkspace());
    // Gone altogether while the answers are on their way.
    QCoro::Task<> second = m_fixture->makeState()->loadWorkspace();
    awaitTask(std::move(second));
}

// The .moc file has to come after the Q_OBJECT class, which is declared in this .cpp.
QTEST_MAIN(TestVideoPageState)
#include "tst_video_page_state.moc"
