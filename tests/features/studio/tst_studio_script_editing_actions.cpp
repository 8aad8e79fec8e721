/*
 * Checks how the story script actions read the workspace, ask the user for an edit and post the
 * result, with a fake service in place of the server. ActionsFixture shows the actions in a
 * window, hands them scripted answers for the editor and the scene list, and records busy changes,
 * reloads and editor openings. A test lays down routes and answers first, then opens the actions,
 * presses a button and compares the recorded requests as exact text. Other tests leave the real
 * dialogs in place, host the actions in the story page, or run against the development service's
 * fixtures. Each test builds its own fixture, so none relies on state left by another.
 */
#include "studio_service_fixture.h"

#include "features/studio/studio_record_editor.h"
#include "features/studio/studio_scene_chooser.h"
#include "features/studio/studio_script_editing_actions.h"
#include "features/studio/studio_story_script_stage.h"
#include "features/studio/studio_story_workspace_page.h"
#include "features/studio/studio_story_workspace_page_state.h"
#include "features/studio/texts/studio_fixed_texts.h"

#include "core/detached_task.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/desktop_section_tab.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/button_drive.h"
#include "support/dev_service_fixtures.h"
#include "support/json_compare.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The project id in this path has to match the one open() puts in the inputs, or the routed
// answers would not be found. Tests also count requests on this path to tell one read from a read
// plus a reload.
const QString kWorkspacePath = u"/api/studio/projects/p1/story-workspace"_s;

// One opening of the record editor, as the actions asked for it.
struct EditorCall
{
    QString title;
    // The record before any edit, so a test can check what the action prepared for the editor,
    // such as a duration already turned into seconds.
    Json initial;
    // Kept in form order. The tests compare the whole list, so moving a field in the form fails
    // them as surely as dropping one.
    QStringList keys;
    // The repeated row groups of the form, beats for the plan and dialogue for a scene. Empty for
    // records with plain fields alone, such as the full story.
    QStringList groups;
};

// Keeps the order of the fields. Each key is converted with its explicit length, so the conversion
// does not depend on a terminating zero after the key's bytes.
QStringList keysOf(std::span<const StudioEditField> fields)
{
    QStringList keys;
    for (const StudioEditField &field : fields)
        keys.append(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())));
    return keys;
}

// Puts the workspace under the "workspace" entry, the envelope the actions expect around it, so
// that tests can write the inner object alone.
Json workspaceAnswer(const char *workspace)
{
    return Json({{"workspace", Json::parse(workspace)}});
}

// Two scenes, three kinds of duration: whole, decimal and a text.
const char *const kStory = R"({
    "heads": {"story.plan": {"id": "plan-1", "content": {"title": "Tide", "beats": []}},
              "story.full": {"id": "full-1", "content": {"title": "Tide", "text": "Long"}},
              "story.script": {"id": "script-1", "content": {}}},
    "scenes": [
      {"id": "s1", "title": "Dawn", "targetDurationMs": 12000, "dialogue": []},
      {"id": "s2", "title": "Storm", "targetDurationMs": 12500},
      {"id": "s3", "title": "Night", "targetDurationMs": "long"}],
    "candidates": []})";

// The actions alone in a window with strings, theme and a navigator, against the fake. The
// editor answers from edits in turn (cancelling when they run out), the scene list with
// sceneChoice.
struct ActionsFixture
{
    // Builds the tree window, theme, navigator, and routes the default story before anything can
    // ask for it. The navigator already exists here because member initializers run before the
    // constructor body. A test that needs another story calls routeWorkspace() afterwards, before
    // it presses a button.
    explicit ActionsFixture(const AppStrings &texts = AppStrings::english(),
                            VantleBrightness brightness = VantleBrightness::Light)
        : window(texts)
    {
        auto *theme = new ThemeScope(VantleAppTheme::standard(brightness));
        window.setChild(theme);
        theme->setChild(navigator);
        routeWorkspace(kStory);
        window.resize(760, 420);
    }

    // A later call takes the place of the earlier answer for the same path. The tests for missing
    // heads rely on this to override the story that the constructor routed.
    void routeWorkspace(const char *workspace)
    {
        fixture.service.route(
            "GET", kWorkspacePath, FakeResponse::json(workspaceAnswer(workspace)));
    }

    // Shows the actions as a page of the navigator. Without a base candidate the button for a new
    // direction stays hidden, and without a model the actions look one up when a scene is revised.
    // With realDialogs the caller must close or save the dialogs itself, because nothing scripted
    // answers them.
    StudioScriptEditingActions *open(std::optional<QString> base = std::nullopt,
                                     std::optional<QString> model = std::nullopt,
                                     bool realDialogs = false)
    {
        StudioScriptEditingActionsInputs inputs;
        inputs.projectId = u"p1"_s;
        inputs.service = fixture.workflow.get();
        inputs.baseCandidateId = std::move(base);
        inputs.model = std::move(model);
        // Records both edges, so a complete action adds exactly true and then false. press() uses
        // that pair to know when an action has ended.
        inputs.onBusy = [this](bool busy) {
            busyCalls.append(busy);
        };
        // Stands in for the page's reload and finishes at once. The count tells a cancelled or
        // saved action, which adds one, from a failed one, which adds none.
        inputs.onChanged = [this]() -> QCoro::Task<> {
            ++changes;
            co_return;
        };
        // When this block is skipped the two hooks stay unset and the actions open their own
        // widgets, which tests then find in the window by type.
        if (!realDialogs) {
            inputs.editor =
                [this](QWidget *,
                       std::span<const StudioEditField> fields,
                       Json initial,
                       QString title,
                       std::span<const StudioEditRows> rows) -> QCoro::Task<std::optional<Json>> {
                QStringList groups;
                for (const StudioEditRows &group : rows)
                    groups.append(QString::fromUtf8(group.key.data(), qsizetype(group.key.size())));
                // Recorded before the answer is looked up, so a cancelled editor still counts as
                // an opening. Tests use an empty list to prove that no editor was asked for at
                // all.
                calls.append({title, initial, keysOf(fields), groups});
                if (edits.isEmpty())
                    co_return std::nullopt;
                // Each opening uses up one answer. Revising a scene opens two editors in a row, so
                // it needs two entries: the first fills in the instruction, the second accepts the
                // revised scene.
                co_return edits.takeFirst()(initial);
            };
            inputs.chooseScene = [this](QWidget *,
                                        QList<Json> scenes) -> QCoro::Task<std::optional<QString>> {
                // Kept even when the choice is empty, so an empty list here means the scene list
                // was never shown, which is different from being closed.
                offered = scenes;
                co_return sceneChoice;
            };
        }
        auto *actions = new StudioScriptEditingActions(std::move(inputs));
        // The page is pushed before the window is shown, so its buttons are visible by the time
        // open() returns and press() can require that.
        navigator->push(AppRoute::page(actions, u"actions"_s));
        window.show();
        return actions;
    }

