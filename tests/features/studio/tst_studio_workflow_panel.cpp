/*
 * Drives the film stage of the story workflow panel and the record editor as widgets, with canned
 * replies in place of a server and a clock that moves only when told to. PanelFixture puts the
 * panel in a window, routes the default replies and records what the panel reports through its
 * callbacks. Tests set up special routes, open the panel, wait for loading to end, then act on
 * widgets found by object name. They check the panel's state, the requests the fake recorded, or
 * both. The record editor is also tested alone, handing its result over through a shared optional.
 */
#include "studio_service_fixture.h"

#include "features/studio/studio_clip_list_view.h"
#include "features/studio/studio_film_stage.h"
#include "features/studio/studio_record_editor.h"
#include "features/studio/studio_story_workflow_panel.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include "core/detached_task.h"
#include "platform/navigation/app_route.h"

#include "support/button_drive.h"
#include "support/manual_clock.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The first entry is also the default: a record without medium.type is saved as "live_action".
constexpr std::string_view kKinds[] = {"live_action", "2d"};
// One field for each way a value is handled: required text, a number, a list with one entry per
// line, and a choice. The dotted key "medium.type" is written as a nested object, medium with type
// inside. The labels do not match the keys, which does no harm here because the tests look widgets
// up by key.
constexpr StudioEditField kFields[] = {
    {.key = "title", .label = &StudioWorkflowTexts::filmCaptionField, .required = true},
    {.key = "durationMs", .label = &StudioWorkflowTexts::filmClipDuration, .numeric = true},
    {.key = "beats", .label = &StudioWorkflowTexts::filmClipGain, .lines = 3, .lineList = true},
    {.key = "medium.type", .label = &StudioWorkflowTexts::filmMute, .choices = kKinds},
};
// No default is given for speechType here, yet recordEditorKeepsRowsAndDefaults expects an added
// row to hold "dialogue". The required line is what stops an added row from being saved while it
// is blank.
constexpr StudioEditField kLineFields[] = {
    {.key = "speechType", .label = &StudioWorkflowTexts::filmMute},
    {.key = "line", .label = &StudioWorkflowTexts::filmCaptionField, .required = true},
};
constexpr StudioEditRows kRows[] = {
    {.key = "lines", .title = &StudioWorkflowTexts::filmRenderJobs, .fields = kLineFields},
};

// Builds a reply with one unlocked video track "v" and one locked caption track "cap". The track
// keys end up in widget names such as studio-workflow-mute-v. Clip c1 starts reading its source at
// 0 and lasts 1000 ms, numbers that clipEditIsValidated builds on.
Json timelineJson(bool current = true)
{
    return Json::parse(R"({"timeline": {"timelineId": "t1", "revisionId": "r1",
        "storyboardRevisionId": "s1", "takeSelectionCurrent": )" +
                       std::string(current ? "true" : "false") + R"(,
        "document": {"fps": 24.0, "tracks": [
          {"trackKey": "v", "name": "Picture", "trackType": "video", "muted": false,
           "locked": false, "clips": [{"clipKey": "c1", "timelineStartMs": 0,
           "durationMs": 1000, "sourceInMs": 0, "sourceOutMs": 1000, "gain": 1.0}]},
          {"trackKey": "cap", "name": "Captions", "trackType": "caption", "locked": true,
           "clips": [{"clipKey": "l1", "content": {"text": "Hi"}, "timelineStartMs": 0,
           "durationMs": 500}]}]}}})");
}

// The panel alone in a window with strings, theme and a navigator, against the fake.
struct PanelFixture
{
    // Nests the navigator in the theme and the theme in the strings window, so that pages pushed
    // later find both above them. The two routes are defaults: a test that routes the same method
    // and path again replaces the reply for later requests.
    explicit PanelFixture(const AppStrings &texts = AppStrings::english(),
                          VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        theme->setChild(navigator);
        fixture.service.route(
            "GET", "/api/studio/projects/p1/timeline", FakeResponse::json(timelineJson()));
        fixture.service.route(
            "GET",
            "/api/studio/projects/p1/renders",
            FakeResponse::json(Json::parse(R"({"renders": {"jobs": [], "outputs": []}})")));
        window.resize(900, 1200);
    }

