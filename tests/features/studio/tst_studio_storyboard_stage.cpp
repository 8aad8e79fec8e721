/*
 * Drives the storyboard stage panel through its widgets against a scripted HTTP service and checks
 * what the user sees and the exact bodies sent. A fixture builds the window, serves default
 * workspaces and opens the panel; tests then click, wait for the panel to stop loading or being
 * busy, and read labels, state and recorded requests. Replies arrive through the event loop, so
 * checks that follow a click mostly poll. Replies must be set before the load or command that
 * needs them. Record editor dialogs are replaced by a queue of functions, except in the picture
 * test, which opens the real ones.
 */
#include "studio_service_fixture.h"

#include "features/studio/studio_bindings_dialog.h"
#include "features/studio/studio_production_dialogs.h"
#include "features/studio/studio_record_editor.h"
#include "features/studio/studio_story_workflow_panel.h"
#include "features/studio/texts/studio_fixed_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/external_link.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/button_drive.h"
#include "support/manual_clock.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Group g1 tiles 0 to 1000 and 1000 to 2500, matching its 2500 target, so it is valid as served.
// Other values are there for edge cases: "custom" has to survive a save, shotSize is text in one
// microshot and a number in the other, and g2 has no microshots. The revision content has no title
// or script id, which forces the fallbacks that the saved revision test checks.
const char *const kWorkspace = R"({"revision": {"id": "rev-1", "content": {
    "assumptions": ["One set"], "groups": [], "custom": 1}},
  "groups": [
    {"id": "g1", "position": 1, "title": "Arrival", "narrativeJob": "She comes home.",
     "targetDurationMs": 2500,
     "microshots": [
       {"microshotKey": "a", "startMs": 0, "endMs": 1000, "shotSize": "wide",
        "action": "Boat docks.", "dialogue": "", "dialogueLines": []},
       {"microshotKey": "b", "startMs": 1000, "endMs": 2500, "shotSize": 7,
        "action": "She steps off.", "dialogue": "She calls out."}],
     "assetBindings": [{"bindingKey": "mara-identity", "assetId": "a1",
        "assetName": "Mara", "promptDescription": "Grey braid", "role": "identity"}],
     "metadata": {"audioSettings": {"gain": 2}}},
    {"id": "g2", "position": 2, "title": "Dock", "targetDurationMs": 0, "microshots": []}],
  "candidates": [], "storyboardGenerationJobs": []})";

// The script head is what a saved revision names as its source. Lamp has no definition in its
// revision, so a binding made from it gets an empty prompt description, while Mara's has text.
const char *const kStory = R"({"heads": {"story.script": {"id": "script-7"}},
  "assets": [
    {"id": "a1", "name": "Mara", "stableKey": "mara",
     "currentRevision": {"id": "a1-rev", "definition": {"description": "Grey braid"}}},
    {"id": "a2", "name": "Lamp", "stableKey": "lamp", "currentRevision": {"id": "a2-rev"}}]})";

// Turns a table column or a recorded body into a value, for tests that look at single fields
// rather than whole bytes.
Json parsed(const QByteArray &text)
{
    return Json::parse(text.toStdString());
}

// Matches the path exactly. The query is held apart from the path in a recorded request, so it
// plays no part here.
int count(const FakeService &service, const QString &method, const QString &path)
{
    int n = 0;
    // The conditional binds more loosely than the comparisons and the &&, so this adds 1 when both
    // method and path match and 0 otherwise.
    for (const RecordedRequest &request : service.requests())
        n += request.method == method && request.path == path ? 1 : 0;
    return n;
}

// Keeps the order in which the requests arrived, so a caller can compare a whole sequence of
// commands as one list.
QList<QByteArray> bodies(const FakeService &service, const QString &path)
{
    QList<QByteArray> found;
    for (const RecordedRequest &request : service.requests()) {
        // Reads are skipped because a GET on the same path would add an entry that is not a
        // command.
        if (request.method != u"GET" && request.path == path)
            found.append(request.body);
    }
    return found;
}

// The body as written, without the key the workflow client adds to every generation command.
QByteArray withoutKey(const QByteArray &body)
{
    // The rest is written out again in its parsed key order, so the result can be compared byte
    // for byte with a literal.
    Json json = Json::parse(body.toStdString());
    json.erase("idempotencyKey");
    return QByteArray::fromStdString(json.dump());
}

// Picks a row the way a mouse user does: open the field, wait for the list, click the row's
// centre, wait for the menu to close. A failed check in here leaves this helper only; the calling
// test carries on to its own next check.
void chooseOption(ModalSelectField *field, int row)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QCoreApplication::processEvents();
    ModalSelectMenu *menu = field->menu();
    QVERIFY(menu);
    QListView *list = menu->optionList();
    // A row has no valid rectangle until the list has been laid out, and a click computed from an
    // invalid one would miss it.
    QTRY_VERIFY(list->visualRect(list->model()->index(row, 0)).isValid());
    QTest::mouseClick(list->viewport(),
                      Qt::LeftButton,
                      {},
                      list->visualRect(list->model()->index(row, 0)).center());
    // The next click on the dialog must not land while the menu is still open over it.
    QTRY_VERIFY(!field->isMenuOpen());
}

// Polls for up to five seconds while events run, since dialogs open only after a reply or a queued
// event. Returns null on timeout, so callers check the result. With the default null name the type
// alone decides the match.
template <typename T> T *awaitChild(QWidget *window, const QString &name = {})
{
    T *found = nullptr;
    const auto look = [&] {
        found = window->findChild<T *>(name);
        return found != nullptr;
    };
    if (!QTest::qWaitFor(look, 5000))
        return nullptr;
    return found;
}

// The panel at the storyboard stage in a window with strings, theme and a navigator, against
// the fake. The record editor is scripted: each step answers one dialog in turn.
struct StoryboardFixture
{
    using Step = std::function<std::optional<Json>(const Json &value)>;

    // Nests navigator in theme in window, then sets the default replies. Nothing is loaded yet, so
    // a test can still replace a reply before it calls open().
    explicit StoryboardFixture(const AppStrings &texts = AppStrings::english(),
                               VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        theme->setChild(navigator);
        // The default is an adopted storyboard, an empty production workspace and a story with two
        // assets. Serving the same resource again replaces the reply for later loads.
        serve("storyboard-workspace", Json::parse(kWorkspace));
        serve("production-workspace", Json::object());
        serve("story-workspace", Json::parse(kStory));
        window.resize(900, 1400);
    }

