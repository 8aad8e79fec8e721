/*
 * Exercises the state behind the image creation page without its widgets, against the fake
 * service, session and jobs of ImageStateFixture. A test takes either a fresh state from
 * makeState() or one that has loaded its workspace from loadedState(), changes it through its
 * setters and reads the derived values back. Answers that the first load should see have to be
 * routed before loadedState(). Most tests then wait until loading() is false, so that the load
 * cannot interfere with what they set. The fixture is declared before the state, so the state is
 * destroyed first, while the services it uses still exist.
 */
#include "image_state_fixture.h"

#include "core/api/api_request_exception.h"
#include "core/detached_task.h"
#include "core/http/http_exception.h"
#include "core/reporting/reported_content_controller.h"

#include "support/json_compare.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace ImageStudio;

namespace {

// The storage key serves as the name too, which is enough for tests that only count or compare
// references.
UploadedReferenceImage reference(const QString &key)
{
    return UploadedReferenceImage{.storageKey = key, .mimeType = u"image/png"_s, .name = key};
}

// Numbered from 1: a count of 2 gives refs/1.png and refs/2.png, and 0 gives an empty list.
QList<UploadedReferenceImage> references(int count)
{
    QList<UploadedReferenceImage> list;
    for (int i = 1; i <= count; ++i)
        list.append(reference(u"refs/%1.png"_s.arg(i)));
    return list;
}

// Builds an API failure that has an HTTP failure as its cause. Only a bad response carries a
// status, here 500, because the other kinds never got an answer from the server. friendlyError()
// has to tell the kinds apart by that cause.
ApiRequestException transportFailure(HttpFailureKind kind, const QString &message)
{
    return ApiRequestException(message,
                               kind == HttpFailureKind::badResponse ? std::optional<int>(500)
                                                                    : std::nullopt,
                               std::nullopt,
                               {},
                               HttpException(kind, "GET", QUrl(u"http://127.0.0.1/api"_s)));
}

} // namespace

// Lets an exception pointer travel through the test table, which stores its cells as meta types.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::exception_ptr)

// The image page's state: its fields, the workspace load, scenario and model choice, the
// derived values that enable the controls, and the failure messages.
class TestImagePageState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialValues();
    void localeFollowsTheTable();
    void signedOutLoadsNothing();
    void workspaceLoad();
    void loadEndsAfterAFailedHiddenListSync();
    void failedLoadKeepsTheCatalogue();
    void reloadAfterTheModelWentAway();
    void scenarioChangeIsOneUpdateAndResets();
    void resetWithoutNotifyEmitsNothing();
    void iconModelWithoutReferencesDropsThem();
    void transparentBackgroundFollowsTheModel();
    void readOnlyMember();
    void referenceLimit_data();
    void referenceLimit();
    void requiredInput_data();
    void requiredInput();
    void virtualModelReadiness();
    void stylingModelsNeedRoomForTheModelImage();
    void friendlyError_data();
    void friendlyError();
    void scopeControllerReplacesTheOwnOne();
    void closeRetiresRunsAndReleases();
};

