/*
 * Drives the image page state against a fake service and fake jobs, then checks the requests it
 * sent and the settings, references and batch items it ended up with. Tests that need the state
 * build their own fixture, so routes and job numbers start fresh, and register special routes
 * before the state uses them. Analyses and refinements run detached: settling requests lets the
 * start call finish, and each fixture poll then stands for one polling interval. Template restores
 * are awaited to the end instead, so their results can be read at once. The dialog and colour
 * parser are also tested directly.
 */
#include "image_state_fixture.h"

#include "features/image/page/image_option_keys.h"
#include "features/image/page/image_text_input_dialog.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include "support/json_compare.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ImageStudio;
using namespace std::chrono_literals;

namespace {

// The key doubles as the display name, so a test can identify an image by its key alone. No URL is
// set.
UploadedReferenceImage reference(const QString &key)
{
    return UploadedReferenceImage{.storageKey = key, .mimeType = u"image/png"_s, .name = key};
}

// A missing key reads as an empty string, so the comparison fails with a readable difference. A
// value that is present but not a string still throws, as does a document that is not an object.
QString text(const Json &json, const char *key)
{
    return QString::fromStdString(json.value(key, Json("")).get<std::string>());
}

// A gallery image whose generation template is ready.
ImageArtifact templateArtifact(const char *generationTemplate)
{
    Json json = {{"storage_key", "gen/out.png"},
                 {"name", "out.png"},
                 {"mime_type", "image/png"},
                 {"url", "https://cdn.test/out.png"},
                 {"source_type", "generated"},
                 {"template_status", "ready"}};
    // Parsed separately from the wrapper, so each test can write its template as plain JSON.
    // Malformed text throws here, before the state is involved.
    json["generation_template"] = Json::parse(generationTemplate);
    // Going through the JSON reader rather than filling the fields keeps the snake_case wire names
    // under test too.
    return ImageArtifact::fromJson(json);
}

// Answers the analysis start with "an-N" and every poll with answer.
void routeAnalysis(FakeService &service, const Json &answer)
{
    // Every start gets the same id, so tests can count the polls of one fixed path. Calling this
    // helper again in a test changes the answer that later polls receive.
    service.route("POST", "/api/media/analyze", FakeResponse::json({{"id", "an-1"}}));
    service.route("GET", "/api/media/analyze/*", FakeResponse::json(answer));
}

// Supplies the directions without a dialog; an empty optional plays the user cancelling. The
// parameter is taken by value because a coroutine copies its parameters into its frame, where a
// reference could outlive its target.
QCoro::Task<std::optional<QString>> answer(std::optional<QString> directions)
{
    co_return directions;
}

} // namespace

// Styling analyses, refinement, variants and template restore on the image page's state.
class TestImageReuse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there.
    void productAnalysis_data();
    void productAnalysis();
    void modelAssessment_data();
    void modelAssessment();
    void replacedModelImageDropsTheFirstAnalysis();
    void analysisGivesUpAfterFiveMinutes();
    void refinementRunsOneLook();
    void cancelledRefinementStartsNothing();
    void dialogKeepsBlankTextOpen();
    void directionsDialogOverTheWindow();
    void variantCopiesTheLook();
    void templateRestore();
    void templateWithAnotherModel();
    void templateWithoutAnyModel();
    void textTemplateOnAModelWithoutReferences();
    void templateReportsMissingReferences();
    void iconTemplateOptions();
    void stylingTemplateRoles();
    void hexColors();
};

// Each row holds the raw findings and the category and kind expected afterwards. "bag" and "top"
// are what the settings show when nothing is taken over from the findings.
void TestImageReuse::productAnalysis_data()
{
    QTest::addColumn<QByteArray>("findings");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("kind");
    // The lower bound is inclusive: 0.5 is accepted here, while 0.49 in the next row changes
    // nothing, not even the apparel kind.
    QTest::newRow("apparel at the threshold")
        << QByteArray(R"({"category": "apparel", "confidence": 0.5, "apparelKind": "dress"})")
        << u"apparel"_s << u"dress"_s;
    QTest::newRow("below the threshold")
        << QByteArray(R"({"category": "apparel", "confidence": 0.49, "apparelKind": "dress"})")
        << u"bag"_s << u"top"_s;
    QTest::newRow("unknown category")
        << QByteArray(R"({"category": "toy", "confidence": 0.9})") << u"bag"_s << u"top"_s;
    // The text "0.9" would pass the threshold if it were converted, so this row shows that only a
    // real JSON number counts.
    QTest::newRow("confidence as text")
        << QByteArray(R"({"category": "footwear", "confidence": "0.9"})") << u"bag"_s << u"top"_s;
    // The category is accepted at 0.8, but "dress" is ignored because the category is not apparel.
    // The two fields are therefore judged separately.
    QTest::newRow("kind only for apparel")
        << QByteArray(R"({"category": "footwear", "confidence": 0.8, "apparelKind": "dress"})")
        << u"footwear"_s << u"top"_s;
}