    // Adds the "workspace" wrapper, so callers pass just the inner object.
    void serve(const char *resource, const Json &workspace)
    {
        fixture.service.route("GET",
                              "/api/studio/projects/p1/"_ba + resource,
                              FakeResponse::json(Json{{"workspace", workspace}}));
    }

    // Unlike serve(), the body goes out as given, so a preflight answer has to bring its own
    // "preflight" wrapper. The command may be a longer path, such as "production-jobs/j1/retry".
    void answer(const char *command, const Json &body)
    {
        fixture.service.route(
            "POST", "/api/studio/projects/p1/"_ba + command, FakeResponse::json(body));
    }

    // Builds the panel for project p1, pushes it as a page and shows the window. The first load is
    // still running on return, so tests wait for loading() to become false before touching a
    // button. Pass false to keep the real record editor.
    StudioStoryWorkflowPanel *open(bool scripted = true)
    {
        StudioStoryWorkflowPanelInputs inputs;
        inputs.project.id = u"p1"_s;
        inputs.project.title = u"Harbour Lights"_s;
        inputs.stage = u"storyboard"_s;
        inputs.service = fixture.workflow.get();
        inputs.clock = &clock;
        auto *panel = new StudioStoryWorkflowPanel(std::move(inputs));
        if (scripted) {
            // The scripted editor is put in place before the panel is pushed and shown, so no
            // click can reach the real one first.
            panel->state().setContext(
                panel,
                [this](QString title,
                       Json value,
                       std::span<const StudioEditField>,
                       std::span<const StudioEditRows>) -> QCoro::Task<std::optional<Json>> {
                    // The title is noted even when no step is left, so a test can also see a
                    // dialog that it did not script.
                    titles.append(title);
                    // An unscripted dialog counts as cancelled, which ends the flow instead of
                    // leaving it waiting for an answer.
                    if (steps.isEmpty())
                        co_return std::nullopt;
                    // Steps are used up from the front. The first appended step answers the first
                    // dialog, and each gets the value that the dialog was opened with.
                    co_return steps.takeFirst()(value);
                });
        }
        navigator->push(AppRoute::page(panel, u"panel"_s));
        window.show();
        return panel;
    }

    // Searches afresh on each call, so a test that has reloaded the panel does not hold on to a
    // pointer from before the reload.
    QPushButton *button(StudioStoryWorkflowPanel *panel, const QString &key)
    {
        return panel->findChild<QPushButton *>(key);
    }

    // Members are destroyed in reverse order. The service fixture and the clock come before the
    // window so that they outlive it, because the panel shown inside holds plain pointers to both.
    StudioServiceFixture fixture;
    ManualClock clock;
    AppStringsScope window;
    // Created before the constructor body runs, which hangs it under the theme; open() pushes the
    // panel onto it.
    AppNavigator *navigator = new AppNavigator;
    // One entry per expected dialog, in opening order; returning nullopt stands for a cancel.
    QList<Step> steps;
    // Titles of the dialogs asked for so far, in order.
    QStringList titles;
};

QString labelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot of the same name ending in
// _data where there is one. Each test builds its own fixture, so no panel or recorded request
// passes from one row to the next.
class TstStudioStoryboardStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test row, failed ones included. The opener set by the link test refers to a
    // local variable of that test, so it must not stay installed once the test has returned.
    void cleanup() { setExternalLinkOpenerForTesting({}); }
    void generateAndListTheFirstThreeJobs();
    void groupTimings_data();
    void groupTimings();
    void savedRevisionFallsBackToProjectTitleAndScriptHead();
    void bindings_data();
    void bindings();
    void costLine_data();
    void costLine();
    void blockedPreflightStopsWithoutDialog();
    void startOrRetake_data();
    void startOrRetake();
    void sharedTakeSelectableInBothCards();
    void automaticLeavesTheModelOut();
    void jobsAndRetry();
    void openUrl_data();
    void openUrl();
    void drivenThroughAccessibility();
    void shots_data();
    void shots();
};

// Follows the generate button through a running job, a poll that finds the jobs gone, and a new
// command. Job labels are numbered from zero: the third of the five jobs is job-2 and reads
// "Completed", and the fourth gets no label.
void TstStudioStoryboardStage::generateAndListTheFirstThreeJobs()
{
    StoryboardFixture f;
    Json workspace = Json::parse(kWorkspace);
    // The running and queued jobs keep the stage generating. The number in errorMessage checks
    // that a value of the wrong type does not break the list.
    workspace["storyboardGenerationJobs"] = Json::parse(R"([{"status": "running"},
        {"status": "failed", "errorMessage": 5}, {"status": "succeeded"},
        {"status": "failed"}, {"status": "queued"}])");
    f.serve("storyboard-workspace", workspace);
    f.answer("commands/generate-storyboard", Json::object());
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QPushButton *generate = f.button(panel, u"studio-workflow-generate-storyboard"_s);
    QCOMPARE(generate->text(), u"Generating storyboard"_s);
    QVERIFY(!generate->isEnabled());
    // An armed poll is what makes the clock step further down lead to a new load.
    QVERIFY(panel->state().pollArmed());
    QCOMPARE(labelText(panel, u"studio-workflow-generation-job-2"_s), u"Completed"_s);
    QVERIFY(!panel->findChild<QLabel *>(u"studio-workflow-generation-job-3"_s));

    // Replacing the reply changes nothing on screen by itself; the panel sees the empty job list
    // at its next poll.
    workspace["storyboardGenerationJobs"] = Json::array();
    f.serve("storyboard-workspace", workspace);
    // Time is moved by hand, so the three second poll comes due without a real wait.
    f.clock.advance(std::chrono::seconds(3));
    QTRY_COMPARE(f.button(panel, u"studio-workflow-generate-storyboard"_s)->text(),
                 u"Generate storyboard"_s);
    QTest::mouseClick(f.button(panel, u"studio-workflow-generate-storyboard"_s), Qt::LeftButton);
    QTRY_COMPARE(count(f.fixture.service,
                       u"POST"_s,
                       u"/api/studio/projects/p1/commands/generate-storyboard"_s),
                 1);
    const QByteArray body =
        bodies(f.fixture.service, u"/api/studio/projects/p1/commands/generate-storyboard"_s)
            .constFirst();
    // The key is removed first and checked for on its own in the next statement, so the remaining
    // bytes can be compared exactly.
    QCOMPARE(withoutKey(body), QByteArray(R"({"maxGroupDurationSeconds":12})"));
    QVERIFY(parsed(body).contains("idempotencyKey"));
}