    // Creates the panel, pushes it as a page and shows the window. Loading goes on after this
    // returns, so tests wait for loading() to become false before they look at the timeline.
    // Routes and paths needed by the first load must be set before the call.
    StudioStoryWorkflowPanel *open(QString stage = u"film"_s)
    {
        StudioStoryWorkflowPanelInputs inputs;
        inputs.project.id = u"p1"_s;
        inputs.stage = std::move(stage);
        inputs.service = fixture.workflow.get();
        inputs.clock = &clock;
        // The callbacks write into this fixture, so it must stay in place while the panel can
        // still call them.
        inputs.onBusyChanged = [this](bool busy) {
            busyCalls.append(busy);
        };
        inputs.onUnsavedChanged = [this](bool unsaved) {
            unsavedCalls.append(unsaved);
        };
        // Answers without showing a dialog. The body never suspends, so the suggested name is
        // recorded and the path returned within the call. savePath is read at that moment, which
        // lets a test set it at any time before the click.
        inputs.saveFile = [this](QWidget *,
                                 FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            suggested = options.suggestedName;
            co_return savePath;
        };
        // The counterpart for opening: it keeps the name filters for the test to compare and
        // returns openPath.
        inputs.openFile = [this](QWidget *,
                                 FileDialogOptions options) -> QCoro::Task<std::optional<QString>> {
            filters = options.nameFilters;
            co_return openPath;
        };
        auto *panel = new StudioStoryWorkflowPanel(std::move(inputs));
        navigator->push(AppRoute::page(panel, u"panel"_s));
        window.show();
        return panel;
    }

    StudioServiceFixture fixture;
    ManualClock clock;
    // Members are destroyed in reverse order, so the window goes before the clock and the service
    // that the panel was given pointers to.
    AppStringsScope window;
    // Created before the constructor body runs, which then hands it to the theme.
    AppNavigator *navigator = new AppNavigator;
    QList<bool> busyCalls;
    QList<bool> unsavedCalls;
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    QString suggested;
    QStringList filters;
};

// Counts exact matches of method and path since the fixture was made, so the requests of the first
// load are included.
int count(const FakeService &service, const QString &method, const QString &path)
{
    int n = 0;
    for (const RecordedRequest &request : service.requests())
        n += request.method == method && request.path == path ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs a slot ending in _data first, then calls the slot of the same name once for each
// row it added.
class TstStudioWorkflowPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordEditorValidates_data();
    void recordEditorValidates();
    void recordEditorKeepsRowsAndDefaults();
    void storedRealStaysReal();
    void filmLoadsAndLocksTheCaptionTrack();
    void dirtyFilmKeepsItsDocumentOverPolls();
    void failedReloadKeepsPollingAndDisablesButtons();
    void clipEditIsValidated_data();
    void clipEditIsValidated();
    void exportSavesTheServedBytes();
    void importPostsTheDocumentAsDecoded_data();
    void importPostsTheDocumentAsDecoded();
    void nothingReachesTheServiceAfterClosing();
    void drivenThroughAccessibility();
    void continueIconTakesTheButtonInk_data();
    void continueIconTakesTheButtonInk();
    void shots_data();
    void shots();
};

// Adds five rows per language. Each failing row breaks one field only, and the expected message is
// taken from the same texts the editor uses, so a reworded string does not break the test.
void TstStudioWorkflowPanel::recordEditorValidates_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("saved");
    for (const bool chinese : {false, true}) {
        const StudioWorkflowTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
        const char *language = chinese ? "zh" : "en";
        QTest::addRow("%s empty number", language)
            << chinese << u"T"_s << QString() << texts.editNonNegative() << false;
        QTest::addRow("%s minus one", language)
            << chinese << u"T"_s << u"-1"_s << texts.editNonNegative() << false;
        QTest::addRow("%s a word", language)
            << chinese << u"T"_s << u"ten"_s << texts.editNonNegative() << false;
        QTest::addRow("%s blank title", language)
            << chinese << u"   "_s << u"12"_s << texts.editRequired() << false;
        QTest::addRow("%s valid", language) << chinese << u" T "_s << u"12"_s << QString() << true;
    }
}