// Pins the values of a state that has not been started, so nothing here comes from the service.
// The settings matter twice, because a change of scenario returns to the same defaults.
void TestImagePageState::initialValues()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.makeState();
    QVERIFY(state->prompt().isEmpty());
    QVERIFY(!state->loading());
    QVERIFY(!state->pickingReference());
    QVERIFY(!state->uploadingReference());
    QVERIFY(!state->generating());
    QVERIFY(!state->savingImage());
    QCOMPARE(state->generationToken(), qint64(0));
    QVERIFY(!state->modelsLoaded());
    QVERIFY(state->models().isEmpty());
    QVERIFY(!state->selectedModel());
    QCOMPARE(state->scenario(), ImageScenario::textToImage);
    // An empty object and not null, so a parameter can be looked up before any model is chosen.
    QCOMPARE_JSON(state->params(), Json::object());
    QVERIFY(!state->outputPreset());
    QVERIFY(state->references().isEmpty());
    QVERIFY(state->results().isEmpty());
    QVERIFY(state->batchItems().isEmpty());
    QVERIFY(state->artifacts().isEmpty());
    QVERIFY(!state->artifactCursor());
    QVERIFY(!state->artifactsHasMore());
    QCOMPARE(state->historyPage(), 0);
    QVERIFY(!state->loadingMoreArtifacts());
    QVERIFY(!state->error());
    QCOMPARE(state->gallerySource(), u"all"_s);
    QCOMPARE(state->gallerySearch(), QString());
    QCOMPARE(state->galleryLayout(), u"comfortable"_s);
    QCOMPARE(state->iconPreviewBackground(), u"light"_s);
    const ImageScenarioSettings &s = state->settings();
    QCOMPARE(s.count, qint64(1));
    QCOMPARE(s.reshootScene, u"all_white"_s);
    QCOMPARE(s.variationTypes, QStringList{u"lighting"_s});
    QCOMPARE(s.iconAssetType, u"app_icon"_s);
    QCOMPARE(s.iconStyle, u"gradient_glyph"_s);
    QCOMPARE(s.iconPalette, u"auto"_s);
    QVERIFY(s.iconColors.isEmpty());
    QCOMPARE(s.iconBackground, u"solid"_s);
    QCOMPARE(s.iconDetail, u"balanced"_s);
    QCOMPARE(s.iconSafeArea, u"standard"_s);
    QCOMPARE(s.merchProducts, QStringList{u"t_shirt"_s});
    QVERIFY(s.merchProductColors.isEmpty());
    QVERIFY(s.merchBrandColors.isEmpty());
    QCOMPARE(s.merchStyle, u"minimal"_s);
    QCOMPARE(s.merchApplication, u"auto"_s);
    QCOMPARE(s.merchPlacement, u"auto"_s);
    QCOMPARE(s.merchScene, u"studio"_s);
    QCOMPARE(s.merchBaseColor, u"auto"_s);
    QCOMPARE(s.stylingProductCategory, u"bag"_s);
    QCOMPARE(s.stylingApparelKind, u"top"_s);
    QCOMPARE(s.stylingMakeup, u"auto"_s);
    // With this source no picture of a person is needed, so styling is ready from the start; see
    // virtualModelReadiness().
    QCOMPARE(s.stylingModelSource, u"smart"_s);
    QCOMPARE(s.stylingModelPresetId, u"look_01"_s);
    QVERIFY(!s.stylingModelReference);
    QCOMPARE(s.stylingModelAssessment, u"idle"_s);
    QCOMPARE(s.stylingScenes, QStringList{u"warm_studio"_s});
    QCOMPARE(s.stylingLightings, QStringList{u"auto"_s});
    QCOMPARE(s.stylingLookCount, qint64(4));
    QVERIFY(s.merchBrandName.isEmpty() && s.merchSlogan.isEmpty() && s.iconBrandName.isEmpty());
}

// The locale is derived from the string table in use, so replacing the table changes both, with a
// single signal.
void TestImagePageState::localeFollowsTheTable()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.makeState();
    QCOMPARE(state->locale(), u"en"_s);
    QSignalSpy changes(state.get(), &ImageCreationPageState::changed);
    state->setStrings(AppStrings::chinese());
    QCOMPARE(state->locale(), u"zh"_s);
    QCOMPARE(changes.count(), 1);
    QVERIFY(state->texts().isChinese());
}

void TestImagePageState::signedOutLoadsNothing()
{
    ImageStateFixture fixture(false);
    const std::unique_ptr<ImageCreationPageState> state = fixture.makeState();
    state->start();
    // Gives a request time to reach the fake service, so that an empty list below means none was
    // sent and not that it was looked for too early.
    fixture.settleRequests();
    QVERIFY(!state->modelsLoaded());
    QVERIFY(state->models().isEmpty());
    QVERIFY(fixture.session.service.requests("GET", "/api/media/models").isEmpty());
    QVERIFY(!state->loading());
}