// Each row gives the microshots and duration that the group dialog answers with, the answers of
// the dialogue dialogs after it, and the error expected. An empty error means that none is shown,
// which holds for a cancel as well as for a save.
void TstStudioStoryboardStage::groupTimings_data()
{
    QTest::addColumn<QByteArray>("microshots");
    QTest::addColumn<QByteArray>("duration");
    // Per microshot: the dialogue lines its dialog answers with, or null for a cancel.
    QTest::addColumn<QByteArray>("dialogues");
    QTest::addColumn<QString>("error");
    const QString continuity =
        u"Shot timings must be continuous, non-overlapping, and start at zero."_s;
    const QString end = u"The last shot must end at the group duration."_s;
    const QString dialogue = u"Dialogue timing must be within its shot, with end after start."_s;
    // The valid base case: b starts at 1000 where a ends, and b ends at 2500.
    const QByteArray tiled =
        R"([{"microshotKey": "a", "startMs": 0, "endMs": 1000},
            {"microshotKey": "b", "startMs": 1000, "endMs": 2500}])";
    // With no shots the running end stays at zero, so a duration of 0 passes and 1000 in the next
    // row fails as not reached.
    QTest::newRow("no microshots at 0")
        << QByteArray("[]") << QByteArray("0") << QByteArray("[]") << QString();
    QTest::newRow("no microshots at 1000")
        << QByteArray("[]") << QByteArray("1000") << QByteArray("[]") << end;
    QTest::newRow("tiled to 2500")
        << tiled << QByteArray("2500") << QByteArray("[[], []]") << QString();
    // 1000.0 against 1000 and 2500.0 against 2500 have to compare by value, not by number type.
    QTest::newRow("whole equals real")
        << QByteArray(R"([{"microshotKey": "a", "startMs": 0, "endMs": 1000.0},
            {"microshotKey": "b", "startMs": 1000, "endMs": 2500}])")
        << QByteArray("2500.0") << QByteArray("[[], []]") << QString();
    // The end of a, 1000.6, is cut to 1000 before it is compared with the start of b, so the shots
    // still count as continuous.
    QTest::newRow("cursor cut to whole")
        << QByteArray(R"([{"microshotKey": "a", "startMs": 0, "endMs": 1000.6},
            {"microshotKey": "b", "startMs": 1000, "endMs": 2500}])")
        << QByteArray("2500") << QByteArray("[[], []]") << QString();
    // The dialogue list is empty because a timing error has to stop the flow before any dialogue
    // dialog. Had one been asked for, the scripted editor would have cancelled it.
    QTest::newRow("first starts at 100")
        << QByteArray(R"([{"microshotKey": "a", "startMs": 100, "endMs": 1000},
            {"microshotKey": "b", "startMs": 1000, "endMs": 2500}])")
        << QByteArray("2500") << QByteArray("[]") << continuity;
    // An overlap gives the same message as a gap: b starts at 900 while a ends at 1000.
    QTest::newRow("second starts at 900")
        << QByteArray(R"([{"microshotKey": "a", "startMs": 0, "endMs": 1000},
            {"microshotKey": "b", "startMs": 900, "endMs": 2500}])")
        << QByteArray("2500") << QByteArray("[]") << continuity;
    QTest::newRow("last ends short") << tiled << QByteArray("3000") << QByteArray("[]") << end;
    // Both bounds are inclusive: a line from 0 to 1000 fits the shot from 0 to 1000.
    QTest::newRow("line fills its shot")
        << tiled << QByteArray("2500")
        << QByteArray(R"([[{"startMs": 0, "endMs": 1000}], [{"startMs": 1000, "endMs": 2500}]])")
        << QString();
    // A line of no length is refused, 500 to 500 here. Just one answer is scripted, so the check
    // has to come right after the first dialog; a second dialog would be cancelled and no error
    // shown.
    QTest::newRow("line ends where it starts")
        << tiled << QByteArray("2500") << QByteArray(R"([[{"startMs": 500, "endMs": 500}]])")
        << dialogue;
    // The end at 1200 lies within shot b, but the start at 900 is before its 1000. The first
    // shot's empty list has to pass for the flow to get that far.
    QTest::newRow("line starts before its shot")
        << tiled << QByteArray("2500") << QByteArray(R"([[], [{"startMs": 900, "endMs": 1200}]])")
        << dialogue;
    // The end at 1100 is past shot a's end at 1000, though it would still be inside the group.
    QTest::newRow("line ends after its shot")
        << tiled << QByteArray("2500") << QByteArray(R"([[{"startMs": 0, "endMs": 1100}]])")
        << dialogue;
    // Cancelling a later dialog drops the whole edit: no error, and no revision sent for the shots
    // already answered.
    QTest::newRow("cancel at the second dialogue")
        << tiled << QByteArray("2500") << QByteArray("[[], null]") << QString();
}