// Calls save() on an editor that is never shown. The shared result stays empty when a field is
// refused, which is how a refused save is told from an accepted one.
void TstStudioWorkflowPanel::recordEditorValidates()
{
    QFETCH(bool, chinese);
    QFETCH(QString, title);
    QFETCH(QString, duration);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    const StudioWorkflowTexts texts(chinese ? AppStrings::chinese() : AppStrings::english());
    auto result = std::make_shared<std::optional<Json>>();
    StudioRecordEditor editor(texts, kFields, Json::object(), u"Edit"_s, {}, result);
    editor.findChild<QLineEdit *>(u"studio-edit-title"_s)->setText(title);
    editor.findChild<QLineEdit *>(u"studio-edit-durationMs"_s)->setText(duration);
    editor.save();
    QCOMPARE(result->has_value(), saved);
    // Both error labels are joined, so the comparison also proves that the field without a mistake
    // shows nothing. For the valid row both must be empty.
    const QString shown = editor.findChild<QLabel *>(u"studio-edit-durationMs-error"_s)->text() +
                          editor.findChild<QLabel *>(u"studio-edit-title-error"_s)->text();
    QCOMPARE(shown, message);
    if (saved) {
        // The spaces around T are kept. Blankness is judged without them, as the row with three
        // spaces is refused, but the stored text is what was typed.
        QVERIFY((**result)["title"] == Json(" T "));
        QVERIFY((**result)["durationMs"] == Json(12));
        QVERIFY((**result)["medium"]["type"] == Json("live_action"));
        // A list field left empty is saved as an empty array and not left out.
        QVERIFY((**result)["beats"] == Json::array());
    }
}

// Follows rows through removal and adding. They start as lines-0 to lines-2 with a, b and c;
// removing the first leaves lines-1 and lines-2 under their old names, and the added row becomes
// lines-3. The number in a widget name is therefore a lasting id, not a position.
void TstStudioWorkflowPanel::recordEditorKeepsRowsAndDefaults()
{
    auto result = std::make_shared<std::optional<Json>>();
    const Json initial = Json::parse(R"({"lines": [{"line": "a"}, {"line": "b"}, {"line": "c"}]})");
    StudioRecordEditor editor(
        StudioWorkflowTexts(AppStrings::english()), {}, initial, u"E"_s, kRows, result);
    // Typed before the removal, to show that text not yet saved survives when another row goes
    // away.
    editor.findChild<QLineEdit *>(u"lines-1-line"_s)->setText(u"typed b"_s);
    editor.removeItem(kRows[0], 0);
    QCOMPARE(editor.findChild<QLineEdit *>(u"lines-1-line"_s)->text(), u"typed b"_s);
    QCOMPARE(editor.findChild<QLineEdit *>(u"lines-2-line"_s)->text(), u"c"_s);
    editor.addItem(kRows[0]);
    editor.save();
    // The added row has an empty required line, so this save is refused, and the editor can be
    // saved again once the line is filled in.
    QVERIFY(!result->has_value());
    editor.findChild<QLineEdit *>(u"lines-3-line"_s)->setText(u"d"_s);
    editor.save();
    QVERIFY(result->has_value());
    QCOMPARE((**result)["lines"].size(), 3u);
    QVERIFY((**result)["lines"][0]["line"] == Json("typed b"));
    // The saved positions are b, c, d, so index 2 is the added row, whose speechType nobody typed.
    QVERIFY((**result)["lines"][2]["speechType"] == Json("dialogue"));
    QCOMPARE(initial["lines"].size(), 3u);
}

// Saves a clip without touching it and expects number types to survive the trip through text
// fields: 2.0 is shown as "2.0" and stays a real, while 5 stays an integer.
void TstStudioWorkflowPanel::storedRealStaysReal()
{
    auto result = std::make_shared<std::optional<Json>>();
    StudioRecordEditor editor(StudioWorkflowTexts(AppStrings::english()),
                              StudioFilmStage::clipFields(),
                              Json::parse(R"({"gain": 2.0, "durationMs": 5, "timelineStartMs": 0,
                                  "sourceInMs": 0, "sourceOutMs": 1, "fadeInMs": 0,
                                  "fadeOutMs": 0})"),
                              u"E"_s,
                              {},
                              result);
    QCOMPARE(editor.findChild<QLineEdit *>(u"studio-edit-gain"_s)->text(), u"2.0"_s);
    editor.save();
    QVERIFY(result->has_value());
    // Comparing values would not be enough, since the JSON library treats 2 and 2.0 as equal. The
    // type and the written form are checked instead.
    QVERIFY((**result)["gain"].is_number_float());
    QCOMPARE((**result)["gain"].dump(), std::string("2.0"));
    QVERIFY((**result)["durationMs"].is_number_integer());
}