// Follows one product analysis from its start request to the settings, then checks that polling
// stops once the answer is final.
void TestImageReuse::productAnalysis()
{
    // QFETCH looks columns up by variable name and checks the type, so both must match the
    // addColumn calls.
    QFETCH(QByteArray, findings);
    QFETCH(QString, category);
    QFETCH(QString, kind);
    ImageStateFixture fixture;
    routeAnalysis(
        fixture.session.service,
        {{"status", "succeeded"}, {"virtualStyling", Json::parse(findings.toStdString())}});
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::virtualStyling);
    // The flag selects the purpose sent to the service: false asks for a product analysis, true
    // for a model assessment.
    runDetached(state->analyzeVirtualReference(reference(u"bags/tote.png"_s), false));
    // The start request must have gone out before its body is read, since constFirst needs a
    // non-empty list.
    fixture.settleRequests();
    const Json start = Json::parse(fixture.session.service.requests("POST", "/api/media/analyze")
                                       .constFirst()
                                       .body.toStdString());
    QCOMPARE(text(start, "purpose"), u"virtual_styling_product"_s);
    QCOMPARE(text(start, "locale"), u"en"_s);
    fixture.poll();
    QCOMPARE(fixture.requestCount("GET", "/api/media/analyze/an-1"), 1);
    QCOMPARE(state->settings().stylingProductCategory, category);
    QCOMPARE(state->settings().stylingApparelKind, kind);
    // "succeeded" is final. Two more intervals must leave the count at 1, otherwise the loop would
    // keep asking after it has its answer.
    fixture.poll(2);
    QCOMPARE(fixture.requestCount("GET", "/api/media/analyze/an-1"), 1);
}

// Only the two known verdicts are passed through. Every other outcome, be it an unknown word, a
// failed analysis or an HTTP error, has to end as "unable_to_verify", so the page is never left on
// "checking".
void TestImageReuse::modelAssessment_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("assessment");
    QTest::newRow("adult")
        << 200
        << QByteArray(
               R"({"status": "succeeded", "virtualStyling": {"adultAssessment": "supported_adult"}})")
        << u"supported_adult"_s;
    QTest::newRow("unsupported")
        << 200
        << QByteArray(
               R"({"status": "succeeded", "virtualStyling": {"adultAssessment": "unsupported"}})")
        << u"unsupported"_s;
    QTest::newRow("anything else")
        << 200
        << QByteArray(R"({"status": "succeeded", "virtualStyling": {"adultAssessment": "minor"}})")
        << u"unable_to_verify"_s;
    QTest::newRow("failed") << 200 << QByteArray(R"({"status": "failed"})")
                            << u"unable_to_verify"_s;
    // The status column applies to the poll only. The start request still succeeds, which puts the
    // failure inside the polling loop.
    QTest::newRow("poll error") << 500 << QByteArray(R"({"error": "broken"})")
                                << u"unable_to_verify"_s;
}

// Runs one assessment of a person's image and compares the verdict stored in the settings.
void TestImageReuse::modelAssessment()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, assessment);
    ImageStateFixture fixture;
    // Routed by hand because routeAnalysis has no way to set the HTTP status of the poll.
    fixture.session.service.route(
        "POST", "/api/media/analyze", FakeResponse::json({{"id", "an-1"}}));
    fixture.session.service.route("GET",
                                  "/api/media/analyze/*",
                                  FakeResponse::json(Json::parse(answer.toStdString()), status));
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::virtualStyling);
    // Settings are changed by copying, editing and setting the whole value back. The model
    // reference must be the image being analysed, since a verdict for a different image is
    // dropped.
    ImageScenarioSettings settings = state->settings();
    settings.stylingModelSource = u"reference"_s;
    settings.stylingModelReference = reference(u"people/ana.png"_s);
    // Starting from "checking" makes the outcome visible: each row expects a different value, so a
    // lost answer cannot pass.
    settings.stylingModelAssessment = u"checking"_s;
    state->setSettings(settings);
    runDetached(state->analyzeVirtualReference(reference(u"people/ana.png"_s), true));
    fixture.settleRequests();
    const Json start = Json::parse(fixture.session.service.requests("POST", "/api/media/analyze")
                                       .constFirst()
                                       .body.toStdString());
    QCOMPARE(text(start, "purpose"), u"virtual_styling_model"_s);
    fixture.poll();
    QCOMPARE(state->settings().stylingModelAssessment, assessment);
}