void TestImagePageState::workspaceLoad()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QVERIFY(state->modelsLoaded());
    // The models can be in place before the rest of the workspace, so the end of the load is
    // awaited separately.
    QTRY_VERIFY(!state->loading());
    QCOMPARE(state->models().size(), 2);
    QCOMPARE(state->selectedModel()->id, u"studio"_s);
    // These are the defaults of the selected model. The exact comparison also shows that the
    // output format is not among them: it is held apart, in outputPreset().
    QCOMPARE_JSON(state->params(), Json::parse(R"({"quality": "standard", "steps": 30})"));
    QCOMPARE(state->outputPreset()->key, u"square"_s);
    QCOMPARE(state->artifacts().size(), 2);
    // The cursor points to the next page of artifacts, which is why more are reported below.
    QCOMPARE(state->artifactCursor(), std::optional<QString>(u"c2"_s));
    QVERIFY(state->artifactsHasMore());
    QVERIFY(!state->error());
    QVERIFY(state->ownsReportedContent());
}

// A failure of the content reports request must not keep the page loading or cost it the models;
// only the hidden list itself stays unloaded.
void TestImagePageState::loadEndsAfterAFailedHiddenListSync()
{
    ImageStateFixture fixture;
    // Set before loadedState(), because that call starts the load that should fail.
    fixture.session.service.route(
        "GET", "/api/content-reports", FakeResponse::error(500, u"boom"_s, u"Broken"_s));
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QVERIFY(state->modelsLoaded());
    QTRY_VERIFY(!state->loading());
    QVERIFY(!state->reportedContent()->isLoaded());
    QCOMPARE(state->models().size(), 2);
}

void TestImagePageState::failedLoadKeepsTheCatalogue()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    fixture.session.service.route(
        "GET", "/api/media/models", FakeResponse::error(503, u"down"_s, u"Catalogue is down"_s));
    runDetached(state->loadWorkspace());
    // Checked without a retry: loadWorkspace() has to raise the flag before it first waits for an
    // answer, or the controls would stay usable for a moment.
    QVERIFY(state->loading());
    QTRY_VERIFY(!state->loading());
    QCOMPARE(state->error(), std::optional<QString>(u"Catalogue is down"_s));
    // The failed reload reports the server's message but leaves the earlier models and artifacts
    // in place, so the page does not go blank.
    QCOMPARE(state->models().size(), 2);
    QCOMPARE(state->artifacts().size(), 2);
}

void TestImagePageState::reloadAfterTheModelWentAway()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    state->selectModel(u"lite"_s);
    QCOMPARE(state->selectedModel()->id, u"lite"_s);
    Json catalogue = ImageStateFixture::catalogue();
    // Index 1 is "lite", the model just selected, so the next load no longer finds it and has to
    // fall back to the one that is left.
    catalogue["models"]["image"].erase(1);
    fixture.session.service.route("GET", "/api/media/models", FakeResponse::json(catalogue));
    runDetached(state->loadWorkspace());
    QTRY_VERIFY(!state->loading());
    QCOMPARE(state->selectedModel()->id, u"studio"_s);

    // A model that is still there stays chosen, with its defaults back.
    state->setParams(Json{{"quality", "hd"}});
    runDetached(state->loadWorkspace());
    QTRY_VERIFY(!state->loading());
    QCOMPARE(state->selectedModel()->id, u"studio"_s);
    // The reload puts the defaults back even though the model is the same, so the "hd" set above
    // is lost.
    QCOMPARE_JSON(state->params()["quality"], Json("standard"));
}

// Changes the scenario of a state whose fields are filled in, and checks what is cleared, what
// stays and how many signals that takes.
void TestImagePageState::scenarioChangeIsOneUpdateAndResets()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    // Three references would fit the new scenario too, whose limit is 10 with this model, so their
    // loss below comes from the reset and not from the limit.
    state->setReferences(references(3));
    state->setPrompt(u"A lamp"_s);
    ImageScenarioSettings settings = state->settings();
    settings.count = 3;
    settings.reshootScene = u"beach"_s;
    settings.merchBrandName = u"Acme"_s;
    settings.stylingLookCount = 2;
    state->setSettings(settings);
    state->setGallerySearch(u"cat"_s);
    const qint64 token = state->generationToken();

    // Attached only now, so the signals of the setters above are not counted.
    QSignalSpy changes(state.get(), &ImageCreationPageState::changed);
    state->selectScenario(ImageScenario::productReshoot);
    // References, settings, prompt and token all change, yet listeners are told once and never see
    // a half-changed state.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(state->scenario(), ImageScenario::productReshoot);
    QVERIFY(state->references().isEmpty());
    QCOMPARE(state->settings(), ImageScenarioSettings());
    QVERIFY(state->prompt().isEmpty());
    // The gallery search does not belong to the scenario, so it survives.
    QCOMPARE(state->gallerySearch(), u"cat"_s);
    // A higher token marks runs started under the old scenario as out of date.
    QVERIFY(state->generationToken() > token);
    QCOMPARE(state->selectedModel()->id, u"studio"_s);
}