// Checks a freshly loaded film with no render jobs. No poll is armed without work to follow, the
// locked track cannot be muted, and saving stays disabled until something has changed.
void TstStudioWorkflowPanel::filmLoadsAndLocksTheCaptionTrack()
{
    PanelFixture panelFixture;
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    QVERIFY(panel->state().timeline().has_value());
    QVERIFY(!panel->state().pollArmed());
    auto *captions = panel->findChild<QCheckBox *>(u"studio-workflow-mute-cap"_s);
    auto *picture = panel->findChild<QCheckBox *>(u"studio-workflow-mute-v"_s);
    QVERIFY(captions && picture);
    QVERIFY(!captions->isEnabled());
    QVERIFY(picture->isEnabled());
    QVERIFY(panel->findChild<QPushButton *>(u"studio-workflow-render"_s)->isEnabled());
    QVERIFY(!panel->findChild<QPushButton *>(u"studio-workflow-save-timeline"_s)->isEnabled());
}

// Edits the film while a render is active, then lets a poll run. The unsaved edit has to win over
// whatever the service holds by then.
void TstStudioWorkflowPanel::dirtyFilmKeepsItsDocumentOverPolls()
{
    PanelFixture panelFixture;
    panelFixture.fixture.service.route(
        "GET",
        "/api/studio/projects/p1/renders",
        FakeResponse::json(Json::parse(R"({"renders": {"jobs": [{"id": "j1",
            "status": "processing", "timelineRevisionId": "r1"}], "outputs": []}})")));
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    QVERIFY(panel->state().film().renderActive());
    // The status word comes back as it was served, and the job still counts as active.
    QCOMPARE(panel->state().status(Json("processing")), u"processing"_s);
    auto *picture = panel->findChild<QCheckBox *>(u"studio-workflow-mute-v"_s);
    picture->toggle();
    QVERIFY(panel->state().timelineDirty());
    QCOMPARE(panelFixture.unsavedCalls, QList<bool>{true});
    QVERIFY(!panel->findChild<QPushButton *>(u"studio-workflow-rough-cut"_s)->isEnabled());
    // From here the service has no timeline at all. If the poll took over the served state, the
    // muted flag checked at the end would be lost.
    panelFixture.fixture.service.route(
        "GET", "/api/studio/projects/p1/timeline", FakeResponse::json(Json{{"timeline", nullptr}}));
    // The "processing" render keeps the poll alive; the poll keeps the local document.
    QVERIFY(panel->state().pollArmed());
    // Nothing polls until the clock is moved. Three seconds bring one poll, so the count of 2 is
    // the first load plus that poll.
    panelFixture.clock.advance(std::chrono::seconds(3));
    QTRY_COMPARE(
        count(panelFixture.fixture.service, u"GET"_s, u"/api/studio/projects/p1/renders"_s), 2);
    QVERIFY(panel->state().document()->at("tracks")[0]["muted"] == Json(true));
}

