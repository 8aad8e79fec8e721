/*
 * Checks that the video settings card and the page state stay in step over durations, advanced
 * parameters, model choice, keyframe model and audio option. A test that needs the page builds its
 * own SettingsHarness, which serves a small catalogue from a fake service and finishes loading
 * before the test body runs. The test then acts through simulated clicks and keys or straight on
 * the state, and reads the outcome from the widgets, the state's Json parameters or both. The
 * data-driven tests call static helpers and need no page.
 */
#include "video_page_harness.h"

#include "features/video/page/video_parameter_field.h"
#include "features/video/page/video_settings_card.h"

#include "platform/controls/segmented_selector.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// "tuned": durations 15, 10, 5 and four advanced parameters; "mute": a text audio flag, so
// it makes no audio of its own.
Json settingsCatalogue()
{
    // The orders and defaults matter to the tests. tuned lists its durations downwards, so sorting
    // would show, and its defaults 10 and 24 are not first in their lists, so they can't be
    // confused with a fallback to the first entry. seed has no default. Two image models are
    // needed so that the keyframe model can be changed.
    return Json::parse(R"({"models": {"video": [
        {"id": "tuned", "label": "Tuned", "is_default": true,
         "studio_schema": {"mediaParams": [{"name": "first_frame", "media": "image", "required": true}]},
         "parameters": [{"name": "duration", "enum": [15, 10, 5], "default": 10},
                        {"name": "fps", "enum": [16, 24, 30], "default": 24},
                        {"name": "seed", "type": "integer"},
                        {"name": "cfgScale", "type": "number", "default": 0.5},
                        {"name": "generate_audio", "type": "boolean", "default": false}]},
        {"id": "mute", "label": "Mute",
         "studio_schema": {"mediaParams": [{"name": "image", "media": "image", "required": true}]},
         "parameters": [{"name": "duration", "enum": [5, 10, 15], "default": 5},
                        {"name": "generate_audio", "type": "string"}]}],
        "image": [{"id": "studio", "label": "Studio", "is_default": true, "studio_capabilities": {"productReshoot": true}},
                  {"id": "second", "label": "Second", "studio_capabilities": {"productReshoot": true}}]}})");
}

struct SettingsHarness : VideoPageHarness
{
    SettingsHarness()
    {
        // Routed before anything is awaited, because the tests count on tuned being selected once
        // the harness is built.
        session.service.route("GET", "/api/media/models", FakeResponse::json(settingsCatalogue()));
        waitLoaded();
        // Run to its end here, so that no test body starts with this load still in flight.
        awaitTask(page->state().loadWorkspace());
    }

    VideoSettingsCard *card() const
    {
        return find<VideoSettingsCard>(u"video-creation-settings-card"_s);
    }
    VideoCreationPageState &state() const { return page->state(); }
};

} // namespace

class TestVideoSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void durationReadings_data();
    void durationReadings();
    void choicesKeepTheirOrder();
    void desktopChipSetsEvenWhenChosen();
    void compactSegments();
    void parameterLabel_data();
    void parameterLabel();
    void numericEnumKeepsNumbers();
    void unparsableNumbersRemoveTheParameter();
    void keyframeModelChangeClearsKeyframes();
    void sameModelAgainResetsParameters();
    void audioOptionOnlyForNativeAudio();
};

void TestVideoSettings::durationReadings_data()
{
    // The column holds Json source text, which the test parses, so a row can tell the number 15
    // from the text "15".
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<int>("seconds");
    QTest::newRow("number 10") << u"{\"duration\": 10}"_s << 10;
    // The fraction is cut off: rounding would give 11.
    QTest::newRow("number 10.7") << u"{\"duration\": 10.7}"_s << 10;
    QTest::newRow("text 15") << u"{\"duration\": \"15\"}"_s << 15;
    // Text that is not a number reads as 5, the same as a missing duration.
    QTest::newRow("text auto") << u"{\"duration\": \"auto\"}"_s << 5;
    QTest::newRow("none") << u"{}"_s << 5;
}

void TestVideoSettings::durationReadings()
{
    QFETCH(QString, parameters);
    QFETCH(int, seconds);
    QCOMPARE(VideoCreationPageState::durationSecondsOf(Json::parse(parameters.toStdString())),
             seconds);
}

void TestVideoSettings::choicesKeepTheirOrder()
{
    SettingsHarness harness;
    QCOMPARE(harness.state().selectedModel()->id, u"tuned"_s);
    // The catalogue's own order is kept; a sorted list would be 5, 10, 15.
    QCOMPARE(harness.state().durationChoices(), QList<int>({15, 10, 5}));
    const QList<QPushButton *> chips = harness.card()->durationChips();
    QCOMPARE(chips.size(), 3);
    QCOMPARE(chips.at(0)->text(), u"15 sec"_s);
    // Index 1 is 10, the catalogue's default, not the first choice.
    QVERIFY(chips.at(1)->isChecked());
    QVERIFY(!chips.at(0)->isChecked());
    QCOMPARE(harness.find<QLabel>(u"desktop-video-seconds"_s)->text(), u"10 sec"_s);
}