// A verdict belongs to the image it was requested for. The image is swapped between the start and
// the first poll, so the late answer must not mark the second person as unsupported.
void TestImageReuse::replacedModelImageDropsTheFirstAnalysis()
{
    ImageStateFixture fixture;
    routeAnalysis(
        fixture.session.service,
        {{"status", "succeeded"}, {"virtualStyling", {{"adultAssessment", "unsupported"}}}});
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::virtualStyling);
    ImageScenarioSettings settings = state->settings();
    settings.stylingModelSource = u"reference"_s;
    settings.stylingModelReference = reference(u"people/first.png"_s);
    settings.stylingModelAssessment = u"checking"_s;
    state->setSettings(settings);
    runDetached(state->analyzeVirtualReference(reference(u"people/first.png"_s), true));
    fixture.settleRequests();
    // The local copy still carries "checking", so this replaces only the image and leaves the
    // assessment pending.
    settings.stylingModelReference = reference(u"people/second.png"_s);
    state->setSettings(settings);
    fixture.poll();
    // The poll would have answered "unsupported" for the first image. An unchanged "checking"
    // proves that the answer was discarded.
    QCOMPARE(state->settings().stylingModelAssessment, u"checking"_s);

    // The second analysis gets the same id but a different verdict, so the final value can only
    // come from this new route.
    routeAnalysis(
        fixture.session.service,
        {{"status", "succeeded"}, {"virtualStyling", {{"adultAssessment", "supported_adult"}}}});
    runDetached(state->analyzeVirtualReference(reference(u"people/second.png"_s), true));
    fixture.settleRequests();
    fixture.poll();
    QCOMPARE(state->settings().stylingModelAssessment, u"supported_adult"_s);
}

// The answer stays at "processing" for ever, so only the time limit can end the loop. With
// two-minute intervals the polls fall at 2, 4 and 6 minutes: the first two are within the five
// minutes, the third is past them and becomes the last.
void TestImageReuse::analysisGivesUpAfterFiveMinutes()
{
    constexpr std::chrono::milliseconds kInterval = 2min;
    ImageStateFixture fixture;
    routeAnalysis(fixture.session.service, {{"status", "processing"}});
    // The same interval has to be given to the state and to each poll call below, or the fixture
    // would not advance by one polling step at a time.
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState({}, kInterval);
    state->selectScenario(ImageScenario::virtualStyling);
    ImageScenarioSettings settings = state->settings();
    settings.stylingModelSource = u"reference"_s;
    settings.stylingModelReference = reference(u"people/ana.png"_s);
    settings.stylingModelAssessment = u"checking"_s;
    state->setSettings(settings);
    runDetached(state->analyzeVirtualReference(reference(u"people/ana.png"_s), true));
    fixture.settleRequests();
    fixture.poll(2, kInterval);
    // Four minutes have passed, which is still within the limit, so the assessment has to stay
    // pending.
    QCOMPARE(state->settings().stylingModelAssessment, u"checking"_s);
    fixture.poll(1, kInterval);
    QCOMPARE(fixture.requestCount("GET", "/api/media/analyze/an-1"), 3);
    QCOMPARE(state->settings().stylingModelAssessment, u"unable_to_verify"_s);
    // Four more minutes without a request show that the loop has really ended and has not merely
    // reported a result.
    fixture.poll(2, kInterval);
    QCOMPARE(fixture.requestCount("GET", "/api/media/analyze/an-1"), 3);
}