void TestImagePageState::resetWithoutNotifyEmitsNothing()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    state->setPrompt(u"Keep me"_s);
    ImageScenarioSettings settings = state->settings();
    settings.iconStyle = u"glass"_s;
    state->setSettings(settings);
    QSignalSpy changes(state.get(), &ImageCreationPageState::changed);
    // With both arguments false the prompt stays and no signal is sent, but the settings still go
    // back to their defaults. The call without arguments further down does clear the prompt and
    // emits once.
    state->resetScenarioControls(false, false);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(state->prompt(), u"Keep me"_s);
    QCOMPARE(state->settings().iconStyle, u"gradient_glyph"_s);
    state->resetScenarioControls();
    QCOMPARE(changes.count(), 1);
    QVERIFY(state->prompt().isEmpty());
}

void TestImagePageState::iconModelWithoutReferencesDropsThem()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    state->selectScenario(ImageScenario::iconMaker);
    // The limit depends on scenario and model together: 4 for icons with "studio", 0 with "lite",
    // which takes no references.
    QCOMPARE(state->referenceLimit(), 4);
    state->setReferences(references(2));
    state->selectModel(u"lite"_s);
    QCOMPARE(state->referenceLimit(), 0);
    // The two references are dropped as soon as the model changes, so none can be left over for a
    // model that cannot take them.
    QVERIFY(state->references().isEmpty());
}

void TestImagePageState::transparentBackgroundFollowsTheModel()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    state->selectScenario(ImageScenario::iconMaker);
    ImageScenarioSettings settings = state->settings();
    settings.iconBackground = u"transparent"_s;
    state->setSettings(settings);
    // Choosing a model that supports transparency leaves the setting alone.
    state->selectModel(u"studio"_s);
    QCOMPARE(state->settings().iconBackground, u"transparent"_s);
    state->selectModel(u"lite"_s);
    QCOMPARE(state->settings().iconBackground, u"solid"_s);
    state->selectModel(u"studio"_s);
    // The change to "solid" is written into the settings, so going back to "studio" does not bring
    // the transparent background back.
    QCOMPARE(state->settings().iconBackground, u"solid"_s);
}

void TestImagePageState::readOnlyMember()
{
    ImageStateFixture fixture(true, u"readonly"_s);
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    state->setPrompt(u"A red kite"_s);
    // The input is complete, so the member's role is the only thing left that can stop the run.
    QVERIFY(state->hasRequiredInput());
    QVERIFY(state->readOnly());
    // Called directly, past any disabled button: the state itself has to refuse, without creating
    // a job.
    runDetached(state->generate());
    fixture.settleRequests();
    QVERIFY(!state->generating());
    QVERIFY(fixture.jobs.jobIds().isEmpty());

    ImageStateFixture owner;
    // The temporary state ends with this statement, while its fixture lives until the end of the
    // function.
    QVERIFY(!owner.makeState()->readOnly());
}