void TestVideoSettings::desktopChipSetsEvenWhenChosen()
{
    SettingsHarness harness;
    // A text duration reads as 10; the chosen chip stores the number.
    Json parameters = harness.state().parameters();
    parameters["duration"] = "10";
    harness.state().setParameters(parameters);
    QPushButton *ten = harness.card()->durationChips().at(1);
    QVERIFY(ten->isChecked());
    QTest::mouseClick(ten, Qt::LeftButton);
    // Compared with a number, so the text "10" left untouched by the click would fail here.
    QVERIFY(harness.state().parameters()["duration"] == Json(10));
    QVERIFY(harness.card()->durationChips().at(1)->isChecked());
    QTest::mouseClick(harness.card()->durationChips().at(0), Qt::LeftButton);
    QCOMPARE(harness.state().durationSeconds(), 15);
    // The third flag alone is enough to disable the chips, including one that is not chosen.
    harness.state().setBusyForTesting(false, false, true, u"idle"_s);
    QVERIFY(!harness.card()->durationChips().at(2)->isEnabled());
}

void TestVideoSettings::compactSegments()
{
    SettingsHarness harness;
    // A width of 700 brings up the compact layout, and the zero wait lets pending events run
    // before the card is examined.
    harness.window.resize(700, 900);
    QTest::qWait(0);
    // The card shows with an image or a template on the compact layout.
    harness.state().selectEffectTemplate(harness.state().effectTemplates().first());
    QVERIFY(harness.card()->isVisible());
    SegmentedSelector *segments = harness.card()->durationSegments();
    QVERIFY(segments->isVisible());
    QVERIFY(harness.card()->modelField()->isVisible());
    // The field's object name carries the selected model's id, so a lookup by name also tells
    // which model is shown.
    QCOMPARE(harness.card()->modelField()->objectName(), u"video-model-tuned"_s);
    // Segments are keyed by the bare number as text, "10", where the desktop chips read "10 sec".
    QCOMPARE(segments->selected(), u"10"_s);
    QTest::mouseClick(segments->button(u"5"_s), Qt::LeftButton);
    QCOMPARE(harness.state().durationSeconds(), 5);
    QCOMPARE(segments->selected(), u"5"_s);
}

void TestVideoSettings::parameterLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::newRow("aspect_ratio") << u"aspect_ratio"_s << QString() << u"Aspect Ratio"_s;
    QTest::newRow("cfgScale") << u"cfgScale"_s << QString() << u"Cfg Scale"_s;
    // A run of underscores makes one space, not two.
    QTest::newRow("negative__prompt") << u"negative__prompt"_s << QString() << u"Negative Prompt"_s;
    QTest::newRow("spaced label") << u"seed"_s << u"  Seed  "_s << u"Seed"_s;
    // A label of blanks counts as no label, so the text is built from the name.
    QTest::newRow("blank label") << u"motion_bucket"_s << u"   "_s << u"Motion Bucket"_s;
}

void TestVideoSettings::parameterLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    // Only the null QString of the first rows becomes nullopt. The three blanks are not null, so
    // they reach parameterLabel as a given label.
    const std::optional<QString> given = label.isNull() ? std::nullopt : std::optional(label);
    QCOMPARE(VideoCreationPageState::parameterLabel(name, given), shown);
}

void TestVideoSettings::numericEnumKeepsNumbers()
{
    const QList<Json> values{Json(16), Json(24), Json(30)};
    QCOMPARE(VideoParameterField::shownEnumText(values, Json(24)), u"24"_s);
    // A value outside the list shows the first entry, not the nearest: 25 gives 16, although 24 is
    // closer.
    QCOMPARE(VideoParameterField::shownEnumText(values, Json(25)), u"16"_s);
    QCOMPARE(VideoParameterField::shownEnumText(values, std::nullopt), u"16"_s);

    SettingsHarness harness;
    QTest::mouseClick(harness.card()->advancedToggle(), Qt::LeftButton);
    // Fields are named model id, colon, parameter name, so equal parameters of two models stay
    // distinct.
    auto *fps = harness.page->findChild<VideoParameterField *>(u"tuned:fps"_s);
    QVERIFY(fps && fps->isVisible());
    QCOMPARE(fps->select()->value().toString(), u"24"_s);
    QCOMPARE(fps->select()->label(), u"Fps"_s);
    fps->select()->toggleMenu();
    QTRY_VERIFY(fps->select()->isMenuOpen());
    QCOMPARE(fps->select()->menu()->objectName(), u"video-creation-selection-modal"_s);
    fps->select()->toggleMenu();
    // What a choice in the menu hands on.
    harness.state().setParameter(u"fps"_s, Json(30));
    QVERIFY(harness.state().parameters()["fps"] == Json(30));
}