// Generates a real look first and refines it afterwards, so the refinement starts from a
// configuration and a stored result that the state produced itself.
void TestImageReuse::refinementRunsOneLook()
{
    ImageStateFixture fixture;
    // Fixed bytes make the batch id predictable. They are written as a version 4 UUID: the version
    // digit turns 9988 into 4988, and the variant bits turn 77 into b7, so 7766 becomes b766.
    const std::unique_ptr<ImageCreationPageState> state =
        fixture.loadedState(QByteArray::fromHex("ffeeddccbbaa99887766554433221100"));
    state->selectScenario(ImageScenario::virtualStyling);
    state->setReferences({reference(u"bags/tote.png"_s)});
    ImageScenarioSettings settings = state->settings();
    settings.stylingLookCount = 1;
    settings.stylingModelSource = u"reference"_s;
    settings.stylingModelReference = reference(u"people/ana.png"_s);
    settings.stylingModelAssessment = u"supported_adult"_s;
    // One scene and a look count of 1 keep the first batch to a single item and a single job.
    settings.stylingScenes = {u"city_street"_s};
    state->setSettings(settings);
    runDetached(state->generate());
    fixture.settleRequests();
    // Jobs are numbered in the order they start, so the look is job-1 and its refinement will be
    // job-2.
    fixture.jobs.succeed(u"job-1"_s);
    fixture.poll();
    // The state finishes through the event loop, so the check is retried rather than made once.
    // Refining has to wait until this batch is done.
    QTRY_VERIFY(!state->generating());
    // Taken as a copy, because the refinement appends to the batch list and the original
    // configuration is needed for comparison later.
    const ImageBatchItem look = state->batchItems().constFirst();

    int asked = 0;
    // Replaces the dialog with an immediate answer. The lambda itself is not a coroutine, so its
    // captured reference is used only during the call.
    state->setRefineDirectionsRequest([&asked] {
        ++asked;
        return answer(u"Brighter, closer"_s);
    });
    runDetached(state->refineVirtualLook(look));
    // The answer is ready without suspending, so by the time the detached call returns the state
    // has already asked once, added the item and begun generating. No event loop turn is needed in
    // between.
    QCOMPARE(asked, 1);
    QVERIFY(state->generating());
    QCOMPARE(state->batchItems().size(), 2);
    const ImageBatchItem &refined = state->batchItems().at(1);
    const QString batchId = u"ffeeddcc-bbaa-4988-b766-554433221100"_s;
    QCOMPARE(refined.id, batchId + u":0"_s);
    QCOMPARE(refined.label, u"Refine this look"_s);
    fixture.settleRequests();
    const Json request = fixture.jobs.request(u"job-2"_s);
    // The look's own configuration with four fields replaced. Everything else, such as the scene
    // key, has to reach the request unchanged for the refined image to match the look.
    Json expectedConfig = look.scenarioConfig;
    expectedConfig["mode"] = "refine";
    expectedConfig["batchId"] = batchId;
    expectedConfig["lookIndex"] = 0;
    expectedConfig["lookCount"] = 1;
    QCOMPARE_JSON(request["scenarioConfig"], expectedConfig);
    QCOMPARE(text(request["scenarioConfig"], "sceneKey"), u"city_street"_s);
    QCOMPARE(text(request, "prompt"), u"Brighter, closer"_s);
    QCOMPARE_JSON(request["count"], Json(1));
    // The order matters as well as the roles: the finished look comes first as the composition,
    // then the product, then the model.
    QCOMPARE_JSON(request["references"], Json::parse(R"([
        {"storageKey": "gen/job-1-1", "role": "composition_source"},
        {"storageKey": "bags/tote.png", "role": "product_primary"},
        {"storageKey": "people/ana.png", "role": "model_identity"}])"));
    fixture.jobs.succeed(u"job-2"_s);
    fixture.poll();
    QTRY_VERIFY(!state->generating());
    // The refinement adds its result beside the first look instead of replacing it.
    QCOMPARE(state->results().size(), 2);
}

// An empty optional means the user backed out. Nothing may remain of the attempt: no running
// state, no batch item and no job.
void TestImageReuse::cancelledRefinementStartsNothing()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::virtualStyling);
    state->setReferences({reference(u"bags/tote.png"_s)});
    // The look is built by hand, marked as succeeded and given a stored result, so that it
    // resembles one that can be refined.
    ImageBatchItem look;
    look.id = u"b:0"_s;
    look.status = ImageBatchItem::kSucceeded;
    look.results = {ImageGenerationResult{.url = u"https://cdn.test/x.png"_s,
                                          .thumbnailUrl = std::nullopt,
                                          .storageKey = u"gen/x"_s}};
    state->setRefineDirectionsRequest([] { return answer(std::nullopt); });
    runDetached(state->refineVirtualLook(look));
    fixture.settleRequests();
    QVERIFY(!state->generating());
    QVERIFY(state->batchItems().isEmpty());
    QVERIFY(fixture.jobs.jobIds().isEmpty());
}

