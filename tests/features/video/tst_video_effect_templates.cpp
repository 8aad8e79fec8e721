/*
 * Drives the effect template panel of the video creation page through a harness whose service
 * returns canned JSON, then checks the page state and the widgets together. A test picks a
 * template through the page state, or types into the panel's fields, and reads the effect back
 * from the other side. Each test builds its own harness, so no selection, text or route carries
 * over to the next. Prompts arrive through the event loop, so a test that needs one waits with
 * QTRY_VERIFY, while line fields are read straight after the choice.
 */
#include "video_page_harness.h"

#include "features/video/page/video_effect_templates_panel.h"
#include "features/video/page/video_text_model.h"

#include "platform/desktop/modal_select_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace VideoStudio;

namespace {

// Addresses in the raw texts escape their slashes, which moc would read as a comment.
Json templates(bool promptForT3)
{
    // The three entries differ on purpose: t1 allows no text lines and has no titles or preview,
    // t2 has both titles, a preview and three lines, and t3 comes without a prompt.
    Json list = Json::parse(R"({"templates": [
        {"id": "t1", "name": "Glow", "text_line_limit": 0, "prompt": "Glow prompt"},
        {"id": "t2", "name": "Drop", "title_en": "Drop in", "title_zh": "\u843d\u4e0b",
         "text_line_limit": 3, "prompt": "Drop prompt", "preview_url": "https:\/\/cdn.test/drop.mp4"},
        {"id": "t3", "name": "Spin", "text_line_limit": 1}]})");
    // Index 2 is t3, so the order of the list above must stay as it is. Adding the prompt turns
    // the failing case of promptRetry into a successful one.
    if (promptForT3)
        list["templates"][2]["prompt"] = "Spin prompt";
    return list;
}

struct PanelHarness : VideoPageHarness
{
    explicit PanelHarness(const AppStrings &texts = AppStrings::english(),
                          VantleBrightness brightness = VantleBrightness::Light)
        : VideoPageHarness(u"owner"_s, texts, brightness)
    {
        // The route has to be in place before the explicit load below, which is awaited so that a
        // test body starts with the three templates already in the state.
        session.service.route(
            "GET", "/api/media/video-effect-templates", FakeResponse::json(templates(false)));
        waitLoaded();
        awaitTask(page->state().loadEffectTemplates());
    }

    VideoEffectTemplatesPanel *panel() const
    {
        return find<VideoEffectTemplatesPanel>(u"video-creation-effect-templates"_s);
    }
    VideoCreationPageState &state() const { return page->state(); }
};

} // namespace

class TestVideoEffectTemplates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectorOptionsAndNames();
    void lineLimitZeroShowsNoLines();
    void untouchedLinesDoNotBlock();
    void editingTheThirdLineFillsTheOthers();
    void tooWideLineShowsTheHintAndBlocks();
    void sameTemplateAgainKeepsThePrompt();
    void customProductionStartsTheAnalysisOnce();
    void selectorDisabledWhileBusy();
    void promptRetry();
    void reloadDroppingTheTemplate();
    void screenshots_data();
    void screenshots();
};

void TestVideoEffectTemplates::screenshots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    QTest::newRow("en-light") << false << false;
    QTest::newRow("zh-dark") << true << true;
}

