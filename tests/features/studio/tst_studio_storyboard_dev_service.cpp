/*
 * Runs the storyboard and production stages of a fixture-backed studio service at two levels. One
 * test clicks through a real StudioStoryWorkflowPanel and reads its state, while the other two
 * send path segments and JSON bodies through the workflow object and check the replies. Each test
 * function starts from a newly built service, so no records carry over between them. Within a test
 * the order of steps matters: writes change what later reads return, and jobs advance as the
 * workspace is polled.
 */
#include "studio_service_fixture.h"

#include "features/studio/studio_bindings_dialog.h"
#include "features/studio/studio_story_workflow_panel.h"

#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/desktop/modal_select_field.h"
#include "platform/desktop/modal_select_menu.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_route.h"

#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/test_paths.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Puts the project prefix before a resource path, so ferry({"takes", "take-ferry-1"}) gives
// projects, story-ferry, takes, take-ferry-1.
QStringList ferry(QStringList rest)
{
    return QStringList{u"projects"_s, u"story-ferry"_s} + rest;
}

QString labelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

} // namespace

// The development service's storyboard stage: the fixture story driven through the panel from
// no storyboard to a produced take, and the seeded production records read as the panel does.
class TstStudioStoryboardDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function; it is not a test itself.
    void init();
    void fixtureStoryFromNothingToATake();
    void seededProductionRecords();
    void preflightsAndModels();

private:
    // Waits for the task and returns the reply. Without a query it uses the one-argument call
    // instead of passing an empty object.
    Json load(const QStringList &segments, std::optional<Json> query = std::nullopt)
    {
        if (query)
            return awaitTask(m_fixture->workflow->loadStudioResource(segments, *query));
        return awaitTask(m_fixture->workflow->loadStudioResource(segments));
    }
    // For writes expected to succeed. Checks that expect a refusal pass the unawaited task to
    // apiFailureOf instead.
    Json post(const QStringList &segments, const Json &body)
    {
        return awaitTask(m_fixture->workflow->writeStudioResource(segments, body));
    }

    // Owns the service and workflow. The panel keeps a raw pointer to the workflow, so this must
    // outlive any panel built on it.
    std::unique_ptr<StudioServiceFixture> m_fixture;
};