void TestImageReuse::dialogKeepsBlankTextOpen()
{
    ImageTextInputDialog::Options options;
    options.title = u"Refine this look"_s;
    options.confirmLabel = u"Refine this look"_s;
    options.cancelLabel = u"Cancel"_s;
    options.maxLength = 2000;
    options.minLines = 3;
    options.maxLines = 6;
    // The dialog leaves validation to this callback: an empty optional refuses the text and keeps
    // the dialog open, while a value is what finished reports.
    options.accept = [](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text.trimmed());
    };
    ImageTextInputDialog dialog(options);
    QSignalSpy finished(&dialog, &ImageTextInputDialog::finished);
    QWidget *field = dialog.findChild<QWidget *>(u"image-creation-text-input-field"_s);
    QVERIFY(field);
    QTest::keyClicks(field, u"   "_s);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"image-creation-text-input-confirm"_s),
                      Qt::LeftButton);
    // Three spaces trim to nothing, so confirming must not emit finished.
    QCOMPARE(finished.count(), 0);
    // Typing continues after the refused spaces, so the field holds "   more light " and the
    // accepted value is "more light".
    QTest::keyClicks(field, u"more light "_s);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"image-creation-text-input-confirm"_s),
                      Qt::LeftButton);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<std::optional<QString>>(),
             std::optional<QString>(u"more light"_s));

    // A second dialog is needed because the first has already finished. Cancelling emits the same
    // signal once with an empty optional, so a caller has one signal to wait for in both cases.
    ImageTextInputDialog cancelled(options);
    QSignalSpy none(&cancelled, &ImageTextInputDialog::finished);
    QTest::mouseClick(cancelled.findChild<QPushButton *>(u"image-creation-text-input-cancel"_s),
                      Qt::LeftButton);
    QCOMPARE(none.count(), 1);
    QCOMPARE(none.at(0).at(0).value<std::optional<QString>>(), std::nullopt);
}

// Covers the built-in dialog, since no directions request is set here: it has to appear within the
// window, refuse blank text, pass the typed text on as the prompt and then go away.
void TestImageReuse::directionsDialogOverTheWindow()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::virtualStyling);
    state->setReferences({reference(u"bags/tote.png"_s)});
    ImageBatchItem look;
    look.id = u"b:0"_s;
    look.status = ImageBatchItem::kSucceeded;
    look.scenarioConfig =
        Json::parse(R"({"version": 1, "mode": "create", "modelSource": "smart"})");
    look.results = {ImageGenerationResult{.url = u"https://cdn.test/x.png"_s,
                                          .thumbnailUrl = std::nullopt,
                                          .storageKey = u"gen/x"_s}};

    // The strings scope is the top-level widget, with theme, navigator and home page nested inside
    // it. Searching it for the dialog therefore also shows that the dialog opened within this
    // window.
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope;
    window.setChild(theme);
    auto *navigator = new AppNavigator;
    theme->setChild(navigator);
    auto *home = new QWidget;
    navigator->push(AppRoute::page(home, u"home"_s));
    window.resize(800, 700);
    window.show();
    // The window has to be on screen before key and mouse events are sent to its children.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The home page gives the state a widget inside the tree from which to open its dialog.
    state->setDialogContext(home);

    runDetached(state->refineVirtualLook(look));
    QTRY_VERIFY(window.findChild<ImageTextInputDialog *>());
    auto *dialog = window.findChild<ImageTextInputDialog *>();
    QCOMPARE(dialog->findChild<QLabel *>(u"image-creation-text-input-title"_s)->text(),
             u"Refine this look"_s);
    QWidget *field = dialog->findChild<QWidget *>(u"image-creation-text-input-field"_s);
    auto *confirm = dialog->findChild<QPushButton *>(u"image-creation-text-input-confirm"_s);
    QTest::keyClicks(field, u"   "_s);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Gives a job started by mistake the time to show up, so that the empty job list below means
    // something.
    fixture.settleRequests();
    QVERIFY(window.findChild<ImageTextInputDialog *>());
    QVERIFY(fixture.jobs.jobIds().isEmpty());
    QTest::keyClicks(field, u"Softer light"_s);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Starting the job takes further event loop turns after the click, hence the retry. The prompt
    // arrives without the leading spaces typed earlier.
    QTRY_COMPARE(fixture.jobs.jobIds().size(), 1);
    QCOMPARE(text(fixture.jobs.request(u"job-1"_s), "prompt"), u"Softer light"_s);
    QTRY_VERIFY(!window.findChild<ImageTextInputDialog *>());
    // job-1 is never completed, so the state is closed while work is pending. This happens before
    // the end of the scope, where the window is destroyed ahead of the state.
    state->close();
}