// Scripts the group dialog and then one dialogue dialog per entry, clicks edit on g1, and checks
// the error, the number of saved revisions and the dialog titles.
void TstStudioStoryboardStage::groupTimings()
{
    QFETCH(QByteArray, microshots);
    QFETCH(QByteArray, duration);
    QFETCH(QByteArray, dialogues);
    QFETCH(QString, error);
    StoryboardFixture f;
    f.answer("storyboard-revisions", Json::object());
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    const Json shots = parsed(microshots);
    const Json target = parsed(duration);
    // This step answers the group dialog and has to be queued first. It changes the two fields
    // under test and hands back the rest of the group as it came.
    f.steps.append([shots, target](const Json &group) {
        Json edited = group;
        edited["microshots"] = shots;
        edited["targetDurationMs"] = target;
        return edited;
    });
    bool cancelled = false;
    for (const Json &lines : parsed(dialogues)) {
        cancelled = cancelled || lines.is_null();
        // The lines are copied into the step, because the parsed array is gone after this loop
        // while the step runs only after the click below.
        f.steps.append([lines](const Json &microshot) -> std::optional<Json> {
            if (lines.is_null())
                return std::nullopt;
            Json edited = microshot;
            edited["dialogueLines"] = lines;
            return edited;
        });
    }
    QTest::mouseClick(f.button(panel, u"studio-workflow-edit-group-g1"_s), Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    QCOMPARE(panel->state().error().value_or(QString()), error);
    // Exactly one revision goes out when there is neither an error nor a cancel, otherwise none.
    const int saved = error.isEmpty() && !cancelled ? 1 : 0;
    QCOMPARE(count(f.fixture.service, u"POST"_s, u"/api/studio/projects/p1/storyboard-revisions"_s),
             saved);
    QCOMPARE(f.titles.constFirst(), u"Edit shot group"_s);
    // With no shots no dialogue dialog opens, so the titles and microshots are checked only for
    // saved rows that have some.
    if (saved && !shots.empty()) {
        // Dialogue dialogs come in shot order, one per shot, titled with the microshot key.
        QCOMPARE(f.titles.mid(1), (QStringList{u"Shot dialogue: a"_s, u"Shot dialogue: b"_s}));
        const Json sent = parsed(
            bodies(f.fixture.service, u"/api/studio/projects/p1/storyboard-revisions"_s).first());
        QCOMPARE(sent["content"]["groups"][0]["microshots"].size(), 2u);
        // The dialogue answer has to be merged back into its own microshot; the second is checked
        // because the loop reaches it last.
        QVERIFY(sent["content"]["groups"][0]["microshots"][1].contains("dialogueLines"));
    }
}

// Saves an edit of g1 over a revision that lacks a title and a script id, and compares the whole
// request body.
void TstStudioStoryboardStage::savedRevisionFallsBackToProjectTitleAndScriptHead()
{
    StoryboardFixture f;
    f.answer("storyboard-revisions", Json::object());
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    // Planted so that the save has something to clear. A preflight describes the storyboard it was
    // made for, so it must not outlive a new revision.
    panel->state().setPreflight(Json{{"status", "ready"}});
    // No shots and a duration of 0 pass the timing checks and open no dialogue dialogs, so one
    // step is enough.
    f.steps.append([](const Json &group) {
        Json edited = group;
        edited["title"] = "Homecoming";
        edited["microshots"] = Json::array();
        edited["targetDurationMs"] = 0;
        return edited;
    });
    QTest::mouseClick(f.button(panel, u"studio-workflow-edit-group-g1"_s), Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    QVERIFY(!panel->state().error());
    QVERIFY(panel->state().preflight().empty());
    // Groups lose id and position, and the binding loses its asset name and prompt description.
    // Unknown content such as "custom" and the group metadata stay. The title comes from the
    // project and the script id from the story head, while the expected head is the revision that
    // was loaded. Key order is part of the comparison.
    const QByteArray expected =
        R"({"content":{"assumptions":["One set"],"groups":[)"
        R"({"title":"Homecoming","narrativeJob":"She comes home.","targetDurationMs":0,)"
        R"("microshots":[],"assetBindings":[{"bindingKey":"mara-identity","assetId":"a1",)"
        R"("role":"identity"}],"metadata":{"audioSettings":{"gain":2}}},)"
        R"({"title":"Dock","targetDurationMs":0,"microshots":[]}],"custom":1,)"
        R"("storyboardVersion":1,"title":"Harbour Lights","plannerVersion":"storyboard-planner-v1",)"
        R"("textOnly":true,"staticPreviewsGenerated":false,"sourceScriptRevisionId":"script-7"},)"
        R"("expectedStoryboardHead":"rev-1","sourceScriptRevisionId":"script-7","reason":")" +
        studioFixedText(StudioFixedTexts::kRevisionReasonTextStoryboard).toUtf8() + R"("})";
    QCOMPARE(bodies(f.fixture.service, u"/api/studio/projects/p1/storyboard-revisions"_s).first(),
             expected);
}

// The dialog starts with Mara's binding, and the first lamp brings it to 2. Adding the lamp again
// with role row 0 repeats asset and role and stays at 2; role row 1 makes it 3.
void TstStudioStoryboardStage::bindings_data()
{
    QTest::addColumn<int>("secondRole");
    QTest::addColumn<int>("expected");
    QTest::newRow("same asset and role") << 0 << 2;
    QTest::newRow("same asset, another role") << 1 << 3;
}

// Works through the bindings dialog: a failed read, a good add, a second add that may be a
// duplicate, then the save and what it sends.
void TstStudioStoryboardStage::bindings()
{
    QFETCH(int, secondRole);
    QFETCH(int, expected);
    StoryboardFixture f;
    f.answer("storyboard-revisions", Json::object());
    // The first candidate is not adopted, so the reference has to be art-9 from the second one,
    // not the first in the list.
    f.fixture.service.route(
        "GET",
        "/api/studio/projects/p1/assets/a2/candidates",
        FakeResponse::json(Json::parse(R"({"candidates": [{"status": "candidate",
            "artifactId": "x"}, {"status": "adopted", "artifactId": "art-9"}]})")));
    // The failing read belongs to Mara, the first asset row, so the error can be shown before the
    // lamp is added.
    f.fixture.service.route("GET",
                            "/api/studio/projects/p1/assets/a1/candidates",
                            FakeResponse::error(500, u"down"_s, u"Candidates unavailable"_s));
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-bindings-g1"_s), Qt::LeftButton);
    auto *dialog = awaitChild<StudioBindingsDialog>(&f.window);
    QVERIFY(dialog);
    auto *add = dialog->findChild<QPushButton *>(u"studio-bindings-add"_s);
    // Nothing can be added until an asset is chosen.
    QVERIFY(!add->isEnabled());
    auto *asset = dialog->findChild<ModalSelectField *>(u"studio-bindings-asset"_s);
    auto *role = dialog->findChild<ModalSelectField *>(u"studio-bindings-role"_s);
    // A failed read shows inside the dialog, which stays open.
    chooseOption(asset, 0);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE(labelText(dialog, u"studio-bindings-error"_s), u"Candidates unavailable"_s);
    // The failed read leaves the working list as it was, with the one binding it started with.
    QCOMPARE(dialog->working().size(), 1u);
    chooseOption(asset, 1);
    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE(dialog->working().size(), 2u);
    // A successful add clears the error from the earlier attempt.
    QVERIFY(dialog->findChild<QLabel *>(u"studio-bindings-error"_s)->isHidden());
    // The key joins the asset's stable key and the role, so lamp and identity give
    // "lamp-identity". No role was chosen, so identity is the starting value.
    QCOMPARE(
        QByteArray::fromStdString(dialog->working()[1].dump()),
        QByteArray(R"({"bindingKey":"lamp-identity","assetId":"a2","assetRevisionId":"a2-rev",)"
                   R"("assetName":"Lamp","promptDescription":"","role":"identity",)"
                   R"("referenceArtifactId":"art-9","exclusions":[],"metadata":{}})"));
    chooseOption(role, secondRole);
    QTest::mouseClick(add, Qt::LeftButton);
    // A duplicate leaves the size at 2, so there is no change of size to wait for. The add button
    // becoming enabled again marks the end of the attempt in both rows.
    QTRY_VERIFY(add->isEnabled());
    QCOMPARE(dialog->working().size(), std::size_t(expected));
    if (expected == 3)
        QVERIFY(dialog->working()[2]["bindingKey"] == Json("lamp-wardrobe"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"studio-bindings-save"_s), Qt::LeftButton);
    QTRY_COMPARE(
        count(f.fixture.service, u"POST"_s, u"/api/studio/projects/p1/storyboard-revisions"_s), 1);
    QTRY_VERIFY(!panel->state().busy());
    const Json sent = parsed(
        bodies(f.fixture.service, u"/api/studio/projects/p1/storyboard-revisions"_s).first());
    const Json &sentBindings = sent["content"]["groups"][0]["assetBindings"];
    QCOMPARE(sentBindings.size(), std::size_t(expected));
    // The name and description exist in the dialog's working list, as checked above, but must not
    // be stored in the revision.
    for (const Json &binding : sentBindings)
        QVERIFY(!binding.contains("assetName") && !binding.contains("promptDescription"));
}