    // Presses the button and waits for its action to end.
    void press(StudioScriptEditingActions *actions, const QString &key)
    {
        // The click must reach a button a user could press, so a hidden or disabled one fails here
        // instead of leaving the wait below to time out.
        auto *button = actions->findChild<QPushButton *>(key);
        QVERIFY(button && button->isVisible() && button->isEnabled());
        // Counted before the click because the action can report busy while the click is still
        // being handled. With two calls recorded from an earlier action, the wait ends at four.
        const qsizetype before = busyCalls.size();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(busyCalls.size(), before + 2);
        QVERIFY(!actions->state().busy());
    }

    // In the order they were sent. The reads are left out because an action first loads the
    // workspace, and the tests want to know what it saved or commanded.
    QList<RecordedRequest> posts() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : fixture.service.requests()) {
            if (request.method == u"POST")
                found.append(request);
        }
        return found;
    }

    // A hidden label counts as no error whatever text it still holds, so an empty result means the
    // user sees nothing. It needs the window to be shown, since a widget in a hidden window is not
    // visible.
    QString shownError(StudioScriptEditingActions *actions) const
    {
        auto *label = actions->findChild<QLabel *>(u"studio-script-actions-error"_s);
        return label->isVisible() ? label->text() : QString();
    }

    // Declared first so that it is destroyed last. The actions in the window hold a pointer to its
    // workflow service, and reverse destruction takes the window down before the service.
    StudioServiceFixture fixture;
    AppStringsScope window;
    // Handed to the theme in the constructor and kept here as a plain pointer for pushing and
    // popping pages.
    AppNavigator *navigator = new AppNavigator;
    QList<bool> busyCalls;
    int changes = 0;
    QList<EditorCall> calls;
    // Answers for the coming editor openings, used from the front. Each gets the initial record
    // and returns the edited one, or nothing to cancel.
    QList<std::function<std::optional<Json>(const Json &)>> edits;
    // Left unset, it acts as a scene list closed without a choice.
    std::optional<QString> sceneChoice;
    QList<Json> offered;
};

// An edit that sets one entry of the record.
std::function<std::optional<Json>(const Json &)> setting(const char *key, Json value)
{
    // The value is copied into the closure but the key stays a pointer, so pass a string literal
    // or something that lives as long as the edit. Changing a copy of the record leaves the other
    // entries alone and keeps the edited one in its place, which the exact body comparisons depend
    // on.
    return [key, value](const Json &initial) -> std::optional<Json> {
        Json edited = initial;
        edited[key] = value;
        return edited;
    };
}

// Compares stricter than JSON equality: the text also shows the order of entries and the form of
// numbers, so 12.0 and 12 differ.
QString dumped(const Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TstStudioScriptEditingActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingHeadAsksForAPlan_data();
    void missingHeadAsksForAPlan();
    void noScenesAsksForAScript_data();
    void noScenesAsksForAScript();
    void revisionSaveSendsTheShownTitle_data();
    void revisionSaveSendsTheShownTitle();
    void durationOpensInSeconds_data();
    void durationOpensInSeconds();
    void sceneSaveSendsEveryScene();
    void revisionModelOrder_data();
    void revisionModelOrder();
    void newDirection_data();
    void newDirection();
    void cancelledStillReloadsFailedDoesNot();
    void busyIgnoresPressesAndDisablesButtons();
    void drivenThroughAccessibility();
    void devServiceMovesHeads();
    void hostedInTheScriptStage();
    void everyActionOnTheFixtureStory();
    void shots_data();
    void shots();
};

void TstStudioScriptEditingActions::missingHeadAsksForAPlan_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("heads");
    // Three cases in two languages give six rows, so the message is checked as translated text and
    // not just as one English string.
    for (const bool chinese : {false, true}) {
        const char *language = chinese ? "zh" : "en";
        QTest::addRow("%s no plan head", language)
            << chinese << u"studio-script-edit-plan"_s
            << QByteArray(R"({"story.full": {"id": "f", "content": {}}})");
        // A head that is present but has no id or content must count as missing, just like an
        // absent one.
        QTest::addRow("%s empty plan head", language)
            << chinese << u"studio-script-edit-plan"_s << QByteArray(R"({"story.plan": {}})");
        // Here a plan head exists and the full story is the one that is missing, yet the expected
        // message is the same one about adopting a plan.
        QTest::addRow("%s no full head", language)
            << chinese << u"studio-script-edit-full"_s
            << QByteArray(R"({"story.plan": {"id": "p", "content": {}}})");
    }
}

// The action reads the workspace, finds no usable head and stops with a message. It must stop
// before the editor opens, send nothing and ask for no reload, while still reporting the end of
// its busy time.
void TstStudioScriptEditingActions::missingHeadAsksForAPlan()
{
    QFETCH(bool, chinese);
    QFETCH(QString, button);
    QFETCH(QByteArray, heads);
    const AppStrings &strings = chinese ? AppStrings::chinese() : AppStrings::english();
    ActionsFixture actionsFixture(strings);
    const std::string workspace = R"({"heads": )" + heads.toStdString() + R"(, "scenes": []})";
    actionsFixture.routeWorkspace(workspace.c_str());
    StudioScriptEditingActions *actions = actionsFixture.open();
    actionsFixture.press(actions, button);
    QCOMPARE(actionsFixture.shownError(actions),
             StudioWorkflowTexts(strings).scriptAdoptPlanFirst());
    QVERIFY(actionsFixture.calls.isEmpty());
    QVERIFY(actionsFixture.posts().isEmpty());
    QCOMPARE(actionsFixture.changes, 0);
    QCOMPARE(actionsFixture.busyCalls, (QList<bool>{true, false}));
}

void TstStudioScriptEditingActions::noScenesAsksForAScript_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("edit") << u"studio-script-edit-scenes"_s;
    QTest::newRow("revise") << u"studio-script-revise-scene"_s;
}

// The routed workspace has a script head but an empty scene list, so the head alone is not enough
// to go on. Both scene actions must stop before the list is offered, as an empty list would leave
// nothing to choose.
void TstStudioScriptEditingActions::noScenesAsksForAScript()
{
    QFETCH(QString, button);
    ActionsFixture actionsFixture;
    actionsFixture.routeWorkspace(R"({"heads": {"story.script": {"id": "s"}}, "scenes": []})");
    StudioScriptEditingActions *actions = actionsFixture.open();
    actionsFixture.press(actions, button);
    QCOMPARE(actionsFixture.shownError(actions), u"Adopt a script first"_s);
    QVERIFY(actionsFixture.calls.isEmpty());
    QVERIFY(actionsFixture.offered.isEmpty());
    QVERIFY(actionsFixture.posts().isEmpty());
    QCOMPARE(actionsFixture.changes, 0);
}

void TstStudioScriptEditingActions::revisionSaveSendsTheShownTitle_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("head");
    // Each language gets its own rows because the reason sent with the save is the translated
    // title of the editor.
    for (const bool chinese : {false, true}) {
        const char *language = chinese ? "zh" : "en";
        QTest::addRow("%s plan", language)
            << chinese << u"studio-script-edit-plan"_s << u"story.plan"_s << u"plan-1"_s;
        QTest::addRow("%s full", language)
            << chinese << u"studio-script-edit-full"_s << u"story.full"_s << u"full-1"_s;
    }
}