// A variant loads the look's configuration back into the editor without generating anything. What
// the user has typed and uploaded stays as it was.
void TestImageReuse::variantCopiesTheLook()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->selectScenario(ImageScenario::virtualStyling);
    state->setReferences({reference(u"bags/tote.png"_s)});
    state->setPrompt(u"keep"_s);
    ImageBatchItem look;
    look.id = u"b:1"_s;
    // Mixes keys that are carried over with two, "glitter" and "neon", that are expected to fall
    // back to "auto".
    look.scenarioConfig = Json::parse(R"({"productCategory": "apparel", "apparelKind": "dress",
        "modelSource": "catalog", "modelPresetId": "look_07", "makeupKey": "glitter",
        "sceneKey": "hotel_lobby", "lightingKey": "neon"})");
    // The spies are created after the setup, so the changes caused by choosing the scenario,
    // references and prompt are not counted.
    QSignalSpy toasts(state.get(), &ImageCreationPageState::toastRequested);
    QSignalSpy changes(state.get(), &ImageCreationPageState::changed);
    state->createVirtualVariant(look);
    // All settings arrive in a single change, so listeners never see a half-copied look.
    QCOMPARE(changes.count(), 1);
    const ImageScenarioSettings &s = state->settings();
    QCOMPARE(s.stylingProductCategory, u"apparel"_s);
    QCOMPARE(s.stylingApparelKind, u"dress"_s);
    QCOMPARE(s.stylingModelSource, u"catalog"_s);
    QCOMPARE(s.stylingModelPresetId, u"look_07"_s);
    QCOMPARE(s.stylingMakeup, u"auto"_s);
    QCOMPARE(s.stylingScenes, QStringList{u"hotel_lobby"_s});
    QCOMPARE(s.stylingLightings, QStringList{u"auto"_s});
    // The cast is needed because QCOMPARE requires both sides to have the same type.
    QCOMPARE(s.stylingLookCount, qint64(1));
    QCOMPARE(state->prompt(), u"keep"_s);
    QCOMPARE(state->references().size(), 1);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), u"This look's settings are ready in the editor."_s);
}

// Restores a complete template and checks where each part lands, including that listeners are told
// once rather than after every field.
void TestImageReuse::templateRestore()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    // Read before the restore, since the test only requires that the token has grown, not by how
    // much.
    const qint64 token = state->generationToken();
    QSignalSpy changes(state.get(), &ImageCreationPageState::changed);
    awaitTask(state->applyGenerationTemplate(templateArtifact(R"({
        "model": "studio", "scenario": "product_reshoot", "prompt": "On marble",
        "preset_keys": ["beach"], "count": 3,
        "params": {"quality": "hd", "seed": 7, "output_size": "landscape"},
        "references": [{"storage_key": "gallery/a.png"}, {"storage_key": "gallery/b.png"}]})")));
    QCOMPARE(changes.count(), 1);
    QVERIFY(state->generationToken() > token);
    QCOMPARE(state->scenario(), ImageScenario::productReshoot);
    QCOMPARE(state->selectedModel()->id, u"studio"_s);
    QCOMPARE(state->prompt(), u"On marble"_s);
    // The parameters are rebuilt for the model rather than copied: "hd" is kept, the seed is
    // dropped and steps is filled in with 30. The output size is taken out and selects the preset
    // instead.
    QCOMPARE_JSON(state->params(), Json::parse(R"({"quality": "hd", "steps": 30})"));
    QCOMPARE(state->outputPreset()->key, u"landscape"_s);
    QCOMPARE(state->settings().count, qint64(3));
    // The first preset key of a product reshoot becomes its scene.
    QCOMPARE(state->settings().reshootScene, u"beach"_s);
    QCOMPARE(state->references().size(), 2);
    QCOMPARE(state->references().at(1).storageKey, u"gallery/b.png"_s);
    QVERIFY(!state->error());
    // Both keys were resolved without asking the service for URLs. Compare the keys under old/ in
    // templateReportsMissingReferences, which do need that request.
    QVERIFY(fixture.session.service.requests("POST", "/api/media/storage-urls").isEmpty());
}

// A model that is no longer in the catalogue does not block the restore: "studio" is selected
// instead and the merchandise settings are still applied.
void TestImageReuse::templateWithAnotherModel()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    awaitTask(state->applyGenerationTemplate(templateArtifact(
        R"({"model": "retired", "scenario": "brand_merch", "count": 2,
            "scenario_config": {"productKey": "poster", "brandName": "Acme", "slogan": 5,
                                "productColor": "#abcdef", "styleKey": "eco"}})")));
    QCOMPARE(state->selectedModel()->id, u"studio"_s);
    QCOMPARE(state->settings().merchProducts, QStringList{u"poster"_s});
    // The single colour of the template is stored under its product key and converted to upper
    // case.
    QCOMPARE(state->settings().merchProductColors.value(u"poster"_s), u"#ABCDEF"_s);
    QCOMPARE(state->settings().merchBrandName, u"Acme"_s);
    // One brand name fills both the merchandise and the icon setting.
    QCOMPARE(state->settings().iconBrandName, u"Acme"_s);
    // The slogan is the number 5. A value of the wrong type is treated as absent and is not turned
    // into text.
    QCOMPARE(state->settings().merchSlogan, QString());
    QCOMPARE(state->settings().merchStyle, u"eco"_s);
    QCOMPARE(state->settings().count, qint64(2));
}