// The command itself succeeds but the reload after it fails. The panel then shows the service's
// message, marks a refresh as pending and polls until a reload works. Only reloading is offered in
// the meantime, as the render button check shows.
void TstStudioWorkflowPanel::failedReloadKeepsPollingAndDisablesButtons()
{
    PanelFixture panelFixture;
    panelFixture.fixture.service.route("POST",
                                       "/api/studio/projects/p1/commands/sync-timeline-takes",
                                       FakeResponse::json(Json::object()));
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    // Set after the first load, so the failure hits only the reload that follows the command.
    panelFixture.fixture.service.route(
        "GET",
        "/api/studio/projects/p1/timeline",
        FakeResponse::error(500, u"down"_s, u"Timeline unavailable"_s));
    QTest::mouseClick(panel->findChild<QPushButton *>(u"studio-workflow-sync-takes"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    QCOMPARE(panel->state().error(), std::optional(u"Timeline unavailable"_s));
    QVERIFY(panel->state().refreshPending());
    QVERIFY(panel->state().pollArmed());
    QVERIFY(!panel->findChild<QPushButton *>(u"studio-workflow-render"_s)->isEnabled());
    QVERIFY(panel->findChild<QPushButton *>(u"studio-workflow-reload"_s)->isEnabled());
    // A second action while one runs is ignored.
    QCOMPARE(panelFixture.busyCalls, (QList<bool>{true, false}));
    panelFixture.fixture.service.route(
        "GET", "/api/studio/projects/p1/timeline", FakeResponse::json(timelineJson()));
    // One poll with a working route clears the error and the pending refresh. With no jobs to
    // follow, the poll is then no longer armed.
    panelFixture.clock.advance(std::chrono::seconds(3));
    QTRY_VERIFY(!panel->state().error());
    QVERIFY(!panel->state().refreshPending());
    QVERIFY(!panel->state().pollArmed());
    QVERIFY(panel->findChild<QPushButton *>(u"studio-workflow-render"_s)->isEnabled());
}

// The clip's source starts at 0. A duration of 0 is refused, an out point of 0 is refused because
// it equals the in point, and an out point of 1 is the smallest that passes.
void TstStudioWorkflowPanel::clipEditIsValidated_data()
{
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("sourceOut");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("zero duration") << u"0"_s << u"1000"_s << false;
    QTest::newRow("out equals in") << u"100"_s << u"0"_s << false;
    QTest::newRow("one after in") << u"100"_s << u"1"_s << true;
}

// Opens the clip editor from the list, fills it in and saves. All three rows get past the editor,
// since editing ends for each; the refused ones are caught afterwards by the panel, which sets an
// error and leaves the document as it was.
void TstStudioWorkflowPanel::clipEditIsValidated()
{
    QFETCH(QString, duration);
    QFETCH(QString, sourceOut);
    QFETCH(bool, accepted);
    PanelFixture panelFixture;
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    auto *clips = panel->findChild<StudioClipListView *>(u"studio-workflow-clips-v"_s);
    QVERIFY(clips && clips->editEnabled());
    clips->edit(0);
    StudioRecordEditor *editor = nullptr;
    // The editor appears some time after edit() returns, so the search is repeated until it finds
    // one. The extra parentheses keep the assignment a single condition. The search starts at the
    // window because the editor need not be a child of the panel.
    QTRY_VERIFY((editor = panel->window()->findChild<StudioRecordEditor *>()));
    QVERIFY(panel->state().editing());
    QCOMPARE(panelFixture.busyCalls, QList<bool>{true});
    editor->findChild<QLineEdit *>(u"studio-edit-durationMs"_s)->setText(duration);
    editor->findChild<QLineEdit *>(u"studio-edit-sourceOutMs"_s)->setText(sourceOut);
    // The served clip has no fade values, so they are typed in here along with the two values
    // under test.
    editor->findChild<QLineEdit *>(u"studio-edit-fadeInMs"_s)->setText(u"0"_s);
    editor->findChild<QLineEdit *>(u"studio-edit-fadeOutMs"_s)->setText(u"0"_s);
    editor->save();
    QTRY_VERIFY(!panel->state().editing());
    // The panel counts as busy for as long as the editor is open, and reports it once at each end.
    QCOMPARE(panelFixture.busyCalls, (QList<bool>{true, false}));
    QCOMPARE(panel->state().timelineDirty(), accepted);
    QCOMPARE(panel->state().error().has_value(), !accepted);
    const Json edited = panel->state().document()->at("tracks")[0]["clips"][0];
    if (accepted) {
        // Only four fields were typed into, yet seven flags are set, so the flags do not follow
        // the typed fields alone.
        QCOMPARE(edited["manualEditFlags"].size(), 7u);
        QVERIFY(edited["sourceOutMs"] == Json(1));
    } else {
        QVERIFY(edited["durationMs"] == Json(1000));
    }
}

// Exports to a file and compares it byte for byte with what was served.
void TstStudioWorkflowPanel::exportSavesTheServedBytes()
{
    PanelFixture panelFixture;
    // The length is given because the text holds a zero byte: 4 letters, the zero, 0xff and 6 more
    // characters make 12. Without it the array would end after "OTIO". The 0xff would also be
    // damaged by a detour through UTF-8 text.
    const QByteArray served("OTIO\x00\xff bytes", 12);
    panelFixture.fixture.service.route("GET",
                                       "/api/studio/projects/p1/timeline/interchange",
                                       FakeResponse::bytes(served, "application/octet-stream"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"out.otio"_s);
    panelFixture.savePath = target;
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(panel->findChild<QPushButton *>(u"studio-workflow-export-otio"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    QVERIFY(!panel->state().error());
    QCOMPARE(panelFixture.suggested, u"timeline.otio"_s);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), served);
}

// The padding is spaces after the document, which JSON allows, so the size can be set exactly
// without changing the content. A file of exactly kMaxImportBytes passes and one byte more is
// refused. An array is valid JSON but not an object, so it gets a different error from text that
// does not parse.
void TstStudioWorkflowPanel::importPostsTheDocumentAsDecoded_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("padding");
    QTest::addColumn<QString>("error");
    const QByteArray document = R"({"z": 1, "a": {"rate": 24.0}, "OTIO_SCHEMA": "Timeline.1"})";
    QTest::newRow("object") << document << qint64(0) << QString();
    QTest::newRow("exactly ten MiB")
        << document << qint64(StudioFilmStage::kMaxImportBytes - document.size()) << QString();
    QTest::newRow("one byte more")
        << document << qint64(StudioFilmStage::kMaxImportBytes - document.size() + 1)
        << u"studio_interchange_file_too_large"_s;
    QTest::newRow("array") << QByteArray("[1]") << qint64(0)
                           << u"studio_interchange_invalid_body"_s;
    QTest::newRow("malformed") << QByteArray("{") << qint64(0)
                               << u"Operation failed. Please retry."_s;
}

// Imports a file through the faked open dialog. A refused file must leave the error in the state
// and send no request.
void TstStudioWorkflowPanel::importPostsTheDocumentAsDecoded()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, padding);
    QFETCH(QString, error);
    PanelFixture panelFixture;
    panelFixture.fixture.service.route(
        "POST", "/api/studio/projects/p1/timeline/interchange", FakeResponse::json(Json::object()));
    QTemporaryDir dir;
    panelFixture.openPath = dir.filePath(u"edit.otio"_s);
    QFile file(*panelFixture.openPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content + QByteArray(padding, ' '));
    // Closing writes out what is still buffered, so the panel reads the whole file.
    file.close();
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(panel->findChild<QPushButton *>(u"studio-workflow-import-otio"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    QCOMPARE(panelFixture.filters, QStringList{u"OpenTimelineIO (*.otio *.json)"_s});
    QCOMPARE(panel->state().error().value_or(QString()), error);
    const int posts = count(
        panelFixture.fixture.service, u"POST"_s, u"/api/studio/projects/p1/timeline/interchange"_s);
    QCOMPARE(posts, error.isEmpty() ? 1 : 0);
    if (posts == 1) {
        // Requests 0 and 1 are the timeline and renders reads of the first load, which makes the
        // import number 2. Another request during loading would shift this index.
        const RecordedRequest post = panelFixture.fixture.service.requests().at(2);
        // The raw text is searched to pin down key order and number form: z stays ahead of a, and
        // 24.0 is not shortened to 24. The spaces of the file are gone, since the document is
        // written out anew.
        QCOMPARE(post.body.contains(R"("document":{"z":1,"a":{"rate":24.0},"OTIO_SCHEMA")"), true);
        QVERIFY(post.json()["baseRevisionId"] == Json("r1"));
        QVERIFY(post.json()["format"] == Json("otio_json"));
    }
}

// A running render gives the panel a reason to poll. After the panel is deleted the clock moves
// nine seconds, enough for three polls, and the short wait lets the event loop deliver any late
// request before the counts are compared.
void TstStudioWorkflowPanel::nothingReachesTheServiceAfterClosing()
{
    PanelFixture panelFixture;
    panelFixture.fixture.service.route(
        "GET",
        "/api/studio/projects/p1/renders",
        FakeResponse::json(Json::parse(R"({"renders": {"jobs": [{"id": "j1",
            "status": "running", "timelineRevisionId": "r1"}], "outputs": []}})")));
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    const qsizetype before = panelFixture.fixture.service.requests().size();
    delete panel;
    panelFixture.clock.advance(std::chrono::seconds(9));
    QTest::qWait(100);
    QCOMPARE(panelFixture.fixture.service.requests().size(), before);
}