// Follows one save from the workspace read to the posted body. The edit touches the title alone,
// so the rest of the content must come back as it was read, and the expected head must be the id
// from that same read.
void TstStudioScriptEditingActions::revisionSaveSendsTheShownTitle()
{
    QFETCH(bool, chinese);
    QFETCH(QString, button);
    QFETCH(QString, type);
    QFETCH(QString, head);
    const AppStrings &strings = chinese ? AppStrings::chinese() : AppStrings::english();
    const StudioWorkflowTexts texts(strings);
    const bool plan = type == u"story.plan";
    const QString title = plan ? texts.scriptEditPlan() : texts.scriptEditFull();
    ActionsFixture actionsFixture(strings);
    actionsFixture.fixture.service.route(
        "POST", "/api/studio/projects/p1/revisions", FakeResponse::json(Json::object(), 201));
    // Queued before the press, since an empty queue would make the editor cancel and no request
    // would be sent.
    actionsFixture.edits.append(setting("title", "Low tide"));
    StudioScriptEditingActions *actions = actionsFixture.open();
    actionsFixture.press(actions, button);
    QCOMPARE(actionsFixture.calls.size(), 1);
    const EditorCall call = actionsFixture.calls.constFirst();
    QCOMPARE(call.title, title);
    // The plan and the full story share the title field but differ in the second one, and only the
    // plan has a row group for its beats.
    QCOMPARE(call.keys,
             plan ? (QStringList{u"title"_s, u"logline"_s}) : (QStringList{u"title"_s, u"text"_s}));
    QCOMPARE(call.groups, plan ? QStringList{u"beats"_s} : QStringList());
    const QList<RecordedRequest> posts = actionsFixture.posts();
    QCOMPARE(posts.size(), 1);
    const QString content =
        plan ? uR"({"title":"Low tide","beats":[]})"_s : uR"({"title":"Low tide","text":"Long"})"_s;
    // The multi-argument arg() fills all four places in one pass, so a percent sign inside the
    // inserted JSON or title is not taken for another placeholder.
    QCOMPARE(
        QString::fromUtf8(posts[0].body),
        uR"({"revisionType":"%1","content":%2,"expectedHeadRevisionId":"%3","source":"user","reason":"%4"})"_s
            .arg(type, content, head, title));
    // The key differs from run to run, so the test can ask only that the header is there.
    QVERIFY(!posts[0].header("idempotency-key").isEmpty());
    QCOMPARE(actionsFixture.changes, 1);
    QVERIFY(actionsFixture.shownError(actions).isEmpty());
}

// The story holds milliseconds and the form edits seconds: 12000 becomes 12.0, 12500 becomes 12.5,
// and the text "long" becomes a plain 0 without a decimal point.
void TstStudioScriptEditingActions::durationOpensInSeconds_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("whole") << u"s1"_s << u"12.0"_s;
    QTest::newRow("decimal") << u"s2"_s << u"12.5"_s;
    QTest::newRow("a text") << u"s3"_s << u"0"_s;
}

// Chooses one scene and lets the editor cancel, which is enough to see the converted record.
// Comparing it as text pins the number's form as well as its value.
void TstStudioScriptEditingActions::durationOpensInSeconds()
{
    QFETCH(QString, scene);
    QFETCH(QString, seconds);
    ActionsFixture actionsFixture;
    actionsFixture.sceneChoice = scene;
    StudioScriptEditingActions *actions = actionsFixture.open();
    actionsFixture.press(actions, u"studio-script-edit-scenes"_s);
    // All three scenes are offered, including the one whose duration is not a number.
    QCOMPARE(actionsFixture.offered.size(), 3);
    QCOMPARE(actionsFixture.calls.size(), 1);
    const EditorCall call = actionsFixture.calls.constFirst();
    QCOMPARE(call.title, u"Edit scene"_s);
    QCOMPARE(dumped(call.initial["targetDurationSeconds"]), seconds);
    QCOMPARE(call.groups, QStringList{u"dialogue"_s});
    // Dialogue is missing here because it is edited as a row group, while a scene's beats are an
    // ordinary field, unlike those of the plan.
    QCOMPARE(call.keys,
             (QStringList{u"title"_s,
                          u"slugline"_s,
                          u"summary"_s,
                          u"actionText"_s,
                          u"targetDurationSeconds"_s,
                          u"beats"_s}));
    // Cancelled: nothing sent, and the page still reloads.
    QVERIFY(actionsFixture.posts().isEmpty());
    QCOMPARE(actionsFixture.changes, 1);
}

// Editing one scene posts the full list in its original order, since the revision replaces the
// script as a whole. Leaving out the untouched scenes would drop them from what is sent.
void TstStudioScriptEditingActions::sceneSaveSendsEveryScene()
{
    ActionsFixture actionsFixture;
    actionsFixture.fixture.service.route("POST",
                                         "/api/studio/projects/p1/script-revisions",
                                         FakeResponse::json(Json::object(), 201));
    actionsFixture.sceneChoice = u"s2"_s;
    // A whole number on purpose: it must be posted as 20, while the untouched first scene keeps
    // its converted 12.0.
    actionsFixture.edits.append(setting("targetDurationSeconds", 20));
    StudioScriptEditingActions *actions = actionsFixture.open();
    actionsFixture.press(actions, u"studio-script-edit-scenes"_s);
    const QList<RecordedRequest> posts = actionsFixture.posts();
    QCOMPARE(posts.size(), 1);
    const QString reason = studioFixedText(StudioFixedTexts::kRevisionReasonSceneScript);
    // The edited scene still carries its old 12500 milliseconds next to the new 20 seconds, so the
    // two entries disagree in the request. The added seconds also appear on the scenes nobody
    // edited, because the conversion runs over the whole list before the choice.
    QCOMPARE(
        QString::fromUtf8(posts[0].body),
        uR"({"scenes":[{"id":"s1","title":"Dawn","targetDurationMs":12000,"dialogue":[],"targetDurationSeconds":12.0},)"
        uR"({"id":"s2","title":"Storm","targetDurationMs":12500,"targetDurationSeconds":20},)"
        uR"({"id":"s3","title":"Night","targetDurationMs":"long","targetDurationSeconds":0}],)"
        uR"("expectedHeadRevisionId":"script-1","reason":"%1"})"_s.arg(reason));
    QCOMPARE(actionsFixture.changes, 1);
}

// The page's own model wins, then the last used one, then the recommended one. The table drops one
// source at a time, down to an answer that names no model.
void TstStudioScriptEditingActions::revisionModelOrder_data()
{
    QTest::addColumn<QString>("pageModel");
    QTest::addColumn<QByteArray>("models");
    QTest::addColumn<QString>("sent");
    const QByteArray both = R"({"lastUsedModelName": "last", "recommendedModelName": "rec"})";
    QTest::newRow("the page's") << u"page"_s << both << u"page"_s;
    QTest::newRow("last used") << QString() << both << u"last"_s;
    // A null entry must be skipped like an absent one, not sent as a model name.
    QTest::newRow("recommended") << QString() << QByteArray(R"({"lastUsedModelName": null,
                                     "recommendedModelName": "rec"})")
                                 << u"rec"_s;
    QTest::newRow("none") << QString() << QByteArray(R"({"models": []})") << QString();
}