// The line is the currency, or USD if none is given, then the amount as the service wrote it, or a
// dash if there is no amount.
void TstStudioStoryboardStage::costLine_data()
{
    QTest::addColumn<QByteArray>("preflight");
    QTest::addColumn<QString>("line");
    QTest::newRow("no pricing") << QByteArray(R"({"status": "ready"})")
                                << u"Estimated cost: USD —"_s;
    // The currency comes from its own field even though the amount's key ends in Usd. 2.0 has to
    // stay "2.0" and not shrink to "2".
    QTest::newRow("real stays real")
        << QByteArray(R"({"pricing": {"currency": "EUR", "totalEstimatedCostUsd": 2.0}})")
        << u"Estimated cost: EUR 2.0"_s;
    // An amount sent as text is shown without its JSON quotes and keeps its trailing zero.
    QTest::newRow("text without quotes")
        << QByteArray(R"({"pricing": {"totalEstimatedCostUsd": "3.50"}})")
        << u"Estimated cost: USD 3.50"_s;
    QTest::newRow("whole number") << QByteArray(R"({"pricing": {"totalEstimatedCostUsd": 3}})")
                                  << u"Estimated cost: USD 3"_s;
}

// Takes the preflight through the button and the service instead of setting it on the state, so
// unwrapping the reply is covered too.
void TstStudioStoryboardStage::costLine()
{
    QFETCH(QByteArray, preflight);
    QFETCH(QString, line);
    StoryboardFixture f;
    f.answer("commands/preflight-production", Json{{"preflight", parsed(preflight)}});
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-preflight"_s), Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    QTRY_COMPARE(labelText(panel, u"studio-workflow-cost"_s), line);
}

// Producing one group runs a preflight first. When that comes back blocked, the flow has to end
// there, with no confirmation dialog and no start command, and the issues have to be listed.
void TstStudioStoryboardStage::blockedPreflightStopsWithoutDialog()
{
    StoryboardFixture f;
    // The second warning has a number for its message, to check that a value of the wrong type
    // does not stop the others from being shown.
    f.answer("commands/preflight-production", Json::parse(R"({"preflight": {"preflightId": "pf",
        "status": "blocked", "blockingIssues": [{"message": "Bindings unresolved"}],
        "warnings": [{"message": "No wardrobe"}, {"message": 4}]}})"));
    f.answer("commands/start-production", Json::object());
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-produce-g1"_s), Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    // Checked after busy has ended, when a dialog belonging to this flow would already have
    // opened.
    QVERIFY(!f.window.findChild<QWidget *>(u"studio-production-confirm"_s));
    QCOMPARE(
        count(f.fixture.service, u"POST"_s, u"/api/studio/projects/p1/commands/start-production"_s),
        0);
    QTRY_COMPARE(labelText(panel, u"studio-workflow-preflight-status"_s),
                 u"Production is blocked"_s);
    // Issue and warning labels are found by their text, so the texts of the whole production
    // section are gathered first.
    QStringList shown;
    for (QLabel *label :
         panel->findChild<QWidget *>(u"studio-workflow-production"_s)->findChildren<QLabel *>())
        shown.append(label->text());
    QVERIFY(shown.contains(u"Bindings unresolved"_s));
    QVERIFY(shown.contains(u"No wardrobe"_s));
    QVERIFY(!f.button(panel, u"studio-workflow-produce"_s)->isEnabled());
    const QByteArray sent =
        bodies(f.fixture.service, u"/api/studio/projects/p1/commands/preflight-production"_s)
            .constFirst();
    // The group id limits the preflight to g1. A preflight from the stage's own button leaves that
    // key out, as the model test shows.
    QCOMPARE(sent, QByteArray(R"({"generationGroupId":"g1","aspectRatio":"16:9"})"));
}

// An empty command means that neither of the two may be sent.
void TstStudioStoryboardStage::startOrRetake_data()
{
    QTest::addColumn<bool>("withTakes");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("command");
    QTest::newRow("no takes: start") << false << true << u"start-production"_s;
    QTest::newRow("takes: retake") << true << true << u"retake-production-group"_s;
    QTest::newRow("declined") << false << false << QString();
}