void TstStudioStoryboardDevService::init()
{
    m_fixture = std::make_unique<StudioServiceFixture>();
    DevServiceFixtures fixtures;
    // On a load failure this returns before applyTo, and Qt Test then skips the test function.
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

void TstStudioStoryboardDevService::fixtureStoryFromNothingToATake()
{
    // Declared before the window so that it is destroyed after the window and the panel inside it,
    // which holds the clock's address.
    ManualClock clock;
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    window.setChild(theme);
    auto *navigator = new AppNavigator;
    theme->setChild(navigator);
    window.resize(900, 1600);
    StudioStoryWorkflowPanelInputs inputs;
    inputs.project.id = u"story-tide"_s;
    inputs.project.title = u"The Tide"_s;
    inputs.stage = u"storyboard"_s;
    inputs.service = m_fixture->workflow.get();
    inputs.clock = &clock;
    auto *panel = new StudioStoryWorkflowPanel(std::move(inputs));
    // Every editor dialog saves what it was given.
    int edits = 0;
    // Stands in for the modal editor: the coroutine hands the value back at once, and the counter
    // shows how many editors one action opened. It is set before the panel is shown, so no click
    // can reach the panel without it.
    panel->state().setContext(
        panel,
        [&edits](QString,
                 Json value,
                 std::span<const StudioEditField>,
                 std::span<const StudioEditRows>) -> QCoro::Task<std::optional<Json>> {
            ++edits;
            co_return value;
        });
    navigator->push(AppRoute::page(panel, u"panel"_s));
    window.show();
    StudioStoryWorkflowPanelState &state = panel->state();
    // Clicks an enabled button found by object name, waits until the panel is idle, then fails
    // with the panel's own error text if there is one. Buttons that open a dialog are clicked
    // directly further down, because the dialog has to be driven before the work can finish.
    const auto press = [panel, &state](const QString &key) {
        auto *button = panel->findChild<QPushButton *>(key);
        QVERIFY2(button && button->isEnabled(), qPrintable(key));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!state.busy());
        QVERIFY2(!state.error(), qPrintable(state.error().value_or(QString())));
    };
    // Each round moves the manual clock by 3 seconds, then runs the real event loop for 150 ms so
    // replies can arrive. Eight rounds cover at most 24 simulated seconds. Running out of rounds
    // reports nothing here; the check after each call catches it.
    const auto pollUntil = [&clock](const std::function<bool()> &done) {
        for (int i = 0; i < 8 && !done(); ++i) {
            clock.advance(std::chrono::seconds(3));
            QTest::qWait(150);
        }
    };
    QTRY_VERIFY(!state.loading());
    QVERIFY(state.storyboard().groups().isEmpty());
    QVERIFY(!panel->findChild<QWidget *>(u"studio-workflow-production"_s));

    press(u"studio-workflow-generate-storyboard"_s);
    QVERIFY(state.storyboard().generating());
    pollUntil([&state] { return !state.storyboard().suggestedCandidates().isEmpty(); });
    QCOMPARE(state.storyboard().suggestedCandidates().size(), qsizetype(2));
    // The id comes from the reply because the adopt button's object name is built from it.
    const QString candidate = QString::fromStdString(
        state.storyboard().suggestedCandidates()[0]["id"].get<std::string>());
    press(u"studio-workflow-adopt-"_s + candidate);
    QCOMPARE(state.storyboard().groups().size(), qsizetype(2));
    QVERIFY(panel->findChild<QWidget *>(u"studio-workflow-production"_s));
    QVERIFY(state.storyboard().suggestedCandidates().isEmpty());

    // Kept as a copy so the edit below can be shown to produce a different revision id while the
    // source script revision stays the same.
    const Json adopted = state.workspace()["revision"]["id"];
    press(u"studio-workflow-edit-group-story-tide-group-1"_s);
    // The group, then each of its two microshots.
    QCOMPARE(edits, 3);
    QVERIFY(state.workspace()["revision"]["id"] != adopted);
    QVERIFY(state.workspace()["revision"]["content"]["sourceScriptRevisionId"] ==
            Json("head-script-1"));

    QTest::mouseClick(
        panel->findChild<QPushButton *>(u"studio-workflow-bindings-story-tide-group-1"_s),
        Qt::LeftButton);
    StudioBindingsDialog *dialog = nullptr;
    // The inner parentheses hold an assignment that is retried until the dialog exists, leaving
    // the pointer set for the following steps.
    QTRY_VERIFY((dialog = window.findChild<StudioBindingsDialog *>()));
    auto *asset = dialog->findChild<ModalSelectField *>(u"studio-bindings-asset"_s);
    QTest::mouseClick(asset, Qt::LeftButton);
    QTRY_VERIFY(asset->menu());
    QListView *list = asset->menu()->optionList();
    // Picks the first option by keyboard; the saved binding is later expected to carry the name
    // Mara. The menu must have closed before the add button is clicked.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!asset->isMenuOpen());
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"studio-bindings-add"_s), Qt::LeftButton);
    // Adding changes only the dialog's working list at this point; the storyboard's groups are
    // checked after saving.
    QTRY_COMPARE(dialog->working().size(), 1u);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"studio-bindings-save"_s), Qt::LeftButton);
    QTRY_VERIFY(!state.busy());
    QVERIFY(!state.error());
    QVERIFY(state.storyboard().groups()[0]["assetBindings"][0]["assetName"] == Json("Mara"));

    press(u"studio-workflow-preflight"_s);
    QCOMPARE(labelText(panel, u"studio-workflow-preflight-status"_s), u"Production is blocked"_s);
    // Materializing clears the blocked preflight result, so it has to be requested again before
    // the panel can show that production is ready.
    press(u"studio-workflow-materialize"_s);
    QVERIFY(state.preflight().empty());
    press(u"studio-workflow-preflight"_s);
    QCOMPARE(labelText(panel, u"studio-workflow-preflight-status"_s), u"Ready for production"_s);
    QCOMPARE(labelText(panel, u"studio-workflow-cost"_s), u"Estimated cost: USD 4.0"_s);

    QTest::mouseClick(
        panel->findChild<QPushButton *>(u"studio-workflow-produce-story-tide-group-1"_s),
        Qt::LeftButton);
    QWidget *confirm = nullptr;
    QTRY_VERIFY((confirm = window.findChild<QWidget *>(u"studio-production-confirm"_s)));
    QTest::mouseClick(confirm->findChild<QPushButton *>(u"studio-production-start"_s),
                      Qt::LeftButton);
    QTRY_VERIFY(!state.busy());
    QVERIFY(!state.error());
    QVERIFY(state.storyboard().productionActive());
    // The armed poll is what lets the clock advances below carry production to its end.
    QVERIFY(state.pollArmed());
    pollUntil([&state] { return !state.storyboard().productionActive(); });
    const QList<Json> takes = state.storyboard().groupTakes(state.storyboard().groups()[0]);
    QCOMPARE(takes.size(), qsizetype(1));
    QVERIFY(
        QString::fromStdString(takes[0]["previewUrl"].get<std::string>()).startsWith(u"http://"_s));
    QVERIFY(panel->findChild<QPushButton *>(
        u"studio-workflow-take-"_s + QString::fromStdString(takes[0]["id"].get<std::string>())));
}