// Runs the full revision: choose a scene, type an instruction, settle the model, request the
// revised scene, review it and save. The last row has no model and must stop between the
// instruction and the request.
void TstStudioScriptEditingActions::revisionModelOrder()
{
    QFETCH(QString, pageModel);
    QFETCH(QByteArray, models);
    QFETCH(QString, sent);
    ActionsFixture actionsFixture;
    actionsFixture.fixture.service.route(
        "GET", "/api/studio/models", FakeResponse::json(Json::parse(models.toStdString())));
    // The answer holds only the changed entries, so the test can see whether the scene's id and
    // durations survive the merge.
    actionsFixture.fixture.service.route(
        "POST",
        "/api/studio/projects/p1/commands/revise-scene",
        FakeResponse::json(Json::parse(
            R"({"revision": {"scene": {"title": "Storm at sea", "summary": "Sharper"}}})")));
    actionsFixture.fixture.service.route("POST",
                                         "/api/studio/projects/p1/script-revisions",
                                         FakeResponse::json(Json::object(), 201));
    actionsFixture.sceneChoice = u"s2"_s;
    actionsFixture.edits.append(setting("instruction", "Make it sharper"));
    // Accepts the reviewed scene unchanged. Without this second answer the review would count as
    // cancelled and the script would not be saved.
    actionsFixture.edits.append([](const Json &initial) { return initial; });
    StudioScriptEditingActions *actions = actionsFixture.open(
        std::nullopt, pageModel.isEmpty() ? std::nullopt : std::optional(pageModel));
    actionsFixture.press(actions, u"studio-script-revise-scene"_s);
    // Checked for every row, including the one without a model, so the instruction editor is known
    // to open even when the action later fails for want of a model.
    QCOMPARE(actionsFixture.calls.constFirst().title, u"Revise scene"_s);
    QCOMPARE(actionsFixture.calls.constFirst().keys, QStringList{u"instruction"_s});
    QCOMPARE(dumped(actionsFixture.calls.constFirst().initial), uR"({"instruction":""})"_s);
    bool listed = false;
    for (const RecordedRequest &request : actionsFixture.fixture.service.requests()) {
        if (request.path != u"/api/studio/models")
            continue;
        listed = true;
        QCOMPARE(request.query,
                 (QList<std::pair<QString, QString>>{{u"type"_s, u"chat"_s},
                                                     {u"purpose"_s, u"story"_s},
                                                     {u"projectId"_s, u"p1"_s}}));
    }
    // The model list is requested only if the page names no model, so a page with its own choice
    // costs no extra read.
    QCOMPARE(listed, pageModel.isEmpty());
    const QList<RecordedRequest> posts = actionsFixture.posts();
    if (sent.isEmpty()) {
        QCOMPARE(actionsFixture.shownError(actions), u"No story model available"_s);
        QVERIFY(posts.isEmpty());
        QCOMPARE(actionsFixture.changes, 0);
        return;
    }
    // The command comes first and the save second. The command alone leaves the script as it was,
    // which is why the review stands between them.
    QCOMPARE(posts.size(), 2);
    QCOMPARE(
        QString::fromUtf8(posts[0].body),
        uR"({"scene":{"id":"s2","title":"Storm","targetDurationMs":12500,"targetDurationSeconds":12.5},)"
        uR"("instruction":"Make it sharper","model":"%1"})"_s.arg(sent));
    const EditorCall review = actionsFixture.calls.at(1);
    QCOMPARE(review.title, u"Review and apply revision"_s);
    // The revised entries are laid over the chosen scene: the title is replaced where it stood,
    // the new summary is added at the end, and the id and both durations stay.
    QCOMPARE(
        dumped(review.initial),
        uR"({"id":"s2","title":"Storm at sea","targetDurationMs":12500,"targetDurationSeconds":12.5,"summary":"Sharper"})"_s);
    QCOMPARE(posts[1].path, u"/api/studio/projects/p1/script-revisions"_s);
    QCOMPARE(actionsFixture.changes, 1);
}

void TstStudioScriptEditingActions::newDirection_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("with a model") << u"story-pro"_s;
    QTest::newRow("without") << QString();
}

// Posts the brief and the intensity together with the candidate to start from. The model is
// optional here: unlike a scene revision, the command goes out without one.
void TstStudioScriptEditingActions::newDirection()
{
    QFETCH(QString, model);
    ActionsFixture actionsFixture;
    actionsFixture.fixture.service.route("POST",
                                         "/api/studio/projects/p1/commands/generate-story",
                                         FakeResponse::json(Json::object(), 202));
    {
        // The button depends on a base candidate and must follow update() on a live widget, as the
        // candidate may arrive after the page is built. This first instance is popped before the
        // real run opens another.
        StudioScriptEditingActions *without = actionsFixture.open();
        QVERIFY(!without->findChild<QPushButton *>(u"studio-script-new-direction"_s)->isVisible());
        without->update(u"c1"_s, std::nullopt);
        QVERIFY(without->findChild<QPushButton *>(u"studio-script-new-direction"_s)->isVisible());
        actionsFixture.navigator->pop();
    }
    actionsFixture.edits.append([](const Json &initial) -> std::optional<Json> {
        Json edited = initial;
        edited["directionBrief"] = "Darker";
        edited["revisionIntensity"] = "reimagine";
        return edited;
    });
    StudioScriptEditingActions *actions =
        actionsFixture.open(u"c1"_s, model.isEmpty() ? std::nullopt : std::optional(model));
    actionsFixture.press(actions, u"studio-script-new-direction"_s);
    const EditorCall call = actionsFixture.calls.constFirst();
    QCOMPARE(call.title, u"Generate a new direction"_s);
    QCOMPARE(call.keys, (QStringList{u"directionBrief"_s, u"revisionIntensity"_s}));
    // The form starts with an empty brief and the light intensity, so the "reimagine" in the
    // posted body can only have come from the edit.
    QCOMPARE(dumped(call.initial), uR"({"directionBrief":"","revisionIntensity":"light"})"_s);
    const QList<RecordedRequest> posts = actionsFixture.posts();
    QCOMPARE(posts.size(), 1);
    // Taken from the header and then expected in the body as well, so both places must carry the
    // same key for one command.
    const QString key = QString::fromUtf8(posts[0].header("idempotency-key"));
    QVERIFY(!key.isEmpty());
    // With no model the whole entry is left out of the body, rather than sent as null or as an
    // empty string.
    const QString modelEntry = model.isEmpty() ? QString() : uR"("model":"%1",)"_s.arg(model);
    QCOMPARE(
        QString::fromUtf8(posts[0].body),
        uR"({"baseCandidateId":"c1","directionBrief":"Darker","revisionIntensity":"reimagine",%1"idempotencyKey":"%2"})"_s
            .arg(modelEntry, key));
    QCOMPARE(actionsFixture.changes, 1);
}