// When no model can serve the template, the restore fails as a whole: it reports an error and
// leaves the prompt and scenario alone.
void TestImageReuse::templateWithoutAnyModel()
{
    ImageStateFixture fixture;
    Json catalogue = ImageStateFixture::catalogue();
    // Removes the first image model from a copy of the catalogue. The route has to be in place
    // before loadedState, which reads the catalogue.
    catalogue["models"]["image"].erase(0);
    fixture.session.service.route("GET", "/api/media/models", FakeResponse::json(catalogue));
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    state->setPrompt(u"untouched"_s);
    awaitTask(state->applyGenerationTemplate(
        templateArtifact(R"({"model": "studio", "scenario": "virtual_styling", "prompt": "x"})")));
    QCOMPARE(state->error(),
             std::optional<QString>(u"Unable to restore this generation template."_s));
    QCOMPARE(state->prompt(), u"untouched"_s);
    QCOMPARE(state->scenario(), ImageScenario::textToImage);
}

// The chosen model takes no references, so those in the template are left out. That is not an
// error, unlike references that can no longer be found.
void TestImageReuse::textTemplateOnAModelWithoutReferences()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    awaitTask(state->applyGenerationTemplate(templateArtifact(
        R"({"model": "lite", "scenario": "text_to_image", "prompt": "kite",
            "references": [{"storage_key": "gallery/a.png"}, {"storage_key": "gallery/b.png"}]})")));
    QCOMPARE(state->selectedModel()->id, u"lite"_s);
    QVERIFY(state->references().isEmpty());
    QVERIFY(!state->error());
}