// Clicking produce on a group leads through preflight and confirmation to one of two commands,
// depending on whether the group already has a take.
void TstStudioStoryboardStage::startOrRetake()
{
    QFETCH(bool, withTakes);
    QFETCH(bool, confirm);
    QFETCH(QString, command);
    StoryboardFixture f;
    if (withTakes) {
        // A succeeded take in g1 is what turns the start into a retake; the button clicked is the
        // same.
        f.serve("production-workspace", Json::parse(R"({"takes": [{"id": "t1",
            "generationGroupId": "g1", "takeNumber": 1, "status": "succeeded"}]})"));
    }
    f.answer("commands/preflight-production", Json::parse(R"({"preflight": {"preflightId": "pf-1",
        "status": "ready", "scope": "single", "pricing": {"currency": "USD",
        "totalEstimatedCostUsd": 1.25}}})"));
    f.answer("commands/start-production", Json::object());
    f.answer("commands/retake-production-group", Json::object());
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-produce-g1"_s), Qt::LeftButton);
    // The dialog opens once the preflight reply has arrived, so it has to be waited for.
    auto *dialog = awaitChild<QWidget>(&f.window, u"studio-production-confirm"_s);
    QVERIFY(dialog);
    QCOMPARE(labelText(dialog, u"studio-production-confirm-cost"_s), u"Estimated cost: USD 1.25"_s);
    QTest::mouseClick(dialog->findChild<QPushButton *>(confirm ? u"studio-production-start"_s
                                                               : u"studio-production-cancel"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    // Both commands are checked in every row, so sending the wrong one fails as surely as sending
    // none.
    for (const QString &name : {u"start-production"_s, u"retake-production-group"_s}) {
        const QList<QByteArray> sent =
            bodies(f.fixture.service, u"/api/studio/projects/p1/commands/"_s + name);
        QCOMPARE(sent.size(), name == command ? 1 : 0);
        if (name == command)
            QCOMPARE(sent.constFirst(),
                     QByteArray(R"({"generationGroupId":"g1","preflightId":"pf-1"})"));
    }
    // The fresh single-group preflight stays; it never allows batch production.
    QCOMPARE(labelText(panel, u"studio-workflow-preflight-status"_s), u"Ready for production"_s);
    // The status reads ready, yet the button for the whole storyboard stays off because this
    // preflight has the scope "single".
    QVERIFY(!f.button(panel, u"studio-workflow-produce"_s)->isEnabled());
}

// Take t1 belongs to g1 but is also offered to g2, and selection is kept per group. The same take
// therefore reads "Selected" in one card and "Completed" in the other.
void TstStudioStoryboardStage::sharedTakeSelectableInBothCards()
{
    StoryboardFixture f;
    f.serve("production-workspace", Json::parse(R"({"takes": [{"id": "t1",
        "generationGroupId": "g1", "availableInGroupIds": ["g2"], "takeNumber": 3,
        "status": "succeeded"}], "selectedTakeByGroup": {"g1": "t1"}})"));
    f.answer("generation-groups/g2/takes/t1/select", Json::object());
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    // Both cards use the same object names for the take's widgets, so the searches start from the
    // card and not from the panel.
    auto *first = panel->findChild<QWidget *>(u"studio-workflow-group-g1"_s);
    auto *second = panel->findChild<QWidget *>(u"studio-workflow-group-g2"_s);
    QCOMPARE(labelText(first, u"studio-workflow-take-line-t1"_s), u"Take 3 · Selected"_s);
    QCOMPARE(labelText(second, u"studio-workflow-take-line-t1"_s), u"Take 3 · Completed"_s);
    QVERIFY(!first->findChild<QPushButton *>(u"studio-workflow-take-t1"_s)->isEnabled());
    QPushButton *select = second->findChild<QPushButton *>(u"studio-workflow-take-t1"_s);
    QVERIFY(select->isEnabled());
    QTest::mouseClick(select, Qt::LeftButton);
    // The path names g2, the card that was clicked, and not g1, which the take was made for.
    QTRY_COMPARE(count(f.fixture.service,
                       u"POST"_s,
                       u"/api/studio/projects/p1/generation-groups/g2/takes/t1/select"_s),
                 1);
}

// Choosing a model adds its name to the next preflight, and going back to automatic removes the
// key altogether instead of sending null or empty text.
void TstStudioStoryboardStage::automaticLeavesTheModelOut()
{
    StoryboardFixture f;
    f.fixture.service.route(
        "GET", "/api/studio/models", FakeResponse::json(Json::parse(R"({"models": [
        {"name": "motion-pro", "displayName": "Motion Pro"}, {"name": 3}]})")));
    f.answer("commands/preflight-production",
             Json::parse(R"({"preflight": {"preflightId": "pf", "status": "ready"}})"));
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    // One round picks an option and then runs a preflight, so two rounds leave two bodies to
    // compare. Each click waits for busy to end, because the next one needs the panel idle again.
    const auto choose = [&](const QString &option) {
        QTest::mouseClick(f.button(panel, u"studio-workflow-choose-model"_s), Qt::LeftButton);
        auto *picker = awaitChild<QWidget>(&f.window, u"studio-model-picker"_s);
        QVERIFY(picker);
        QTest::mouseClick(picker->findChild<QPushButton *>(option), Qt::LeftButton);
        QTRY_VERIFY(!panel->state().busy());
        QTest::mouseClick(f.button(panel, u"studio-workflow-preflight"_s), Qt::LeftButton);
        QTRY_VERIFY(!panel->state().busy());
    };
    choose(u"studio-model-0"_s);
    // The line shows the model's name, motion-pro, and not its display name.
    QCOMPARE(labelText(panel, u"studio-workflow-model"_s), u"Model: motion-pro"_s);
    choose(u"studio-model-automatic"_s);
    QCOMPARE(labelText(panel, u"studio-workflow-model"_s), u"Model: automatic"_s);
    // The find result is dereferenced at once. By now the picker has been shown twice, so the
    // model list has been requested.
    const RecordedRequest &models = *std::find_if(
        f.fixture.service.requests().cbegin(),
        f.fixture.service.requests().cend(),
        [](const RecordedRequest &request) { return request.path == u"/api/studio/models"; });
    QCOMPARE(models.queryValue(u"type"), u"video"_s);
    QCOMPARE(models.queryValue(u"projectId"), u"p1"_s);
    // The entry whose name is a number is still counted in the state's list.
    QCOMPARE(panel->state().videoModels().size(), qsizetype(2));
    QCOMPARE(bodies(f.fixture.service, u"/api/studio/projects/p1/commands/preflight-production"_s),
             (QList<QByteArray>{R"({"aspectRatio":"16:9","requestedModelName":"motion-pro"})",
                                R"({"aspectRatio":"16:9"})"}));
}

// Group g1 has four jobs, of which the first three get a status line. A retry button goes with the
// failed job but not with the cancelled one.
void TstStudioStoryboardStage::jobsAndRetry()
{
    StoryboardFixture f;
    f.serve("production-workspace", Json::parse(R"({"jobs": [
        {"id": "j1", "generationGroupId": "g1", "status": "failed", "errorMessage": "Rejected"},
        {"id": "j2", "generationGroupId": "g1", "status": "cancelled"},
        {"id": "j3", "generationGroupId": "g1", "status": "succeeded"},
        {"id": "j4", "generationGroupId": "g1", "status": "failed"},
        {"id": "j5", "generationGroupId": "g2", "status": "running"}]})"));
    f.answer("production-jobs/j1/retry", Json::object());
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    // Job j5 of g2 is running, which is enough to keep the panel polling.
    QVERIFY(panel->state().pollArmed());
    QVERIFY(!panel->findChild<QPushButton *>(u"studio-workflow-retry-job-j2"_s));
    QVERIFY(panel->findChild<QLabel *>(u"studio-workflow-job-status-j3"_s));
    QVERIFY(!panel->findChild<QLabel *>(u"studio-workflow-job-status-j4"_s));
    // Finished jobs in g1 don't hold back a new production, while the running job in g2 switches
    // off that group's button alone.
    QVERIFY(f.button(panel, u"studio-workflow-produce-g1"_s)->isEnabled());
    QVERIFY(!f.button(panel, u"studio-workflow-produce-g2"_s)->isEnabled());
    QTest::mouseClick(panel->findChild<QPushButton *>(u"studio-workflow-retry-job-j1"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(
        count(f.fixture.service, u"POST"_s, u"/api/studio/projects/p1/production-jobs/j1/retry"_s),
        1);
}

// The last column is the address handed to the desktop, empty when the opener must not be called.
// Only http and https get through; in the last row the desktop is asked but answers no.
void TstStudioStoryboardStage::openUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<QString>("opened");
    QTest::newRow("http") << u"http://media.test/t1.mp4"_s << true << u"http://media.test/t1.mp4"_s;
    QTest::newRow("https") << u"https://media.test/t1.mp4"_s << true
                           << u"https://media.test/t1.mp4"_s;
    QTest::newRow("file") << u"file:///tmp/t1.mp4"_s << true << QString();
    QTest::newRow("ftp") << u"ftp://media.test/t1.mp4"_s << true << QString();
    QTest::newRow("not a url") << u"::"_s << true << QString();
    QTest::newRow("desktop refuses")
        << u"https://media.test/t1.mp4"_s << false << u"https://media.test/t1.mp4"_s;
}