// Runs four actions on one widget: the list closed, an editor cancelled, a save refused and
// another editor cancelled. The reload count goes 1, 2, 2 in the first three, since only the
// failure skips it.
void TstStudioScriptEditingActions::cancelledStillReloadsFailedDoesNot()
{
    ActionsFixture actionsFixture;
    actionsFixture.fixture.service.route(
        "POST",
        "/api/studio/projects/p1/revisions",
        FakeResponse::error(409, u"story_revision_conflict"_s, u"The plan moved on"_s));
    StudioScriptEditingActions *actions = actionsFixture.open();
    // The scene list closed: nothing chosen, nothing sent, still a reload.
    actionsFixture.press(actions, u"studio-script-edit-scenes"_s);
    QCOMPARE(actionsFixture.changes, 1);
    QVERIFY(actionsFixture.calls.isEmpty());
    // A cancelled editor.
    actionsFixture.press(actions, u"studio-script-edit-full"_s);
    QCOMPARE(actionsFixture.changes, 2);
    QVERIFY(actionsFixture.posts().isEmpty());
    // A refused save shows the server's message and reloads nothing.
    actionsFixture.edits.append([](const Json &initial) { return initial; });
    actionsFixture.press(actions, u"studio-script-edit-plan"_s);
    QCOMPARE(actionsFixture.posts().size(), 1);
    QCOMPARE(actionsFixture.shownError(actions), u"The plan moved on"_s);
    QCOMPARE(actionsFixture.changes, 2);
    // The next action clears it.
    actionsFixture.press(actions, u"studio-script-edit-full"_s);
    QVERIFY(actionsFixture.shownError(actions).isEmpty());
    // Four actions give eight entries. The refused save ends with false like the others, so a
    // failure cannot leave the buttons disabled.
    QCOMPARE(actionsFixture.busyCalls,
             (QList<bool>{true, false, true, false, true, false, true, false}));
}

void TstStudioScriptEditingActions::busyIgnoresPressesAndDisablesButtons()
{
    ActionsFixture actionsFixture;
    // The real editor keeps the action open until the test cancels it, which gives time to look at
    // the busy state. press() would not do here, as it waits for the action to end.
    StudioScriptEditingActions *actions = actionsFixture.open(u"c1"_s, std::nullopt, true);
    QTest::mouseClick(actions->findChild<QPushButton *>(u"studio-script-edit-plan"_s),
                      Qt::LeftButton);
    StudioRecordEditor *editor = nullptr;
    // The assignment sits inside the condition so that each retry searches again, until the
    // workspace read has finished and the editor exists.
    QTRY_VERIFY((editor = actionsFixture.window.findChild<StudioRecordEditor *>()));
    QVERIFY(actions->state().busy());
    QCOMPARE(actionsFixture.busyCalls, QList<bool>{true});
    QVERIFY(actions->findChild<QProgressBar *>(u"studio-script-actions-busy"_s)->isVisible());
    for (QPushButton *button : actions->findChildren<QPushButton *>())
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    // A second action while one runs is ignored.
    QCOMPARE(editor->findChild<QLineEdit *>(u"studio-edit-title"_s)->text(), u"Tide"_s);
    // Goes straight to the state, because a disabled button would swallow the click and prove
    // nothing about the guard behind it.
    runDetached(actions->state().run([&actions] { return actions->state().editFullStory(); }));
    // Gives a second action, had it started, time to send its read. The count below would
    // otherwise pass simply because it was taken too early.
    QTest::qWait(50);
    int reads = 0;
    for (const RecordedRequest &request : actionsFixture.fixture.service.requests())
        reads += request.path == kWorkspacePath ? 1 : 0;
    QCOMPARE(reads, 1);
    editor->cancel();
    QTRY_VERIFY(!actions->state().busy());
    QCOMPARE(actionsFixture.busyCalls, (QList<bool>{true, false}));
    QCOMPARE(actionsFixture.changes, 1);
    QVERIFY(!actions->findChild<QProgressBar *>(u"studio-script-actions-busy"_s)->isVisible());
    for (QPushButton *button : actions->findChildren<QPushButton *>())
        QVERIFY(button->isEnabled());
}

// Starts each action through the accessibility interface instead of the mouse, so the buttons and
// scene rows must work for assistive tools too. The first part cancels every dialog, the second
// goes through to a save.
void TstStudioScriptEditingActions::drivenThroughAccessibility()
{
    ActionsFixture actionsFixture;
    actionsFixture.fixture.service.route("POST",
                                         "/api/studio/projects/p1/script-revisions",
                                         FakeResponse::json(Json::object(), 201));
    StudioScriptEditingActions *actions = actionsFixture.open(u"c1"_s, u"m"_s, true);
    const QStringList keys = {u"studio-script-edit-plan"_s,
                              u"studio-script-edit-full"_s,
                              u"studio-script-edit-scenes"_s,
                              u"studio-script-revise-scene"_s,
                              u"studio-script-new-direction"_s};
    for (const QString &key : keys) {
        QVERIFY(ButtonDrive::drive(actions->findChild<QPushButton *>(key), u"press action"_s));
        // Each opens a dialog: an editor, or the scene list for the two scene actions.
        QWidget *dialog = nullptr;
        // The scene list is looked for first and the editor only if there is none, so the pointer
        // ends up on whichever dialog is open.
        QTRY_VERIFY((dialog = actionsFixture.window.findChild<StudioSceneChooser *>()) ||
                    (dialog = actionsFixture.window.findChild<StudioRecordEditor *>()));
        if (auto *chooser = qobject_cast<StudioSceneChooser *>(dialog)) {
            QVERIFY(ButtonDrive::drive(
                chooser->findChild<QPushButton *>(u"studio-scene-chooser-close"_s),
                u"press action"_s));
        } else {
            static_cast<StudioRecordEditor *>(dialog)->cancel();
        }
        QTRY_VERIFY(!actions->state().busy());
        // The closed dialog must be gone before the next round, or its search could find the old
        // one and close it a second time.
        QTRY_VERIFY(!actionsFixture.window.findChild<StudioSceneChooser *>() &&
                    !actionsFixture.window.findChild<StudioRecordEditor *>());
    }
    // One reload for each of the five cancelled actions.
    QCOMPARE(actionsFixture.changes, 5);

    // The scene list, pressed row by row as a screen reader does: the second scene opens.
    QVERIFY(ButtonDrive::drive(actions->findChild<QPushButton *>(u"studio-script-edit-scenes"_s),
                               u"press action"_s));
    StudioSceneChooser *chooser = nullptr;
    QTRY_VERIFY((chooser = actionsFixture.window.findChild<StudioSceneChooser *>()));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(chooser->list());
    QVERIFY(list && list->childCount() == 3);
    // Rows count from zero, so child 1 is the second scene, the one titled Storm.
    QAccessibleInterface *row = list->child(1);
    QCOMPARE(row->text(QAccessible::Name), u"Storm"_s);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    StudioRecordEditor *editor = nullptr;
    QTRY_VERIFY((editor = actionsFixture.window.findChild<StudioRecordEditor *>()));
    QCOMPARE(editor->findChild<QLineEdit *>(u"studio-edit-title"_s)->text(), u"Storm"_s);
    QVERIFY(ButtonDrive::drive(editor->findChild<QPushButton *>(u"studio-edit-save"_s),
                               u"press action"_s));
    // Every dialog before this one was cancelled, so this save is the first and only post.
    QTRY_COMPARE(actionsFixture.posts().size(), 1);
    QTRY_VERIFY(!actions->state().busy());
    QCOMPARE(actionsFixture.changes, 6);
}