void TestVideoEffectTemplates::screenshots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    PanelHarness harness(chinese ? AppStrings::chinese() : AppStrings::english(),
                         dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // The choice goes through the state, not the selector widget, with the same string the
    // selector holds as the option's value.
    harness.state().chooseEffectTemplateOption(u"t2"_s);
    QTRY_VERIFY(harness.panel()->promptField()->isVisible());
    // This text is exactly 20 characters, the maximum length that
    // editingTheThirdLineFillsTheOthers reads from a line field of the same template.
    QTest::keyClicks(harness.panel()->lineFields().at(0), u"A line far too long!"_s);
    QTest::keyClicks(harness.panel()->lineFields().at(1), u"Fits"_s);
    // Runs the event loop briefly so that pending layout and paint work is done before the grab.
    QTest::qWait(20);
    // Saving a pixmap does not create folders, so the path has to exist first.
    QDir().mkpath(u"/tmp/shots/video"_s);
    // The row's tag goes into the file name, giving templates-en-light.png and
    // templates-zh-dark.png, so the rows do not overwrite each other. The pictures are not
    // compared with anything.
    harness.panel()->grab().save(
        u"/tmp/shots/video/templates-%1.png"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
}

void TestVideoEffectTemplates::selectorOptionsAndNames()
{
    PanelHarness harness;
    ModalSelectField *selector = harness.panel()->selector();
    QVERIFY(selector->isVisible());
    // Three templates plus the custom production entry, which comes first and has an empty string
    // as its value. That empty value is also the initial selection checked below.
    QCOMPARE(selector->options().size(), 4);
    QCOMPARE(selector->options().at(0).label, u"Custom production"_s);
    QCOMPARE(selector->options().at(0).value.toString(), QString());
    QCOMPARE(selector->options().at(1).label, u"Glow"_s);
    // The English title wins over the name "Drop", while t1 above has no titles and falls back to
    // its name.
    QCOMPARE(selector->options().at(2).label, u"Drop in"_s);
    QCOMPARE(selector->value().toString(), QString());
    // The second argument asks for Chinese. With false and no English title, the Chinese title is
    // used before the plain name; with true it is used even though an English title exists.
    VideoEffectTemplate only;
    only.name = u"n"_s;
    only.titleZh = u"\u4e2d"_s;
    QCOMPARE(VideoCreationPageState::effectTemplateDisplayName(only, false), u"\u4e2d"_s);
    only.titleEn = u"en"_s;
    QCOMPARE(VideoCreationPageState::effectTemplateDisplayName(only, true), u"\u4e2d"_s);
    harness.state().chooseEffectTemplateOption(u"t2"_s);
    QCOMPARE(harness.find<QLabel>(u"video-creation-effect-name"_s)->text(), u"Drop in"_s);
    QVERIFY(harness.find<QPushButton>(u"video-creation-effect-sample"_s)->isVisible());
    // The prompt is not there right after the choice, so the field's name and text can only be
    // checked once it shows.
    QTRY_VERIFY(harness.panel()->promptField()->isVisible());
    QCOMPARE(harness.panel()->promptField()->objectName(), u"effect-prompt-t2"_s);
    QCOMPARE(harness.panel()->promptField()->toPlainText(), u"Drop prompt"_s);
}

void TestVideoEffectTemplates::lineLimitZeroShowsNoLines()
{
    PanelHarness harness;
    harness.state().chooseEffectTemplateOption(u"t1"_s);
    QVERIFY(harness.panel()->lineFields().isEmpty());
    // t1 has no preview address, so the sample button is hidden, whereas t2 shows it in
    // selectorOptionsAndNames.
    QVERIFY(!harness.find<QPushButton>(u"video-creation-effect-sample"_s)->isVisible());
}

void TestVideoEffectTemplates::untouchedLinesDoNotBlock()
{
    PanelHarness harness;
    VideoCreationPageState &state = harness.state();
    state.chooseEffectTemplateOption(u"t2"_s);
    QCOMPARE(harness.panel()->lineFields().size(), 3);
    QCOMPARE(harness.panel()->lineFields().at(0)->objectName(), u"effect-text-t2-0"_s);
    // Three fields are on screen, yet the state holds an empty list, not three empty strings,
    // until something is typed.
    QVERIFY(state.effectTextLines().isEmpty());
    for (QLabel *label : harness.panel()->findChildren<QLabel *>()) {
        if (label->text() == u"Use up to 12 wide or 20 Latin characters per line."_s)
            QVERIFY(!label->isVisible());
    }
    // With an image set, the untouched lines are what could still stop generation, and they must
    // not.
    state.setProductImage(UploadedProductImage{.key = u"u/a.png"_s}, std::nullopt);
    QVERIFY(state.canGenerate());
}

void TestVideoEffectTemplates::editingTheThirdLineFillsTheOthers()
{
    PanelHarness harness;
    harness.state().chooseEffectTemplateOption(u"t2"_s);
    QLineEdit *third = harness.panel()->lineFields().at(2);
    QTest::keyClicks(third, u"Hi"_s);
    // The first edit grows the list to the template's limit of three, so an entry's index always
    // matches its field: typing in field 2 gives "", "", "Hi".
    QCOMPARE(harness.state().effectTextLines(), QStringList({QString(), QString(), u"Hi"_s}));
    QCOMPARE(third->maxLength(), 20);
}

void TestVideoEffectTemplates::tooWideLineShowsTheHintAndBlocks()
{
    PanelHarness harness;
    VideoCreationPageState &state = harness.state();
    state.chooseEffectTemplateOption(u"t2"_s);
    state.setProductImage(UploadedProductImage{.key = u"u/a.png"_s}, std::nullopt);
    QLineEdit *first = harness.panel()->lineFields().at(0);
    // Typed as an input method commits it: keyClicks takes Latin-1 only.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(13, QChar(0x4e00)));
    // Thirteen wide characters are one over the limit of 12 but under the field's maximum length
    // of 20, so the field takes them all and the width check has to reject the line.
    QApplication::sendEvent(first, &typed);
    QCOMPARE(state.effectTextLines().value(0).size(), 13);
    QVERIFY(!state.canGenerate());
    auto *generate = harness.find<QPushButton>(u"video-creation-generate"_s);
    QVERIFY(!generate->isEnabled());
    const QList<QLabel *> labels = harness.panel()->findChildren<QLabel *>();
    QVERIFY(std::ranges::any_of(labels, [](QLabel *label) {
        return label->isVisible() &&
               label->text() == u"Use up to 12 wide or 20 Latin characters per line."_s;
    }));
    // Selecting everything makes the typed text replace the wide characters instead of adding to
    // them. Five Latin characters fit, so generation is possible again.
    first->selectAll();
    QTest::keyClicks(first, u"Short"_s);
    QVERIFY(state.canGenerate());
}

void TestVideoEffectTemplates::sameTemplateAgainKeepsThePrompt()
{
    PanelHarness harness;
    VideoCreationPageState &state = harness.state();
    state.chooseEffectTemplateOption(u"t2"_s);
    QTRY_VERIFY(harness.panel()->promptField()->isVisible());
    QTest::keyClicks(harness.panel()->promptField(), u" more"_s);
    // The typed text lands after the loaded prompt, so the field must leave its cursor at the end;
    // from the start the result would be " moreDrop prompt".
    QCOMPARE(state.effectPrompt(), std::optional(u"Drop prompt more"_s));
    QTest::keyClicks(harness.panel()->lineFields().at(0), u"A"_s);
    state.setEffectGenerateAudio(true);
    // Choosing the current template again resets the lines and the audio switch but keeps the
    // edited prompt.
    state.chooseEffectTemplateOption(u"t2"_s);
    QVERIFY(state.effectTextLines().isEmpty());
    QVERIFY(!state.effectGenerateAudio());
    QCOMPARE(state.effectPrompt(), std::optional(u"Drop prompt more"_s));
    QCOMPARE(harness.panel()->promptField()->toPlainText(), u"Drop prompt more"_s);
    state.chooseEffectTemplateOption(u"t1"_s);
    // Read at once, before the event loop runs, so the old prompt must be dropped by the choice
    // itself and not when the next one arrives.
    QVERIFY(!state.effectPrompt());
}

void TestVideoEffectTemplates::customProductionStartsTheAnalysisOnce()
{
    PanelHarness harness;
    VideoCreationPageState &state = harness.state();
    state.chooseEffectTemplateOption(u"t1"_s);
    // The pick must be set before chooseImage, which takes it in place of a file dialog.
    harness.nextPick =
        PickedProductImage{.bytes = VideoPageHarness::png(), .name = u"a.png"_s, .mimeType = {}};
    awaitTask(state.chooseImage());
    QVERIFY(state.productImage());
    QVERIFY(!state.briefResult());
    const auto analyses = [&harness] {
        return harness.session.service.requests("POST", "/api/media/product-video-brief").size();
    };
    // While a template is selected, a new image is stored without being analysed.
    QCOMPARE(analyses(), 0);
    // The 300 ms delay keeps the analysis running long enough to switch away and back before the
    // reply comes.
    harness.session.service.route("POST",
                                  "/api/media/product-video-brief",
                                  FakeResponse::json(VideoPageHarness::brief()).withDelay(300));
    // An empty id selects custom production, which needs the brief, so the analysis of the stored
    // image starts now.
    state.chooseEffectTemplateOption(QString());
    QTRY_VERIFY(state.analyzingImage());
    // Again while it runs: nothing more starts.
    state.chooseEffectTemplateOption(u"t1"_s);
    state.chooseEffectTemplateOption(QString());
    QTRY_VERIFY(state.briefResult().has_value());
    // Counted only after the result is in, so a second request started by the switching would show
    // up here.
    QCOMPARE(analyses(), 1);
}

void TestVideoEffectTemplates::selectorDisabledWhileBusy()
{
    PanelHarness harness;
    VideoCreationPageState &state = harness.state();
    state.chooseEffectTemplateOption(u"t2"_s);
    QTRY_VERIFY(harness.panel()->promptField()->isVisible());
    // The first flag stands for an upload, which locks the selector.
    state.setBusyForTesting(true, false, false, u"idle"_s);
    QVERIFY(!harness.panel()->selector()->isInteractive());
    // The state itself ignores a choice while busy, so the lock does not rest on the widget alone.
    state.chooseEffectTemplateOption(u"t1"_s);
    QCOMPARE(state.selectedEffectTemplate()->id, u"t2"_s);
    // An upload leaves the prompt editable; a generation does not.
    QVERIFY(harness.panel()->promptField()->isEnabled());
    state.setBusyForTesting(false, false, true, u"idle"_s);
    QVERIFY(!harness.panel()->promptField()->isEnabled());
    // The status text alone, with no flag set, is enough to lock the selector.
    state.setBusyForTesting(false, false, false, u"generating"_s);
    QVERIFY(!harness.panel()->selector()->isInteractive());
    state.setBusyForTesting(false, false, false, u"idle"_s);
    QVERIFY(harness.panel()->selector()->isInteractive());
}

void TestVideoEffectTemplates::promptRetry()
{
    PanelHarness harness;
    VideoCreationPageState &state = harness.state();
    state.chooseEffectTemplateOption(u"t3"_s);
    QPushButton *retry = nullptr;
    // The lambda is called anew on each poll, because the retry button may only appear once the
    // missing prompt of t3 has been noticed.
    QTRY_VERIFY([&] {
        for (QPushButton *button : harness.panel()->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->text() == u"Retry"_s)
                retry = button;
        }
        return retry != nullptr;
    }());
    QVERIFY(!harness.panel()->promptField()->isVisible());
    // The route is replaced before the click, since the click fetches the templates again and must
    // find the prompt this time.
    harness.session.service.route(
        "GET", "/api/media/video-effect-templates", FakeResponse::json(templates(true)));
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_VERIFY(harness.panel()->promptField()->isVisible());
    QCOMPARE(harness.panel()->promptField()->toPlainText(), u"Spin prompt"_s);
}

void TestVideoEffectTemplates::reloadDroppingTheTemplate()
{
    PanelHarness harness;
    VideoCreationPageState &state = harness.state();
    state.chooseEffectTemplateOption(u"t3"_s);
    harness.session.service.route("GET",
                                  "/api/media/video-effect-templates",
                                  FakeResponse::json(Json::parse(R"({"templates": [
                                      {"id": "t1", "name": "Glow", "prompt": "p"}]})")));
    awaitTask(state.loadEffectTemplates());
    QVERIFY(!state.selectedEffectTemplate());
    QCOMPARE(harness.panel()->selector()->value().toString(), QString());
    // Custom production and t1.
    QCOMPARE(harness.panel()->selector()->options().size(), 2);
    // t3 allows one line, so a field left over from it would be found here.
    QVERIFY(harness.panel()->lineFields().isEmpty());
}

// The test class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestVideoEffectTemplates)
#include "tst_video_effect_templates.moc"