void TstStudioStoryboardDevService::seededProductionRecords()
{
    const Json storyboard = load(ferry({u"storyboard-workspace"_s}))["workspace"];
    QVERIFY(storyboard["revision"]["id"] == Json("storyboard-rev-ferry-3"));
    QCOMPARE(storyboard["groups"].size(), 2u);
    // The current head is storyboard-rev-ferry-3, so a save that expects ferry-2 is refused with
    // 409 even though its content is current.
    Json stale = Json::object();
    stale["content"] = storyboard["revision"]["content"];
    stale["expectedStoryboardHead"] = "storyboard-rev-ferry-2";
    const ApiRequestException refused = apiFailureOf(
        m_fixture->workflow->writeStudioResource(ferry({u"storyboard-revisions"_s}), stale));
    QCOMPARE(refused.statusCode(), std::optional(409));
    QCOMPARE(refused.message(), u"The storyboard changed elsewhere. Reload it first."_s);

    Json production = load(ferry({u"production-workspace"_s}))["workspace"];
    QVERIFY(production["jobs"][0]["status"] == Json("cancelled"));
    QVERIFY(production["jobs"][1]["status"] == Json("failed"));
    const Json shared = production["takes"][0];
    QVERIFY(shared["availableInGroupIds"] == Json::array({"story-ferry-group-2"}));
    QVERIFY(production["takes"][1]["previewUrl"].get<std::string>().rfind("file:", 0) == 0);
    const QString preview = QString::fromStdString(shared["previewUrl"].get<std::string>());
    QVERIFY(preview.startsWith(u"http://"_s));
    // The path starts with a slash, so splitting gives an empty first item. mid(3) drops it and
    // the next two segments: /a/b/c/d becomes c, d.
    QVERIFY(
        !awaitTask(m_fixture->workflow->downloadStudioFile(QUrl(preview).path().split(u'/').mid(3)))
             .isEmpty());
    // Selects the take for a group listed in its availableInGroupIds; the result is checked after
    // the dubbing polls.
    post(ferry({u"generation-groups"_s,
                u"story-ferry-group-2"_s,
                u"takes"_s,
                u"take-ferry-1"_s,
                u"select"_s}),
         Json::object());

    const Json dubbing =
        post(ferry({u"takes"_s, u"take-ferry-1"_s, u"dubbing-preview"_s}), Json::object());
    QVERIFY(dubbing["variant"]["status"] == Json("running"));
    // Running on the first poll, done with its address on the second.
    Json take;
    // Each read counts as a poll, so the number of reads matters. Only the last one is kept for
    // the checks below.
    for (int poll = 0; poll < 2; ++poll) {
        production = load(ferry({u"production-workspace"_s}))["workspace"];
        take = production["takes"][0];
    }
    QVERIFY(take["dubbingPreview"]["status"] == Json("succeeded"));
    const QUrl served(
        QString::fromStdString(take["dubbingPreview"]["previewUrl"].get<std::string>()));
    QCOMPARE(served.scheme(), u"http"_s);
    QVERIFY(!awaitTask(m_fixture->workflow->downloadStudioFile(served.path().split(u'/').mid(3)))
                 .isEmpty());
    QVERIFY(production["selectedTakeByGroup"]["story-ferry-group-2"] == Json("take-ferry-1"));

    // Retries the job read as failed above. No other workspace read may come between this and the
    // loop, since the first read must still see it queued.
    post(ferry({u"production-jobs"_s, u"production-job-ferry-1"_s, u"retry"_s}), Json::object());
    QStringList statuses;
    for (int poll = 0; poll < 3; ++poll) {
        const Json jobs = load(ferry({u"production-workspace"_s}))["workspace"]["jobs"];
        statuses.append(QString::fromStdString(jobs[1]["status"].get<std::string>()));
    }
    QCOMPARE(statuses, (QStringList{u"queued"_s, u"running"_s, u"succeeded"_s}));
}