// Drives the workflow service directly, without widgets, to show that the development fixtures
// behave as the actions need: saves move the heads, stale heads are refused, and commands give
// results that can be read back.
void TstStudioScriptEditingActions::devServiceMovesHeads()
{
    StudioServiceFixture fixture;
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(fixture.service);
    StudioWorkflowService &service = *fixture.workflow;
    const QStringList project = {u"projects"_s, u"story-tide"_s};
    // Reads afresh on each call. The checks compare snapshots taken before and after a write, so a
    // stored answer would hide the change.
    const auto workspace = [&service, &project] {
        return awaitTask(service.loadStudioResource(project + QStringList{u"story-workspace"_s}))
            .at("workspace");
    };
    const Json before = workspace();
    const Json planHead = before["heads"]["story.plan"]["id"];
    Json revision = Json::object();
    revision["revisionType"] = "story.plan";
    revision["content"] = Json({{"title", "Edited"}});
    revision["expectedHeadRevisionId"] = planHead;
    revision["source"] = "user";
    revision["reason"] = "Edit story plan";
    awaitTask(service.writeStudioResource(project + QStringList{u"revisions"_s}, revision));
    const Json after = workspace();
    QVERIFY(after["heads"]["story.plan"]["id"] != planHead);
    QCOMPARE_JSON(after["heads"]["story.plan"]["content"], Json({{"title", "Edited"}}));
    // A second save against the old head is refused with the server's message.
    const ApiRequestException stale =
        apiFailureOf(service.writeStudioResource(project + QStringList{u"revisions"_s}, revision));
    QCOMPARE(stale.statusCode(), std::optional(409));
    QVERIFY(!stale.message().isEmpty());

    // A scene saved in seconds comes back in milliseconds; the script head moves on.
    QList<Json> scenes = StudioScriptEditingActionsState::editableScenes(after);
    QCOMPARE(dumped(scenes[0]["targetDurationSeconds"]), u"12.5"_s);
    QVERIFY(scenes[0]["dialogue"].size() == 2);
    scenes[0]["targetDurationSeconds"] = 14;
    Json saved = Json::array();
    for (const Json &scene : scenes)
        saved.push_back(scene);
    Json script = Json::object();
    script["scenes"] = saved;
    script["expectedHeadRevisionId"] = after["heads"]["story.script"]["id"];
    script["reason"] = "r";
    awaitTask(service.writeStudioResource(project + QStringList{u"script-revisions"_s}, script));
    const Json edited = workspace();
    // Fourteen seconds are stored as 14000 milliseconds, and the seconds entry must not be stored.
    // It exists only for editing and would be a second, competing duration.
    QVERIFY(edited["scenes"][0]["targetDurationMs"] == Json(14000));
    QVERIFY(!edited["scenes"][0].contains("targetDurationSeconds"));
    // Repeats the script save with the head it has just replaced, showing that scripts are guarded
    // in the same way as the plan.
    QCOMPARE(apiFailureOf(
                 service.writeStudioResource(project + QStringList{u"script-revisions"_s}, script))
                 .statusCode(),
             std::optional(409));

    // The model list, a revised scene, and a new direction that becomes a candidate.
    Json query = Json::object();
    query["type"] = "chat";
    query["purpose"] = "story";
    query["projectId"] = "story-tide";
    const Json models = awaitTask(service.loadStudioResource(QStringList{u"models"_s}, query));
    QVERIFY(models["recommendedModelName"] == Json("story-pro"));
    Json revise = Json::object();
    revise["scene"] = scenes[1];
    revise["instruction"] = "Colder";
    revise["model"] = "story-pro";
    const Json revised = awaitTask(service.writeStudioResource(
        project + QStringList{u"commands"_s, u"revise-scene"_s}, revise));
    QVERIFY(revised["revision"]["scene"]["summary"].get<std::string>().find("Colder") !=
            std::string::npos);
    Json direction = Json::object();
    direction["baseCandidateId"] = "candidate-tide-1";
    direction["directionBrief"] = "Tell it from the sea";
    direction["revisionIntensity"] = "reimagine";
    const Json job = awaitTask(service.writeStudioResource(
        project + QStringList{u"commands"_s, u"generate-story"_s}, direction))["job"];
    const QString jobId = QString::fromStdString(job["id"].get<std::string>());
    // The job is read twice before the workspace is searched for its candidate, so the checks
    // below rest on two polls being enough for this fixture.
    for (int poll = 0; poll < 2; ++poll)
        awaitTask(
            service.loadStudioResource(project + QStringList{u"story-generation-jobs"_s, jobId}));
    const Json candidate = workspace()["candidates"][0];
    QVERIFY(candidate["content"]["storyPlan"]["logline"] == Json("Tell it from the sea"));
    QVERIFY(candidate["content"]["storyPlan"]["revisionIntensity"] == Json("reimagine"));
}