// Works the controls through their accessibility actions instead of mouse events: a button, a
// check box, the edit button of a clip line, and the add and remove buttons of a row group.
void TstStudioWorkflowPanel::drivenThroughAccessibility()
{
    PanelFixture panelFixture;
    panelFixture.fixture.service.route("POST",
                                       "/api/studio/projects/p1/commands/sync-timeline-takes",
                                       FakeResponse::json(Json::object()));
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    QVERIFY(ButtonDrive::drive(panel->findChild<QPushButton *>(u"studio-workflow-sync-takes"_s),
                               u"press action"_s));
    QTRY_COMPARE(count(panelFixture.fixture.service,
                       u"POST"_s,
                       u"/api/studio/projects/p1/commands/sync-timeline-takes"_s),
                 1);
    QTRY_VERIFY(!panel->state().busy());
    QVERIFY(ButtonDrive::drive(panel->findChild<QCheckBox *>(u"studio-workflow-mute-v"_s),
                               u"toggle action"_s));
    QVERIFY(panel->state().document()->at("tracks")[0]["muted"] == Json(true));
    // The clip line's painted edit button, pressed as a screen reader does.
    auto *clips = panel->findChild<StudioClipListView *>(u"studio-workflow-clips-v"_s);
    // The clip list exposes each clip as a child and the edit button as a child of that clip. The
    // button is painted and has no widget of its own, so this tree is the way to reach it.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(clips);
    QVERIFY(list && list->childCount() == 1);
    QAccessibleInterface *line = list->child(0);
    QVERIFY(line && line->childCount() == 1);
    QAccessibleInterface *edit = line->child(0);
    QCOMPARE(edit->text(QAccessible::Name), u"Edit clip"_s);
    edit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    StudioRecordEditor *editor = nullptr;
    QTRY_VERIFY((editor = panel->window()->findChild<StudioRecordEditor *>()));
    // Cancelling has to end the editing state just as saving does.
    editor->cancel();
    QTRY_VERIFY(!panel->state().editing());

    auto result = std::make_shared<std::optional<Json>>();
    // A separate editor without plain fields, starting from an empty record, so the first added
    // row is lines-0.
    StudioRecordEditor rows(
        StudioWorkflowTexts(AppStrings::english()), {}, Json::object(), u"E"_s, kRows, result);
    QVERIFY(ButtonDrive::drive(rows.findChild<QPushButton *>(u"studio-edit-add-lines"_s),
                               u"press action"_s));
    QTRY_VERIFY(rows.findChild<QLineEdit *>(u"lines-0-line"_s));
    QVERIFY(ButtonDrive::drive(rows.findChild<QPushButton *>(u"studio-edit-remove-lines-0"_s),
                               u"press action"_s));
    QTRY_VERIFY(!rows.findChild<QLineEdit *>(u"lines-0-line"_s));
    // Removing the last row leaves an empty array in the draft; the key does not disappear.
    QVERIFY(rows.draft()["lines"] == Json::array());
}