void TstStudioStoryboardDevService::preflightsAndModels()
{
    // The deduced return type is a plain Json, so the preflight is copied out of the temporary
    // reply.
    const auto preflight = [this](const Json &body) {
        return post(ferry({u"commands"_s, u"preflight-production"_s}), body)["preflight"];
    };
    // Without a generationGroupId the preflight covers the whole storyboard; naming a group, as
    // further down, gives the scope "single".
    const Json whole = preflight(Json{{"aspectRatio", "16:9"}});
    QVERIFY(whole["status"] == Json("ready"));
    QVERIFY(whole["scope"] == Json("storyboard"));
    QCOMPARE(whole["pricing"]["totalEstimatedCostUsd"].dump(), std::string("3.5"));
    QCOMPARE(whole["warnings"].size(), 1u);
    const Json unpriced =
        preflight(Json{{"aspectRatio", "16:9"}, {"requestedModelName", "motion-lite"}});
    // For this model the pricing key is absent altogether, not present with a null or zero.
    QVERIFY(!unpriced.contains("pricing"));
    const Json single =
        preflight(Json{{"generationGroupId", "story-ferry-group-1"}, {"aspectRatio", "16:9"}});
    QVERIFY(single["scope"] == Json("single"));
    // A preflight made for one group cannot start production for the storyboard; the command
    // answers 409.
    const ApiRequestException batch = apiFailureOf(
        m_fixture->workflow->writeStudioResource(ferry({u"commands"_s, u"start-production"_s}),
                                                 Json{{"preflightId", single["preflightId"]}}));
    QCOMPARE(batch.statusCode(), std::optional(409));

    // A new revision leaves the bindings unresolved again.
    const Json storyboard = load(ferry({u"storyboard-workspace"_s}))["workspace"];
    Json save = Json::object();
    save["content"] = storyboard["revision"]["content"];
    // Uses the head just read, so the save is accepted. The content is unchanged, yet the new
    // revision alone turns the preflight from ready to blocked.
    save["expectedStoryboardHead"] = storyboard["revision"]["id"];
    post(ferry({u"storyboard-revisions"_s}), save);
    const Json blocked = preflight(Json{{"aspectRatio", "16:9"}});
    QVERIFY(blocked["status"] == Json("blocked"));
    QCOMPARE(blocked["blockingIssues"].size(), 1u);

    // Models sit outside the project path, so the project is given in the query instead of through
    // ferry.
    const Json models = load({u"models"_s}, Json{{"type", "video"}, {"projectId", "story-ferry"}});
    QCOMPARE(models["models"].size(), 2u);
    QVERIFY(models["models"][0]["name"] == Json("motion-pro"));
}

// Supplies main with the application object that the widgets need. The moc include follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstStudioStoryboardDevService)
#include "tst_studio_storyboard_dev_service.moc"