// In the story page's Script stage: the page's busy flag follows the actions, which holds
// back a stage switch, and an ended action reloads the story without the spinner.
void TstStudioScriptEditingActions::hostedInTheScriptStage()
{
    ActionsFixture actionsFixture;
    FakeService &service = actionsFixture.fixture.service;
    const Json project = Json::parse(R"({"id": "p1", "creationMode": "story_creation",
        "status": "active", "title": "Tide", "lockVersion": 3, "lastStageKey": "script",
        "metadata": {}})");
    service.route("GET", "/api/studio/projects/p1", FakeResponse::json(Json{{"project", project}}));
    Json story = workspaceAnswer(kStory);
    story["project"] = project;
    // The rejected candidate comes first so that simply taking the first entry would fail. The
    // actions must be given c1, the suggested one.
    story["workspace"]["candidates"] =
        Json::parse(R"([{"id": "c0", "status": "rejected"}, {"id": "c1", "status": "suggested"}])");
    service.route("GET", kWorkspacePath, FakeResponse::json(story));
    // Routed although no such request may arrive. The test counts these requests to show that the
    // stage switch was held back.
    service.route(
        "PATCH", "/api/studio/projects/p1", FakeResponse::json(Json{{"project", project}}));
    ManualClock clock;
    StudioStoryWorkspacePage::Inputs inputs;
    inputs.clock = &clock;
    auto *page = new StudioStoryWorkspacePage(
        StudioProject::fromJson(project), *actionsFixture.fixture.studio, std::move(inputs));
    actionsFixture.navigator->push(AppRoute::page(new QWidget, u"home"_s));
    actionsFixture.navigator->push(StudioStoryWorkspacePage::route(page));
    actionsFixture.window.resize(1100, 900);
    actionsFixture.window.show();
    QTRY_VERIFY(!page->state().loading() && page->state().workspace());
    StudioScriptEditingActions *actions = page->scriptStage()->editingActions();
    QVERIFY(actions && actions->isVisibleTo(page));
    QCOMPARE(actions->state().inputs().baseCandidateId, std::optional(u"c1"_s));
    QCOMPARE(actions->state().inputs().model, std::optional<QString>());
    // Counted as a difference from a baseline taken after loading, so the reads the page makes
    // while it opens do not matter.
    const auto reads = [&service] {
        return service.requests("GET", kWorkspacePath).size();
    };
    const qsizetype before = reads();

    QTest::mouseClick(actions->findChild<QPushButton *>(u"studio-script-edit-full"_s),
                      Qt::LeftButton);
    StudioRecordEditor *editor = nullptr;
    QTRY_VERIFY((editor = actionsFixture.window.findChild<StudioRecordEditor *>()));
    QVERIFY(page->state().busy());
    QVERIFY(!page->tab(StudioStoryStage::assets)->isEnabled());
    // Calls the state directly because the disabled tab would stop a click before it reached the
    // page's own busy check.
    runDetached(page->state().selectStage(StudioStoryStage::assets));
    QTest::qWait(50);
    QCOMPARE(service.requests("PATCH", "/api/studio/projects/p1").size(), 0);
    QCOMPARE(page->state().stage(), StudioStoryStage::script);
    editor->cancel();
    QTRY_VERIFY(!page->state().busy());
    // The action's own read, then the page's quiet reload.
    QTRY_COMPARE(reads(), before + 2);
    QVERIFY(page->tab(StudioStoryStage::assets)->isEnabled());
    QVERIFY(!page->state().loading());
}

// The five actions on the development service's fixture story, through the story page and
// its real dialogs: each saves, and the page reloads the story after it.
void TstStudioScriptEditingActions::everyActionOnTheFixtureStory()
{
    // Used here for the window, the navigator and the fake service. The page builds its own
    // actions, so the recorded busy calls and reloads of this fixture stay empty.
    ActionsFixture actionsFixture;
    DevServiceFixtures fixtures;
    QVERIFY(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)));
    StudioServiceFixture &fixture = actionsFixture.fixture;
    fixtures.applyTo(fixture.service);
    const QString path = u"/api/studio/projects/story-tide/story-workspace"_s;
    const StudioProject project = awaitTask(fixture.studio->loadProject(u"story-tide"_s));
    ManualClock clock;
    StudioStoryWorkspacePage::Inputs inputs;
    inputs.clock = &clock;
    auto *page = new StudioStoryWorkspacePage(project, *fixture.studio, std::move(inputs));
    actionsFixture.navigator->push(AppRoute::page(new QWidget, u"home"_s));
    actionsFixture.navigator->push(StudioStoryWorkspacePage::route(page));
    actionsFixture.window.resize(1100, 900);
    actionsFixture.window.show();
    QTRY_VERIFY(!page->state().loading() && page->state().workspace());
    StudioScriptEditingActions *actions = page->scriptStage()->editingActions();
    QVERIFY(actions->isVisibleTo(page));
    QCOMPARE(actions->state().inputs().baseCandidateId, std::optional(u"candidate-tide-1"_s));
    const auto reads = [&fixture, &path] {
        return fixture.service.requests("GET", path).size();
    };
    // Clicks without waiting. The fixture's press() counts busy calls that only open() connects,
    // and it would also wait for an action that cannot end until the test answers its dialog.
    const auto press = [&actions](const QString &key) {
        QTest::mouseClick(actions->findChild<QPushButton *>(key), Qt::LeftButton);
    };
    const auto editor = [&actionsFixture] {
        StudioRecordEditor *found = nullptr;
        // The check macro returns without a value when it fails, which does not fit a lambda that
        // returns a pointer. The inner lambda takes that return, and the caller then receives null
        // and checks it.
        [&] {
            QTRY_VERIFY((found = actionsFixture.window.findChild<StudioRecordEditor *>()));
        }();
        return found;
    };
    const auto chooseScene = [&actionsFixture](int row) {
        StudioSceneChooser *chooser = nullptr;
        [&] {
            QTRY_VERIFY((chooser = actionsFixture.window.findChild<StudioSceneChooser *>()));
        }();
        if (chooser)
            chooser->choose(row);
    };
    // Waits for both the actions and the page to be idle, then requires that no error was left and
    // that exactly two reads followed the baseline. The caller has to take that baseline before
    // the press.
    const auto finished = [&page, &actions, &reads](qsizetype before) {
        QTRY_VERIFY(!actions->state().busy() && !page->state().busy());
        QVERIFY2(!actions->state().error(),
                 qPrintable(actions->state().error().value_or(QString())));
        // The action's own read and the page's reload.
        QTRY_COMPARE(reads(), before + 2);
    };

    qsizetype before = reads();
    press(u"studio-script-edit-plan"_s);
    StudioRecordEditor *open = editor();
    QVERIFY(open);
    open->findChild<QLineEdit *>(u"studio-edit-title"_s)->setText(u"The sea's bargain"_s);
    open->save();
    finished(before);
    // Looks at the page's own state and not at the service, so it also proves that the reload put
    // the new content in place.
    QVERIFY(page->state().workspace()->head(u"story.plan")->content["title"] ==
            Json("The sea's bargain"));

    before = reads();
    press(u"studio-script-edit-full"_s);
    QVERIFY((open = editor()));
    open->findChild<QPlainTextEdit *>(u"studio-edit-text"_s)->setPlainText(u"Forty years."_s);
    open->save();
    finished(before);
    QVERIFY(page->state().workspace()->head(u"story.full")->content["text"] ==
            Json("Forty years."));

    before = reads();
    press(u"studio-script-edit-scenes"_s);
    chooseScene(0);
    QVERIFY((open = editor()));
    QCOMPARE(open->findChild<QLineEdit *>(u"studio-edit-targetDurationSeconds"_s)->text(),
             u"12.5"_s);
    QCOMPARE(open->findChild<QLineEdit *>(u"dialogue-0-speaker"_s)->text(), u"Mara"_s);
    open->findChild<QLineEdit *>(u"studio-edit-targetDurationSeconds"_s)->setText(u"14"_s);
    open->save();
    finished(before);
    // Asks the service itself for the stored milliseconds. This is one more read on the counted
    // path, so the next step has to take a new baseline.
    const auto served = [&fixture] {
        return awaitTask(fixture.workflow->loadStudioResource(
                             {u"projects"_s, u"story-tide"_s, u"story-workspace"_s}))
            .at("workspace");
    };
    QVERIFY(served()["scenes"][0]["targetDurationMs"] == Json(14000));

    before = reads();
    press(u"studio-script-revise-scene"_s);
    chooseScene(1);
    QVERIFY((open = editor()));
    open->findChild<QPlainTextEdit *>(u"studio-edit-instruction"_s)->setPlainText(u"Colder"_s);
    open->save();
    // This action shows two editors in a row, and the first may still be there just after saving.
    // Waiting for a different result keeps the test from reading the instruction form as the
    // review.
    QTRY_VERIFY(actionsFixture.window.findChild<StudioRecordEditor *>() != open);
    QVERIFY((open = editor()));
    QVERIFY(open->findChild<QPlainTextEdit *>(u"studio-edit-summary"_s)
                ->toPlainText()
                .contains(u"Colder"_s));
    open->save();
    finished(before);
    QCOMPARE(page->state().workspace()->scenes[1].summary, u"She answers. (Colder)"_s);

    before = reads();
    press(u"studio-script-new-direction"_s);
    QVERIFY((open = editor()));
    open->findChild<QPlainTextEdit *>(u"studio-edit-directionBrief"_s)
        ->setPlainText(u"Tell it from the sea"_s);
    open->save();
    QTRY_VERIFY(!actions->state().busy());
    // Only one read is expected at this point, so finished(), which waits for two, cannot be used
    // for this action.
    QTRY_COMPARE(reads(), before + 1);
    // The new direction runs as a generation job that the page follows.
    QTRY_VERIFY(page->state().jobActive());
}