// Clicks a take's preview button and checks both the address passed on and the error line.
void TstStudioStoryboardStage::openUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, accepts);
    QFETCH(QString, opened);
    // Stays empty unless the opener is called, which is how a blocked scheme shows.
    QString asked;
    setExternalLinkOpenerForTesting([&asked, accepts](const QUrl &address) {
        asked = address.toString();
        return accepts;
    });
    StoryboardFixture f;
    Json take = Json::parse(R"({"id": "t1", "generationGroupId": "g1", "takeNumber": 1,
        "status": "succeeded", "previewUrl": "", "rawPreviewUrl": null})");
    // previewUrl is empty, so the panel has to fall back to the raw address, which carries the
    // row's value.
    take["rawPreviewUrl"] = url.toStdString();
    f.serve("production-workspace", Json{{"takes", Json::array({take})}});
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QTest::mouseClick(f.button(panel, u"studio-workflow-preview-t1"_s), Qt::LeftButton);
    QTRY_VERIFY(!panel->state().busy());
    QCOMPARE(asked, opened);
    // The same message covers an address that was never passed on and one that the desktop turned
    // down.
    const bool refused = opened.isEmpty() || !accepts;
    QCOMPARE(labelText(panel, u"studio-workflow-error-text"_s),
             refused ? u"Unable to open preview"_s : QString());
}

// Repeats the main actions without a mouse: buttons through their accessible press action, selects
// by focus and keyboard.
void TstStudioStoryboardStage::drivenThroughAccessibility()
{
    StoryboardFixture f;
    f.serve("production-workspace", Json::parse(R"({"takes": [{"id": "t1",
        "generationGroupId": "g1", "takeNumber": 1, "status": "succeeded"}]})"));
    f.answer("generation-groups/g1/takes/t1/select", Json::object());
    f.answer("commands/materialize-storyboard-bindings", Json::object());
    f.answer("storyboard-revisions", Json::object());
    f.fixture.service.route("GET",
                            "/api/studio/projects/p1/assets/a2/candidates",
                            FakeResponse::json(Json::parse(R"({"candidates": []})")));
    StudioStoryWorkflowPanel *panel = f.open();
    QTRY_VERIFY(!panel->state().loading());
    QVERIFY(
        ButtonDrive::drive(f.button(panel, u"studio-workflow-materialize"_s), u"press action"_s));
    QTRY_COMPARE(count(f.fixture.service,
                       u"POST"_s,
                       u"/api/studio/projects/p1/commands/materialize-storyboard-bindings"_s),
                 1);
    // The next button is pressed only once the command and what follows it are done.
    QTRY_VERIFY(!panel->state().busy());
    QVERIFY(ButtonDrive::drive(f.button(panel, u"studio-workflow-take-t1"_s), u"press action"_s));
    QTRY_COMPARE(count(f.fixture.service,
                       u"POST"_s,
                       u"/api/studio/projects/p1/generation-groups/g1/takes/t1/select"_s),
                 1);
    QTRY_VERIFY(!panel->state().busy());

    QVERIFY(
        ButtonDrive::drive(f.button(panel, u"studio-workflow-bindings-g1"_s), u"press action"_s));
    auto *dialog = awaitChild<StudioBindingsDialog>(&f.window);
    QVERIFY(dialog);
    // A select is reached by focus, opened with the keyboard and chosen in its list.
    const auto pick = [&](const QString &name, int row) {
        auto *field = dialog->findChild<ModalSelectField *>(name);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
        // Without an action interface assistive tools could not operate the select, and the line
        // after next would have nothing to call.
        QVERIFY(accessible && accessible->actionInterface());
        QCOMPARE(accessible->role(), QAccessible::Button);
        // Focus is taken through the accessible action, and the key press waits until the field
        // has it.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Space);
        QTRY_VERIFY(field->menu());
        QListView *list = field->menu()->optionList();
        // Moves the list's current row directly; Return then confirms it, as it would after arrow
        // keys.
        list->setCurrentIndex(list->model()->index(row, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!field->isMenuOpen());
    };
    // Row 1 is the lamp and row 4 the style role, which together give the key "lamp-style" checked
    // below.
    pick(u"studio-bindings-asset"_s, 1);
    pick(u"studio-bindings-role"_s, 4);
    QVERIFY(ButtonDrive::drive(dialog->findChild<QPushButton *>(u"studio-bindings-add"_s),
                               u"press action"_s));
    QTRY_COMPARE(dialog->working().size(), 2u);
    QVERIFY(dialog->working()[1]["bindingKey"] == Json("lamp-style"));
    // The lamp has no candidates in this test, so the reference is null and the binding is added
    // all the same.
    QVERIFY(dialog->working()[1]["referenceArtifactId"].is_null());
    // Removing row 0 drops Mara's binding and leaves the lamp just added.
    auto *remove = dialog->findChild<QToolButton *>(u"studio-bindings-remove-0"_s);
    QVERIFY(ButtonDrive::drive(remove, u"press action"_s));
    QTRY_COMPARE(dialog->working().size(), 1u);
    QVERIFY(ButtonDrive::drive(dialog->findChild<QPushButton *>(u"studio-bindings-save"_s),
                               u"press action"_s));
    QTRY_COMPARE(
        count(f.fixture.service, u"POST"_s, u"/api/studio/projects/p1/storyboard-revisions"_s), 1);
    QTRY_VERIFY(!panel->state().busy());
}