// The same model allows a different number of references in each kind of work: 10 in the general
// cases, 4 for icons, merchandise and styling, and 1 where a single picture is altered.
void TestImagePageState::referenceLimit_data()
{
    QTest::addColumn<ImageScenario>("scenario");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("limit");
    QTest::newRow("text to image") << ImageScenario::textToImage << u"studio"_s << 10;
    QTest::newRow("reshoot") << ImageScenario::productReshoot << u"studio"_s << 10;
    QTest::newRow("expand") << ImageScenario::expandImage << u"studio"_s << 1;
    QTest::newRow("vary") << ImageScenario::varyImage << u"studio"_s << 1;
    QTest::newRow("icon with references") << ImageScenario::iconMaker << u"studio"_s << 4;
    QTest::newRow("icon without") << ImageScenario::iconMaker << u"lite"_s << 0;
    // "none" is not the id of a model in the catalogue, so the selection is empty and the limit is
    // 0.
    QTest::newRow("icon, no model") << ImageScenario::iconMaker << u"none"_s << 0;
    QTest::newRow("merch") << ImageScenario::brandMerch << u"studio"_s << 4;
    QTest::newRow("styling") << ImageScenario::virtualStyling << u"studio"_s << 4;
}

void TestImagePageState::referenceLimit()
{
    QFETCH(ImageScenario, scenario);
    QFETCH(QString, model);
    QFETCH(int, limit);
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    state->selectScenario(scenario);
    // Selected after the scenario, so that the change of scenario cannot replace the model the row
    // asks for.
    state->selectModel(model);
    QCOMPARE(state->referenceLimit(), limit);
}

// Each row gives a scenario, a number of references, a prompt and the variation types, and says
// whether that is enough to generate. Variation types make a difference only in the rows for
// varying an image; elsewhere they keep their default.
void TestImagePageState::requiredInput_data()
{
    QTest::addColumn<ImageScenario>("scenario");
    QTest::addColumn<int>("referenceCount");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("variations");
    QTest::addColumn<bool>("ready");
    const QStringList lighting{u"lighting"_s};
    QTest::newRow("text, prompt") << ImageScenario::textToImage << 0 << u"kite"_s << lighting
                                  << true;
    // Two references do not make up for a prompt of blanks, and in the next row a prompt does not
    // make up for a missing reference.
    QTest::newRow("text, blank") << ImageScenario::textToImage << 2 << u"  "_s << lighting << false;
    QTest::newRow("reshoot, no reference")
        << ImageScenario::productReshoot << 0 << u"x"_s << lighting << false;
    QTest::newRow("reshoot, no prompt")
        << ImageScenario::productReshoot << 1 << QString() << lighting << true;
    QTest::newRow("vary, types") << ImageScenario::varyImage << 1 << QString() << lighting << true;
    // Varying needs either a type or a prompt besides the picture. Here both are missing; the next
    // row adds only the prompt "warmer" and is ready.
    QTest::newRow("vary, no types, no prompt")
        << ImageScenario::varyImage << 1 << QString() << QStringList() << false;
    QTest::newRow("vary, no types, prompt")
        << ImageScenario::varyImage << 1 << u"warmer"_s << QStringList() << true;
    QTest::newRow("expand, prompt")
        << ImageScenario::expandImage << 1 << u"wider"_s << lighting << true;
    // Expanding needs a prompt as well as the picture, unlike the reshoot, which is ready without
    // one.
    QTest::newRow("expand, blank")
        << ImageScenario::expandImage << 1 << QString() << lighting << false;
    QTest::newRow("icon, no reference")
        << ImageScenario::iconMaker << 0 << u"owl"_s << lighting << true;
    QTest::newRow("merch") << ImageScenario::brandMerch << 1 << QString() << lighting << true;
    QTest::newRow("merch, no reference")
        << ImageScenario::brandMerch << 0 << QString() << lighting << false;
    QTest::newRow("styling, smart")
        << ImageScenario::virtualStyling << 1 << QString() << lighting << true;
}

void TestImagePageState::requiredInput()
{
    QFETCH(ImageScenario, scenario);
    QFETCH(int, referenceCount);
    QFETCH(QString, prompt);
    QFETCH(QStringList, variations);
    QFETCH(bool, ready);
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    // Has to come first, because choosing a scenario clears the references, the prompt and the
    // settings made below.
    state->selectScenario(scenario);
    state->setReferences(references(referenceCount));
    state->setPrompt(prompt);
    // Settings are changed as a whole: copy them, alter the copy and hand it back.
    ImageScenarioSettings settings = state->settings();
    settings.variationTypes = variations;
    state->setSettings(settings);
    QCOMPARE(state->hasRequiredInput(), ready);
}