void TstStudioScriptEditingActions::shots_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("dark");
    // Two languages and two brightness settings give four rows. The row name ends each file name,
    // so the runs do not overwrite each other's pictures.
    for (const bool chinese : {false, true}) {
        for (const bool dark : {false, true})
            QTest::addRow("%s-%s", chinese ? "zh" : "en", dark ? "dark" : "light")
                << chinese << dark;
    }
}

// Pictures of the row of actions idle, busy and with an error, and of the editors of the
// plan, the full story, a scene with dialogue, the revision instruction and the new
// direction, in /tmp/shots/studio-script-actions.
void TstStudioScriptEditingActions::shots()
{
    QFETCH(bool, chinese);
    QFETCH(bool, dark);
    const QString dir = u"/tmp/shots/studio-script-actions"_s;
    QDir().mkpath(dir);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    ActionsFixture actionsFixture(chinese ? AppStrings::chinese() : AppStrings::english(),
                                  dark ? VantleBrightness::Dark : VantleBrightness::Light);
    actionsFixture.window.resize(900, 860);
    // The short wait lets layout and painting settle before the window is grabbed. The name "idle"
    // in the first row gives idle-en-light.png.
    const auto shoot = [&dir, &tag, &actionsFixture](const QString &name) {
        QTest::qWait(50);
        QVERIFY(actionsFixture.window.grab().save(dir + u'/' + name + u'-' + tag + u".png"_s));
    };
    DevServiceFixtures fixtures;
    QVERIFY(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)));
    const DevServiceRoute *story =
        fixtures.find(u"GET", u"/api/studio/projects/story-tide/story-workspace");
    QVERIFY(story);
    // Serves the fixture story's answer under the path of project p1, because open() always asks
    // for that project.
    actionsFixture.fixture.service.route(
        "GET",
        kWorkspacePath,
        FakeResponse::json(Json::parse(story->responses[0].body.toStdString())));
    actionsFixture.fixture.service.route(
        "POST",
        "/api/studio/projects/p1/commands/revise-scene",
        FakeResponse::json(Json::parse(R"({"revision": {"scene": {"summary": "Colder"}}})")));
    StudioScriptEditingActions *actions = actionsFixture.open(u"c1"_s, u"m"_s, true);
    shoot(u"idle"_s);

    const auto openEditor = [&actions, &actionsFixture](const QString &key) {
        QTest::mouseClick(actions->findChild<QPushButton *>(key), Qt::LeftButton);
        StudioRecordEditor *editor = nullptr;
        [&] {
            QTRY_VERIFY((editor = actionsFixture.window.findChild<StudioRecordEditor *>()));
        }();
        return editor;
    };
    const auto chooseFirst = [&actionsFixture] {
        StudioSceneChooser *chooser = nullptr;
        [&] {
            QTRY_VERIFY((chooser = actionsFixture.window.findChild<StudioSceneChooser *>()));
        }();
        return chooser;
    };
    StudioRecordEditor *editor = openEditor(u"studio-script-edit-plan"_s);
    QVERIFY(editor);
    shoot(u"editor-plan"_s);
    editor->cancel();
    QTRY_VERIFY(!actions->state().busy());
    editor = openEditor(u"studio-script-edit-full"_s);
    QVERIFY(editor);
    shoot(u"editor-full"_s);
    editor->cancel();
    QTRY_VERIFY(!actions->state().busy());

    QTest::mouseClick(actions->findChild<QPushButton *>(u"studio-script-edit-scenes"_s),
                      Qt::LeftButton);
    StudioSceneChooser *chooser = chooseFirst();
    QVERIFY(chooser);
    shoot(u"choose-scene"_s);
    chooser->choose(0);
    QTRY_VERIFY((editor = actionsFixture.window.findChild<StudioRecordEditor *>()));
    shoot(u"editor-scene"_s);
    QScrollArea *form = editor->findChild<QScrollArea *>();
    QVERIFY(form);
    // The dialogue rows lie at the end of the form, so it is scrolled to the bottom before the
    // second picture of the scene editor.
    form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
    shoot(u"editor-scene-dialogue"_s);
    editor->cancel();
    QTRY_VERIFY(!actions->state().busy());

    QTest::mouseClick(actions->findChild<QPushButton *>(u"studio-script-revise-scene"_s),
                      Qt::LeftButton);
    chooser = chooseFirst();
    QVERIFY(chooser);
    chooser->choose(0);
    QTRY_VERIFY((editor = actionsFixture.window.findChild<StudioRecordEditor *>()));
    shoot(u"editor-instruction"_s);
    editor->cancel();
    QTRY_VERIFY(!actions->state().busy());

    editor = openEditor(u"studio-script-new-direction"_s);
    QVERIFY(editor);
    shoot(u"editor-direction"_s);
    editor->cancel();
    QTRY_VERIFY(!actions->state().busy());

    // Busy while a slow read runs, then failed.
    actionsFixture.fixture.service.route(
        "GET",
        kWorkspacePath,
        FakeResponse::json(workspaceAnswer(R"({"heads": {}, "scenes": []})")).withDelay(400));
    QTest::mouseClick(actions->findChild<QPushButton *>(u"studio-script-edit-plan"_s),
                      Qt::LeftButton);
    // Checked straight after the click without waiting, so the action must report busy before its
    // first read returns.
    QVERIFY(actions->state().busy());
    shoot(u"busy"_s);
    QTRY_VERIFY(!actions->state().error().value_or(QString()).isEmpty());
    shoot(u"error"_s);
}

// Creates the application object and runs the slots. The class is declared in a source file, so
// the generated moc code has to be included below it for its meta-object to be built.
QTEST_MAIN(TstStudioScriptEditingActions)
#include "tst_studio_script_editing_actions.moc"