// Four rows, from en-light to zh-dark. The row name ends up in the picture file names, so the runs
// do not overwrite each other.
void TstStudioStoryboardStage::shots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true})
            QTest::addRow("%s-%s", chinese ? "zh" : "en", dark ? "dark" : "light")
                << chinese << dark;
    }
}

// Pictures of the stage before and after adoption, the production section ready and blocked,
// and the stage's dialogs, in /tmp/shots/studio-storyboard.
void TstStudioStoryboardStage::shots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    const QString dir = u"/tmp/shots/studio-storyboard"_s;
    QDir().mkpath(dir);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const auto shoot = [&dir, &tag](QWidget *window, const QString &name) {
        // Gives layout and painting a moment, since grab() takes the window as it stands.
        QTest::qWait(50);
        QVERIFY(window->grab().save(dir + u'/' + name + u'-' + tag + u".png"_s));
    };
    StoryboardFixture f(chinese ? AppStrings::chinese() : AppStrings::english(),
                        dark ? VantleBrightness::Dark : VantleBrightness::Light);
    // No revision and one suggested candidate put the stage before adoption; the job list adds a
    // finished and a failed job with its message.
    f.serve("storyboard-workspace", Json::parse(R"({"revision": null, "groups": [],
        "candidates": [{"id": "c1", "status": "suggested", "content": {"title": "Wide coverage",
          "groups": [{"title": "Arrival", "narrativeJob": "She comes home."},
                     {"title": "Dock", "narrativeJob": "The lamp is lit."}]}}],
        "storyboardGenerationJobs": [{"status": "succeeded"},
          {"status": "failed", "errorMessage": "The planner timed out."}]})"));
    // The real record editor is kept, because its dialogs are among the pictures.
    StudioStoryWorkflowPanel *panel = f.open(false);
    QTRY_VERIFY(!panel->state().loading());
    shoot(&f.window, u"before-adoption"_s);

    f.serve("storyboard-workspace", Json::parse(kWorkspace));
    f.serve("production-workspace", Json::parse(R"({"jobs": [
        {"id": "j1", "generationGroupId": "g1", "status": "failed", "errorMessage": "Rejected"},
        {"id": "j2", "generationGroupId": "g1", "status": "cancelled"}],
        "takes": [{"id": "t1", "generationGroupId": "g1", "takeNumber": 1, "status": "succeeded",
          "previewUrl": "http://media.test/t1.mp4",
          "dubbingPreview": {"status": "succeeded", "previewUrl": "http://media.test/t1.mp3"}},
          {"id": "t2", "generationGroupId": "g1", "takeNumber": 2, "status": "succeeded"}],
        "selectedTakeByGroup": {"g1": "t1"}})"));
    // Loads again over the open panel. The production section appearing shows that the adopted
    // storyboard has been drawn.
    runDetached(panel->state().load(true));
    QTRY_VERIFY(panel->findChild<QWidget *>(u"studio-workflow-production"_s));
    // Set on the state directly, so no preflight reply has to be routed for either picture.
    panel->state().setPreflight(Json::parse(R"({"preflightId": "pf", "status": "ready",
        "scope": "storyboard", "pricing": {"currency": "USD", "totalEstimatedCostUsd": 3.25},
        "warnings": [{"message": "\"Dock\" has no bound assets."}]})"));
    // Taller than before, so the production section fits into the picture below the group cards.
    f.window.resize(900, 2000);
    shoot(&f.window, u"after-adoption-ready"_s);
    panel->state().setPreflight(Json::parse(R"({"preflightId": "pf", "status": "blocked",
        "blockingIssues": [{"message": "Asset bindings are not resolved."}]})"));
    QWidget *production = panel->findChild<QWidget *>(u"studio-workflow-production"_s);
    QTest::qWait(50);
    QVERIFY(production->grab().save(dir + u"/production-blocked-"_s + tag + u".png"_s));

    // Each dialog is opened, shot and closed again.
    const auto dialogShot = [&](const QString &name, auto task) {
        // The dialog's task finishes only when the dialog closes, so it is started without
        // waiting; otherwise the picture could never be taken.
        runDetached(std::move(task));
        QTest::qWait(150);
        shoot(&f.window, name);
        // Popping the route closes the dialog and lets its task end before the next one opens.
        f.navigator->pop();
        QTest::qWait(50);
    };
    StudioStoryWorkflowPanelState &state = panel->state();
    const StudioWorkflowTexts texts = StudioWorkflowTexts::of(panel);
    // Taken by value, as the group is used for two dialogs while the state goes on living behind
    // them.
    const Json group = state.storyboard().groups().constFirst();
    dialogShot(u"group-dialog"_s,
               showStudioRecordEditor(panel,
                                      StudioStoryboardStage::groupFields(),
                                      group,
                                      texts.storyboardEditGroup(),
                                      StudioStoryboardStage::microshotRows()));
    dialogShot(
        u"dialogue-dialog"_s,
        showStudioRecordEditor(panel,
                               StudioStoryboardStage::dialogueFields(),
                               Json::parse(R"({"dialogue": "She calls out.", "dialogueLines": [
                       {"speakerStableKey": "mara", "speakerName": "Mara", "text": "Hello?",
                        "speechType": "offscreen", "startMs": 1000, "endMs": 2000}]})"),
                               texts.shotDialogueTitle(u"b"_s),
                               StudioStoryboardStage::dialogueRows()));
    dialogShot(u"audio-policy-dialog"_s,
               showStudioRecordEditor(panel,
                                      StudioStoryboardStage::audioPolicyFields(),
                                      Json{{"policy", "mute_native_use_post_audio"}},
                                      texts.audioPolicy()));
    dialogShot(u"bindings-dialog"_s, StudioBindingsDialog::ask(state, group["assetBindings"]));
    dialogShot(
        u"model-dialog"_s,
        pickStudioVideoModel(panel,
                             {Json{{"name", "motion-pro"}, {"displayName", "Motion Pro"}},
                              Json{{"name", "motion-lite"}, {"displayName", "Motion Lite"}}}));
    // Replaces the blocked preflight, which had no price, so that the confirmation dialog has a
    // cost line of USD 1.25 to show.
    state.setPreflight(Json::parse(R"({"pricing": {"currency": "USD",
        "totalEstimatedCostUsd": 1.25}})"));
    dialogShot(u"confirm-dialog"_s,
               askStudioProductionStart(panel, state.storyboard().costLine(state.preflight())));
}

// Supplies main() with a QApplication for the widgets. The moc output is included below because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TstStudioStoryboardStage)
#include "tst_studio_storyboard_stage.moc"