void TstStudioWorkflowPanel::continueIconTakesTheButtonInk_data()
{
    QTest::addColumn<VantleBrightness>("brightness");
    QTest::newRow("light") << VantleBrightness::Light;
    QTest::newRow("dark") << VantleBrightness::Dark;
}

// Compares the icon's colour with the filled button's foreground in the theme. The button exists
// as soon as the panel is open, so there is no need to wait for loading.
void TstStudioWorkflowPanel::continueIconTakesTheButtonInk()
{
    QFETCH(VantleBrightness, brightness);
    PanelFixture panelFixture(AppStrings::english(), brightness);
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    const QImage icon =
        panel->findChild<QPushButton *>(u"studio-workflow-continue"_s)->icon().pixmap(18).toImage();
    // The most opaque pixel carries the glyph's colour unblended.
    QColor ink = Qt::transparent;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            // Edge pixels are partly transparent, so the search keeps the pixel with the highest
            // alpha, and the first one among equals.
            if (icon.pixelColor(x, y).alpha() > ink.alpha())
                ink = icon.pixelColor(x, y);
        }
    }
    // rgb() leaves the alpha out, so only the colour itself is compared.
    QCOMPARE(ink.rgb(),
             VantleAppTheme::standard(brightness).components.filledButton.foreground.rgb());
}