void TestImagePageState::virtualModelReadiness()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    state->selectScenario(ImageScenario::virtualStyling);
    state->setReferences(references(1));
    // The default source is "smart", which needs no picture of a model, so one product reference
    // is enough.
    QVERIFY(state->virtualModelReady());
    QVERIFY(state->hasRequiredInput());
    ImageScenarioSettings settings = state->settings();
    settings.stylingModelSource = u"reference"_s;
    settings.stylingModelReference = reference(u"people/ana.png"_s);
    // A picture is present but its assessment rules it out, and that blocks the whole input, not
    // just the model part.
    settings.stylingModelAssessment = u"unsupported"_s;
    state->setSettings(settings);
    QVERIFY(!state->virtualModelReady());
    QVERIFY(!state->hasRequiredInput());
    settings.stylingModelAssessment = u"supported_adult"_s;
    state->setSettings(settings);
    QVERIFY(state->virtualModelReady());
    // The favourable assessment is still set, but without the picture it counts for nothing.
    settings.stylingModelReference.reset();
    state->setSettings(settings);
    QVERIFY(!state->virtualModelReady());
}

// The picture of the person is sent along with the product references, so it takes up one of the
// places a model has.
void TestImagePageState::stylingModelsNeedRoomForTheModelImage()
{
    ImageStateFixture fixture;
    Json catalogue = ImageStateFixture::catalogue();
    // "pair" accepts two references, which puts it exactly at the border: two products fit, and
    // two products and a person do not.
    catalogue["models"]["image"].push_back(Json::parse(
        R"({"id": "pair", "supports_reference_image": true, "max_reference_images": 2})"));
    fixture.session.service.route("GET", "/api/media/models", FakeResponse::json(catalogue));
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    state->selectScenario(ImageScenario::virtualStyling);
    state->setReferences(references(2));
    // Asks the state anew on each call, so the same helper shows the list before and after the
    // person's picture is added.
    const auto ids = [&state] {
        QStringList list;
        for (const ImageModelInfo &model : state->compatibleModels())
            list.append(model.id);
        return list;
    };
    // "lite" is missing because it takes no styling; "pair" is in, since 2 references fit its
    // limit of 2.
    QCOMPARE(ids(), (QStringList{u"studio"_s, u"pair"_s}));
    ImageScenarioSettings settings = state->settings();
    settings.stylingModelReference = reference(u"people/ana.png"_s);
    state->setSettings(settings);
    // Now 2 + 1 = 3 places are needed and "pair" drops out. The source is still "smart" at this
    // point, so the presence of the picture alone is what counts.
    QCOMPARE(ids(), QStringList{u"studio"_s});
}