// One lost reference does not stop the restore. The others are kept in order, and the error tells
// the user how many are gone.
void TestImageReuse::templateReportsMissingReferences()
{
    ImageStateFixture fixture;
    // Answers with URLs for the requested keys that still exist and omits the others. A missing
    // entry, not an error status, is how a lost file shows.
    fixture.session.service.route(
        "POST", "/api/media/storage-urls", [](const RecordedRequest &request) {
            const Json body = Json::parse(request.body.toStdString());
            Json urls = Json::object();
            for (const Json &key : body["keys"]) {
                if (key == "old/kept.png")
                    urls["old/kept.png"] = "https://cdn.test/old/kept.png";
            }
            return FakeResponse::json({{"urls", urls}});
        });
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    awaitTask(state->applyGenerationTemplate(templateArtifact(
        R"({"model": "studio", "scenario": "product_reshoot", "prompt": "x",
            "references": [{"storage_key": "gallery/a.png"}, {"storage_key": "old/gone.png"},
                           {"storage_key": "old/kept.png"}]})")));
    const QList<RecordedRequest> lookups =
        fixture.session.service.requests("POST", "/api/media/storage-urls");
    // Each unknown key is looked up in its own request, in template order. gallery/a.png is not
    // asked for, so three references lead to two lookups.
    QCOMPARE(lookups.size(), 2);
    QCOMPARE_JSON(Json::parse(lookups.at(0).body.toStdString()),
                  Json::parse(R"({"keys": ["old/gone.png"]})"));
    QCOMPARE(state->references().size(), 2);
    const UploadedReferenceImage &kept = state->references().at(1);
    QCOMPARE(kept.storageKey, u"old/kept.png"_s);
    // Only the key and URL are known for an image found this way, so the type stays general and
    // the name is the last part of the key.
    QCOMPARE(kept.mimeType, u"image/*"_s);
    QCOMPARE(kept.name, u"kept.png"_s);
    QCOMPARE(kept.url, std::optional<QString>(u"https://cdn.test/old/kept.png"_s));
    QCOMPARE(state->error(),
             std::optional<QString>(AppStrings::english().templateReferencesMissing(1)));
}

// Options are checked one by one: a value that cannot be used falls back by itself and does not
// discard the rest of the template.
void TestImageReuse::iconTemplateOptions()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    awaitTask(state->applyGenerationTemplate(templateArtifact(
        R"({"model": "lite", "scenario": "icon_maker", "prompt": "owl",
            "params": {"output_size": "landscape"},
            "scenario_config": {"assetType": "ui_icon", "stylePresetKey": "glass",
              "palette": {"mode": "custom", "colors": ["#a1b2c3", "#A1B2C3", "teal", "#000000"]},
              "background": "transparent", "safeArea": "generous"}})")));
    const ImageScenarioSettings &s = state->settings();
    QCOMPARE(s.iconAssetType, u"ui_icon"_s);
    // "glass" is not taken over, so the style falls back, while the asset type beside it is kept.
    QCOMPARE(s.iconStyle, u"rounded_outline"_s);
    QCOMPARE(s.iconPalette, u"custom"_s);
    // Colours are converted to upper case before duplicates are removed, so the first two entries
    // become one. "teal" is not a hex colour and is dropped, leaving two of the four.
    QCOMPARE(s.iconColors, (QStringList{u"#A1B2C3"_s, u"#000000"_s}));
    // The lite model has no transparent background.
    QCOMPARE(s.iconBackground, u"solid"_s);
    // The template gives no detail level, so this is the default.
    QCOMPARE(s.iconDetail, u"simple"_s);
    QCOMPARE(s.iconSafeArea, u"generous"_s);
    // Icons offer square presets only.
    QCOMPARE(state->outputPreset()->key, u"square"_s);
}

// The role decides where a reference goes. gallery/a.png appears twice: as the composition it is
// left out, as the model identity it becomes the model image. Only the product remains in the
// reference list.
void TestImageReuse::stylingTemplateRoles()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    awaitTask(state->applyGenerationTemplate(templateArtifact(
        R"({"model": "studio", "scenario": "virtual_styling", "prompt": "walk", "count": 3,
            "references": [{"storage_key": "gallery/a.png", "role": "composition_source"},
                           {"storage_key": "gallery/b.png", "role": "product_primary"},
                           {"storage_key": "gallery/a.png", "role": "model_identity"}],
            "scenario_config": {"modelSource": "reference", "sceneKey": "hotel_lobby",
                                "lightingKey": "golden_hour", "productCategory": "socks"}})")));
    const ImageScenarioSettings &s = state->settings();
    QCOMPARE(state->references().size(), 1);
    QCOMPARE(state->references().constFirst().storageKey, u"gallery/b.png"_s);
    QCOMPARE(s.stylingModelReference->storageKey, u"gallery/a.png"_s);
    // The restored model image counts as already assessed, so the restore needs no new analysis.
    QCOMPARE(s.stylingModelAssessment, u"supported_adult"_s);
    QCOMPARE(s.stylingModelSource, u"reference"_s);
    QCOMPARE(s.stylingScenes, QStringList{u"hotel_lobby"_s});
    QCOMPARE(s.stylingLightings, QStringList{u"golden_hour"_s});
    QCOMPARE(s.stylingProductCategory, u"socks"_s);
    // The template asks for 3, but a restored styling look is a single image, so both counts
    // become 1.
    QCOMPARE(s.stylingLookCount, qint64(1));
    QCOMPARE(s.count, qint64(1));

    // Without the model image, a "reference" source falls back to "smart".
    awaitTask(state->applyGenerationTemplate(templateArtifact(
        R"({"model": "studio", "scenario": "virtual_styling",
            "references": [{"storage_key": "gallery/b.png", "role": "product_primary"}],
            "scenario_config": {"modelSource": "reference"}})")));
    // The first restore left a model image and a finished assessment behind. Both must be cleared,
    // or the earlier person would carry over into this template.
    QCOMPARE(state->settings().stylingModelSource, u"smart"_s);
    QVERIFY(!state->settings().stylingModelReference);
    QCOMPARE(state->settings().stylingModelAssessment, u"idle"_s);
}

// Checks the shared colour parser directly: six hex digits after a hash, returned in upper case,
// with an empty result for anything else.
void TestImageReuse::hexColors()
{
    QCOMPARE(ImageOptionKeys::hexColor(Json("#a1b2c3")), std::optional<QString>(u"#A1B2C3"_s));
    // In many regular expression dialects the end anchor also matches before a final newline, so
    // this input needs a check of its own.
    QCOMPARE(ImageOptionKeys::hexColor(Json("#a1b2c3\n")), std::nullopt);
    QCOMPARE(ImageOptionKeys::hexColor(Json("a1b2c3")), std::nullopt);
    QCOMPARE(ImageOptionKeys::hexColor(Json(7)), std::nullopt);
    // Seven entries hold six different colours. The repeated #111111 takes no place, and the list
    // ends at five, so #666666 is cut off.
    QCOMPARE(
        ImageOptionKeys::hexColors(Json::parse(
            R"(["#111111", "#222222", "#333333", "#111111", "#444444", "#555555", "#666666"])")),
        (QStringList{u"#111111"_s, u"#222222"_s, u"#333333"_s, u"#444444"_s, u"#555555"_s}));
    // A bare string is not treated as a list of one colour; only an array gives results.
    QVERIFY(ImageOptionKeys::hexColors(Json("#111111")).isEmpty());
}

QTEST_MAIN(TestImageReuse)
#include "tst_image_reuse.moc"