// Gives four rows, en-light to zh-dark. The row name also ends up in the picture's file name, as
// in film-clean-en-light.png.
void TstStudioWorkflowPanel::shots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true})
            QTest::addRow("%s-%s", chinese ? "zh" : "en", dark ? "dark" : "light")
                << chinese << dark;
    }
}

// Pictures of the film stage without a timeline, clean and dirty, and of the record editor,
// in /tmp/shots/studio-workflow.
void TstStudioWorkflowPanel::shots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    const QString dir = u"/tmp/shots/studio-workflow"_s;
    QDir().mkpath(dir);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // A failed QVERIFY returns from this lambda only. The test is marked as failed, but the
    // remaining pictures are still taken.
    const auto shoot = [&dir, &tag](QWidget *window, const QString &name) {
        QVERIFY(window->grab().save(dir + u'/' + name + u'-' + tag + u".png"_s));
    };
    PanelFixture panelFixture(chinese ? AppStrings::chinese() : AppStrings::english(),
                              dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // Replaces the default timeline with none, while the renders hold a failed job and a finished
    // output, so the first picture shows both without any tracks.
    panelFixture.fixture.service.route(
        "GET", "/api/studio/projects/p1/timeline", FakeResponse::json(Json{{"timeline", nullptr}}));
    panelFixture.fixture.service.route(
        "GET",
        "/api/studio/projects/p1/renders",
        FakeResponse::json(Json::parse(R"({"renders": {"jobs": [{"id": "j1",
            "status": "failed", "errorMessage": "Encoder stopped", "timelineRevisionId": "r0"}],
            "outputs": [{"id": "o1", "filename": "films/tide.mp4", "width": 1920,
            "height": 1080}]}})")));
    StudioStoryWorkflowPanel *panel = panelFixture.open();
    QTRY_VERIFY(!panel->state().loading());
    shoot(&panelFixture.window, u"film-empty"_s);
    panelFixture.fixture.service.route(
        "GET", "/api/studio/projects/p1/timeline", FakeResponse::json(timelineJson()));
    // The load is started without being awaited; the next line waits for its effect. The short
    // pause after it gives the window time to lay out and paint before the picture.
    runDetached(panel->state().load(true));
    QTRY_VERIFY(panel->state().timeline().has_value());
    QTest::qWait(50);
    shoot(&panelFixture.window, u"film-clean"_s);
    panel->findChild<QCheckBox *>(u"studio-workflow-mute-v"_s)->toggle();
    QTest::qWait(50);
    shoot(&panelFixture.window, u"film-dirty"_s);

    constexpr StudioEditField fields[] = {
        {.key = "title", .label = &StudioWorkflowTexts::filmCaptionField, .required = true},
        {.key = "durationMs", .label = &StudioWorkflowTexts::filmClipDuration, .numeric = true},
        {.key = "beats", .label = &StudioWorkflowTexts::filmClipGain, .lines = 3, .lineList = true},
        {.key = "medium.type", .label = &StudioWorkflowTexts::filmMute, .choices = kKinds},
    };
    // Started detached because it finishes only when the editor closes, and the test still has to
    // work in that editor.
    runDetached(showStudioRecordEditor(
        panel,
        fields,
        Json::parse(R"({"title": "Harbour", "durationMs": 2.5, "beats": ["Dawn", "Storm"],
            "lines": [{"line": "Mara?"}, {"speechType": "narration", "line": "The sea."}]})"),
        u"Edit"_s,
        kRows));
    StudioRecordEditor *editor = nullptr;
    QTRY_VERIFY((editor = panelFixture.window.findChild<StudioRecordEditor *>()));
    // A negative duration is refused, so the editor stays open and the picture includes the error
    // message.
    editor->findChild<QLineEdit *>(u"studio-edit-durationMs"_s)->setText(u"-1"_s);
    editor->save();
    QTest::qWait(50);
    shoot(&panelFixture.window, u"record-editor"_s);
    editor->cancel();
}

// As the class is defined in this source file, its moc code is included below.
QTEST_MAIN(TstStudioWorkflowPanel)
#include "tst_studio_workflow_panel.moc"