// Pairs a failure and a language with the text the user should see. Time-outs share one message
// and so do failed connections, while a server's or the engine's own message is passed on.
void TestImagePageState::friendlyError_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("message");
    const QString billing = AppStrings::english().billingRequiredMessage();
    // Takes the error by its own type, because make_exception_ptr() copies the static type:
    // through a base class the billing and login failures would lose what sets them apart.
    const auto ptr = [](auto error) {
        return std::make_exception_ptr(error);
    };
    // Missing billing and missing credits lead to the same message from the string table.
    QTest::newRow("billing") << ptr(ApiBillingRequiredException(std::nullopt, std::nullopt))
                             << false << billing;
    QTest::newRow("credits") << ptr(ApiInsufficientCreditsException(std::nullopt, std::nullopt))
                             << true << AppStrings::chinese().billingRequiredMessage();
    // The text of a failure that did not come from the API, here "x", is not shown; a general
    // message takes its place.
    QTest::newRow("not an API failure")
        << ptr(std::runtime_error("x")) << false << u"Image generation failed. Please try again."_s;
    QTest::newRow("not an API failure, zh")
        << ptr(std::runtime_error("x")) << true << u"图片生成失败，请重试。"_s;
    QTest::newRow("connection time-out")
        << ptr(transportFailure(HttpFailureKind::connectionTimeout, u"Connection timed out"_s))
        << false << u"Connection timed out"_s;
    // The failure's own text "x" is replaced by the message for time-outs in the chosen language.
    QTest::newRow("send time-out")
        << ptr(transportFailure(HttpFailureKind::sendTimeout, u"x"_s)) << true << u"连接超时"_s;
    QTest::newRow("receive time-out")
        << ptr(transportFailure(HttpFailureKind::receiveTimeout, u"x"_s)) << false
        << u"Connection timed out"_s;
    const QString cannotConnect =
        u"Could not connect to the server. Check your network and try again."_s;
    QTest::newRow("certificate") << ptr(transportFailure(HttpFailureKind::badCertificate, u"x"_s))
                                 << false << cannotConnect;
    QTest::newRow("connection error")
        << ptr(transportFailure(HttpFailureKind::connectionError, u"refused"_s)) << false
        << cannotConnect;
    // A failure of unknown kind is treated as a failed connection.
    QTest::newRow("unclassified") << ptr(transportFailure(HttpFailureKind::unknown, u"x"_s))
                                  << false << cannotConnect;
    // The server did answer, so its own explanation is more use than a general text.
    QTest::newRow("bad response shows the server's message")
        << ptr(transportFailure(HttpFailureKind::badResponse, u"Prompt rejected"_s)) << false
        << u"Prompt rejected"_s;
    QTest::newRow("cancelled") << ptr(transportFailure(HttpFailureKind::cancel,
                                                       u"owner_destroyed"_s))
                               << false << u"owner_destroyed"_s;
    QTest::newRow("login required")
        << ptr(ApiLoginRequiredException()) << false << u"Login required"_s;
    // There is no HTTP cause to classify, so the message is shown as it is.
    QTest::newRow("engine's own") << ptr(ApiRequestException(u"Job failed"_s)) << false
                                  << u"Job failed"_s;
}

void TestImagePageState::friendlyError()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(bool, chinese);
    QFETCH(QString, message);
    ImageStateFixture fixture;
    // A state that was never started will do, since the message depends only on the failure and
    // the string table.
    const std::unique_ptr<ImageCreationPageState> state = fixture.makeState();
    state->setStrings(chinese ? AppStrings::chinese() : AppStrings::english());
    QCOMPARE(state->friendlyError(failure), message);
}

void TestImagePageState::scopeControllerReplacesTheOwnOne()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    // A QPointer becomes null when its object is destroyed, which lets the test see that the
    // state's own controller is gone right after the replacement.
    QPointer<ReportedContentController> own = state->reportedContent();
    QVERIFY(own);
    // Declared after the state and so destroyed before it. The close() below makes the state let
    // go of it in time.
    ReportedContentController scope(*fixture.session.controller,
                                    fixture.session.config.apiBaseUrl,
                                    *fixture.session.preferences);
    state->useScopeController(&scope);
    QVERIFY(!own);
    QCOMPARE(state->reportedContent(), &scope);
    QVERIFY(!state->ownsReportedContent());
    QSignalSpy changes(state.get(), &ImageCreationPageState::changed);
    Q_EMIT scope.changed();
    // The state passes the controller's signal on as its own, so listeners need to follow only the
    // state.
    QCOMPARE(changes.count(), 1);
    state->close();
    // Not owned: the scope's controller stays, and the closed state no longer follows it.
    QVERIFY(!state->reportedContent());
    Q_EMIT scope.changed();
    QCOMPARE(changes.count(), 1);
}

// Closing deletes the controller the state owns and raises the generation token, so a run still
// under way can tell that it is out of date.
void TestImagePageState::closeRetiresRunsAndReleases()
{
    ImageStateFixture fixture;
    const std::unique_ptr<ImageCreationPageState> state = fixture.loadedState();
    QTRY_VERIFY(!state->loading());
    QPointer<ReportedContentController> own = state->reportedContent();
    const qint64 token = state->generationToken();
    state->close();
    QVERIFY(!state->isOpen());
    QVERIFY(!own);
    QVERIFY(state->generationToken() > token);
}

QTEST_MAIN(TestImagePageState)
#include "tst_image_page_state.moc"