void TestVideoSettings::unparsableNumbersRemoveTheParameter()
{
    QVERIFY(VideoParameterField::parsedText(u"integer"_s, u"12"_s) == std::optional(Json(12)));
    // The whole text has to parse; 12a does not yield 12.
    QVERIFY(VideoParameterField::parsedText(u"integer"_s, u"12a"_s) == std::nullopt);
    QVERIFY(VideoParameterField::parsedText(u"number"_s, u"0.75"_s) == std::optional(Json(0.75)));
    QVERIFY(VideoParameterField::parsedText(u"number"_s, QString()) == std::nullopt);
    QVERIFY(VideoParameterField::parsedText(u"string"_s, u"x"_s) == std::optional(Json("x")));

    SettingsHarness harness;
    QTest::mouseClick(harness.card()->advancedToggle(), Qt::LeftButton);
    QLineEdit *seed = harness.page->findChild<VideoParameterField *>(u"tuned:seed"_s)->edit();
    QTest::keyClicks(seed, u"42"_s);
    QVERIFY(harness.state().parameters()["seed"] == Json(42));
    // The field now reads 42x. The parameter is removed rather than left at the last good value,
    // 42. The same line edit takes both rounds of typing, so it has to outlive the state changes
    // that the keys cause.
    QTest::keyClicks(seed, u"x"_s);
    QVERIFY(!harness.state().parameters().contains("seed"));
    QLineEdit *cfg = harness.page->findChild<VideoParameterField *>(u"tuned:cfgScale"_s)->edit();
    QCOMPARE(cfg->text(), u"0.5"_s);
    cfg->selectAll();
    // Emptying the field removes the parameter; the default 0.5 does not come back.
    QTest::keyClick(cfg, Qt::Key_Delete);
    QVERIFY(!harness.state().parameters().contains("cfgScale"));
    auto *audio = harness.page->findChild<VideoParameterField *>(u"tuned:generate_audio"_s);
    QVERIFY(audio->toggle());
    // The first toggle() returns the check box, the second flips it from the default false to
    // true.
    audio->toggle()->toggle();
    QVERIFY(harness.state().parameters()["generate_audio"] == Json(true));
}

void TestVideoSettings::keyframeModelChangeClearsKeyframes()
{
    SettingsHarness harness;
    VideoCreationPageState &state = harness.state();
    ModalSelectField *frames = harness.card()->frameModelField();
    QVERIFY(frames->isVisible());
    QCOMPARE(frames->objectName(), u"frame-model-studio"_s);
    // Sets the status to ready first, so that idle below can only come from the model change.
    state.setBusyForTesting(false, false, false, u"ready"_s);
    state.chooseFrameModel(u"second"_s);
    QCOMPARE(state.frameModel()->id, u"second"_s);
    QCOMPARE(state.keyframeStatus(), u"idle"_s);
    QVERIFY(!state.firstKeyframe() && !state.endKeyframe() && !state.keyframeSignature());
    // The same field object takes the new name; it is not replaced.
    QCOMPARE(frames->objectName(), u"frame-model-second"_s);
    state.setBusyForTesting(false, false, true, u"idle"_s);
    QVERIFY(!frames->isEnabled());
}

void TestVideoSettings::sameModelAgainResetsParameters()
{
    SettingsHarness harness;
    VideoCreationPageState &state = harness.state();
    state.setParameter(u"fps"_s, Json(30));
    // Selecting the model already selected is not a no-op: fps goes from 30 back to its default
    // 24.
    state.selectModel(u"tuned"_s);
    QVERIFY(state.parameters()["fps"] == Json(24));
    QVERIFY(state.parameters()["duration"] == Json(10));
    state.selectModel(u"mute"_s);
    QCOMPARE(state.selectedModel()->id, u"mute"_s);
    // mute has no fps, so the value from tuned is not carried over.
    QVERIFY(!state.parameters().contains("fps"));
    QCOMPARE(harness.find<ModalSelectField>(u"video-model-mute"_s)->value().toString(), u"mute"_s);
}

void TestVideoSettings::audioOptionOnlyForNativeAudio()
{
    SettingsHarness harness;
    VideoCreationPageState &state = harness.state();
    // With a template selected the keyframe model field is hidden, whereas it is visible in a
    // fresh harness.
    state.selectEffectTemplate(state.effectTemplates().first());
    auto *audio = harness.find<ModalSelectField>(u"video-creation-audio"_s);
    // tuned has a boolean audio flag: the option shows and the flag leaves the advanced list.
    QVERIFY(state.showsAudioOption());
    QVERIFY(audio->isVisible());
    QVERIFY(!harness.card()->frameModelField()->isVisible());
    QVERIFY(std::ranges::none_of(state.advancedParameters(), [](const VideoParameter &p) {
        return p.name == u"generate_audio";
    }));
    state.setEffectGenerateAudio(true);
    QCOMPARE(audio->value().toBool(), true);
    // mute's flag is of type string, so it does not count as native audio: the option disappears,
    // though audio was just switched on, and the flag returns to the advanced list as an ordinary
    // parameter.
    state.selectModel(u"mute"_s);
    QVERIFY(!state.showsAudioOption());
    QVERIFY(!audio->isVisible());
    QVERIFY(std::ranges::any_of(state.advancedParameters(), [](const VideoParameter &p) {
        return p.name == u"generate_audio";
    }));
}

// The Q_OBJECT class is defined in this source file, so its moc output is included after it.
QTEST_MAIN(TestVideoSettings)
#include "tst_video_settings.moc"
