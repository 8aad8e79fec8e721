/*
 * Checks what the workspace's page state derives from its navigation, draft and jobs: the cards of
 * a stage, the main action, the desktop model, episode figures and the input for a workflow.
 * init() wires a stubbed service, a signed-in account and a silent UI, and makeState() builds the
 * state from them. The tests then change the draft, the job list or the navigation directly and
 * read the derived values back. After jobs are added, syncSelection() has to run before an export
 * counts as selected. Polling starts in the tests that call start() to look at the loading state.
 */
#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include "features/studio/shared/tavvi/tavvi_shot_resets.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"
#include "features/studio/tavvi/tavvi_episode_figures.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/app_lifecycle.h"
#include "core/strings/app_strings.h"

#include "support/dev_service_fixtures.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"
#include "support/test_paths.h"

#include <QTest>

// Lets Json be a column type for QFETCH in figures(). The macro has to stand at global scope and
// before its first use.
Q_DECLARE_METATYPE(Json)

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

// The membership and the session request use the same id; the signed-in account has to belong to
// the organisation whose session is asked for.
const QString kOrg = u"personal-1"_s;
const char kProjectPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern";
const char kJobsPath[] = "/api/studio/tavvi/web/projects/dev-tavvi-lantern/jobs";

// Stands in for the dialogs and messages. A confirmation is answered with no, so an operation that
// asks first doesn't go on, and no test waits for a user.
class SilentUi final : public TavviWorkspaceUi
{
public:
    QCoro::Task<bool> confirm(QString, QString, QString, QString) override { co_return false; }
    void showInfo(QString) override {}
    void showError(QString) override {}
    QCoro::Task<bool> report(ContentReportTarget, QString) override { co_return false; }
};

// What a test changes before it reads the deck.
enum class Setup {
    none,
    blankScript,
    noChatModel,
    incompleteShot,
    noImageModel,
    // The shot was cleared and then given its old content again, so its earlier image matches it
    // but must not count.
    clearedShot,
    // As above, with a second image made after the clear.
    clearedShotWithImage,
    readOnly,
    twoClips,
    oneClip,
    // A finished export is selected and the choice of clips is closed.
    exportShown,
    // The same export, with the choice of clips open again for another one.
    reexportOpen,
};

} // namespace

// Placed after the unnamed namespace because the macro can't be used inside one, while the type
// has to be complete by then.
Q_DECLARE_METATYPE(Setup)

class TestTavviWorkspaceDeck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void exportStageLabels_data();
    void exportStageLabels();
    void crossStep_data();
    void crossStep();
    void focusedShotIsSharedByStoryboardAndVideo();
    void storedIndexIsClamped_data();
    void storedIndexIsClamped();
    void navigationIsIgnoredWhileBlocked();
    void actionBar_data();
    void actionBar();
    void buttonRuleOverridesTheCaller();
    void desktopModelFollowsTheSection();
    void figures_data();
    void figures();
    void productionInputAndVideoShots();

private:
    // Also called from within tests to replace the state by a read-only one. References into the
    // old state, such as one from editDraft(), are dead afterwards.
    void makeState(bool readOnly = false);
    // Both job helpers read the current draft, so they need a state and have to be called when the
    // draft is as the job should have seen it.
    TavviJob shotJob(const char *id, const char *kind, const Json &shot) const;
    TavviJob exportJob(const char *id, const Json &captions) const;

    // The state is declared last and so destroyed first, since it works with the service, account,
    // lifecycle, clock and UI declared before it.
    std::unique_ptr<FixedSources> m_sources;
    std::unique_ptr<TavviServiceFixture> m_tavvi;
    std::unique_ptr<SessionFixture> m_account;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<SilentUi> m_ui;
    std::unique_ptr<TavviWorkspacePageState> m_state;
};

void TestTavviWorkspaceDeck::init()
{
    m_sources = std::make_unique<FixedSources>();
    m_tavvi = std::make_unique<TavviServiceFixture>();
    DevServiceFixtures fixtures;
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_tavvi->service);
    // Set after the general fixtures so that it takes their place: the tests start with an empty
    // job list and add the jobs they need.
    m_tavvi->service.route("GET", kJobsPath, FakeResponse::json({{"jobs", Json::array()}}));
    m_account = std::make_unique<SessionFixture>();
    m_account->setMemberships(Json::array({SessionFixture::membership(kOrg, u"personal"_s)}));
    m_account->signIn();
    m_clock = std::make_unique<ManualClock>();
    m_lifecycle = std::make_unique<AppLifecycle>();
    m_lifecycle->setStateForTesting(AppLifecycle::State::resumed);
    m_ui = std::make_unique<SilentUi>();
    // Comes last because it already makes requests and hands over the objects created above.
    makeState();
}

void TestTavviWorkspaceDeck::cleanup()
{
    // The state goes before the service and the account it uses. The clock, lifecycle and UI stay
    // until the next init() replaces them, when no state refers to them any more.
    m_state.reset();
    m_tavvi.reset();
    m_account.reset();
    m_sources.reset();
}

void TestTavviWorkspaceDeck::makeState(bool readOnly)
{
    // The project is read through the client, so it passes through the same parsing as a real
    // reply.
    const HttpResponse response =
        awaitTask(m_tavvi->client->get(QString::fromLatin1(kProjectPath)));
    const TavviProject project = TavviProject::fromJson(response.json().at("project"));
    TavviSession session = awaitTask(m_tavvi->tavvi->session(kOrg));
    // Changes the local copy of the session; the stubbed service keeps answering as before.
    session.readOnly = readOnly;
    // The new state is complete before the previous one is destroyed.
    m_state = std::make_unique<TavviWorkspacePageState>(
        project,
        session,
        TavviWorkspacePageState::Dependencies{.service = *m_tavvi->tavvi,
                                              .auth = *m_account->controller,
                                              .lifecycle = *m_lifecycle,
                                              .clock = *m_clock,
                                              .ui = *m_ui,
                                              .strings = AppStrings::english()});
    // Nothing is polled here, so the selection has to be brought in line with the project by hand.
    m_state->syncSelection();
}

// Builds a finished job that fits the draft: same shot content, episode 1 and the draft's present
// version id. Tests that need a job which doesn't fit change one of these fields afterwards.
TavviJob TestTavviWorkspaceDeck::shotJob(const char *id, const char *kind, const Json &shot) const
{
    TavviJob job;
    job.id = QString::fromLatin1(id);
    job.kind = QString::fromLatin1(kind);
    job.status = u"succeeded"_s;
    job.shotId = shot.at("id").get<qint64>();
    job.inputShot = shot;
    job.episodeNumber = 1;
    job.episodeVersionId = tavviVersionId(m_state->draft());
    return job;
}

TavviJob TestTavviWorkspaceDeck::exportJob(const char *id, const Json &captions) const
{
    TavviJob job;
    job.id = QString::fromLatin1(id);
    job.kind = u"export"_s;
    job.status = u"succeeded"_s;
    // The captions travel in the job's result, and selecting the export is what brings them into
    // the deck.
    job.result = {{"captions", captions}};
    // Made of the shots as they stand: the export in view is current.
    job.inputShots = m_state->shots();
    job.episodeNumber = 1;
    job.episodeVersionId = tavviVersionId(m_state->draft());
    return job;
}

// The card for choosing clips comes first without an export and second with one, where it is
// called Re-export. Each caption adds a card at the end, so two captions give five cards.
void TestTavviWorkspaceDeck::exportStageLabels_data()
{
    QTest::addColumn<bool>("exported");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("selectionCard");
    QTest::newRow("no export") << false
                               << QStringList{u"Select clips"_s,
                                              u"Export preview"_s,
                                              u"Dialogue subtitles"_s}
                               << 0;
    QTest::newRow("two captions") << true
                                  << QStringList{u"Export preview"_s,
                                                 u"Re-export"_s,
                                                 u"Dialogue subtitles"_s,
                                                 u"Caption 1"_s,
                                                 u"Caption 2"_s}
                                  << 1;
}

void TestTavviWorkspaceDeck::exportStageLabels()
{
    QFETCH(bool, exported);
    QFETCH(QStringList, labels);
    QFETCH(int, selectionCard);
    if (exported) {
        const Json captions = Json::array(
            {{{"start", 0}, {"end", 1}, {"text", "a"}}, {{"start", 1}, {"end", 2}, {"text", "b"}}});
        // The job has to be in the list before the sync, which then selects it as the export in
        // view.
        m_state->editJobs().append(exportJob("export-1", captions));
        m_state->syncSelection();
    }
    m_state->selectDesktopSection(TavviDesktopSection::editor, 4);
    QCOMPARE(m_state->deckKey(), u"export"_s);
    QCOMPARE(m_state->cardLabels(), labels);
    QCOMPARE(m_state->cardIndex(), 0);
    // selectionCard() tells whether the current card is the one for choosing clips. With an export
    // it is false at card 0 and true at card 1; without one it is the other way round.
    QCOMPARE(m_state->selectionCard(), selectionCard == 0);
    m_state->cardChanged(1);
    QCOMPARE(m_state->selectionCard(), selectionCard == 1);
}

// Stepping forward enters the next stage at its first card, and stepping back enters the previous
// one at its last. The column shot holds -1 where no shot is focused.
void TestTavviWorkspaceDeck::crossStep_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("card");
    QTest::addColumn<qint64>("shot");
    // The fixture has three characters (one a prop), four shots (ids 1 to 4, 3 cleared) and no
    // export.
    QTest::newRow("script forward") << 0 << 1 << 1 << 0 << qint64(-1);
    // There is no stage before 0 or after 4; stepping past either end leaves stage and card as
    // they are.
    QTest::newRow("before the script") << 0 << -1 << 0 << 0 << qint64(-1);
    QTest::newRow("cast forward") << 1 << 1 << 2 << 0 << qint64(1);
    // The cast has three cards, so coming back from the storyboard lands on index 2.
    QTest::newRow("storyboard back") << 2 << -1 << 1 << 2 << qint64(-1);
    QTest::newRow("video forward") << 3 << 1 << 4 << 0 << qint64(-1);
    // Stage 3 has a card for each of the four shots, so its last card is index 3, and the focus
    // goes to the shot with id 4.
    QTest::newRow("export back") << 4 << -1 << 3 << 3 << qint64(4);
    QTest::newRow("past the export") << 4 << 1 << 4 << 0 << qint64(-1);
    QTest::newRow("cast back") << 1 << -1 << 0 << 1 << qint64(-1);
}

void TestTavviWorkspaceDeck::crossStep()
{
    QFETCH(int, from);
    QFETCH(int, step);
    QFETCH(int, stage);
    QFETCH(int, card);
    QFETCH(qint64, shot);
    // No card is given, so the step starts from the stage's default position.
    m_state->selectDesktopSection(TavviDesktopSection::editor, from);
    m_state->crossStep(step);
    QCOMPARE(m_state->navigation().stage, stage);
    QCOMPARE(m_state->cardIndex(), card);
    QCOMPARE(m_state->navigation().shotId.value_or(-1), shot);
}

// Storyboard and video share one focus, kept as a shot id. The card index is worked out from it,
// which is why it survives both a change of stage and a new order of shots.
void TestTavviWorkspaceDeck::focusedShotIsSharedByStoryboardAndVideo()
{
    m_state->selectDesktopSection(TavviDesktopSection::editor, 2);
    QCOMPARE(m_state->deckKey(), u"images"_s);
    m_state->cardChanged(3);
    QCOMPARE(m_state->navigation().shotId, std::optional<qint64>(4));
    m_state->selectDesktopSection(TavviDesktopSection::editor, 3);
    QCOMPARE(m_state->deckKey(), u"videos"_s);
    QCOMPARE(m_state->cardIndex(), 3);
    // The shot moves: the focus follows it, not the stored position.
    Json &shots = m_state->editDraft()["shots"];
    // Shot 4 moves from position 3 to 0. A stored index would still say 3 and point at a different
    // shot.
    std::swap(shots[0], shots[3]);
    QCOMPARE(m_state->cardIndex(), 0);
    QCOMPARE(m_state->cardLabels().value(0),
             u"River at night · Image: Not generated / Video: Not generated"_s);
}

// A stored position can outlive the cards it was made for. It is brought into the range from 0 to
// the last card when read: with two script cards, 7 becomes 1 and -3 becomes 0.
void TestTavviWorkspaceDeck::storedIndexIsClamped_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("card");
    QTest::newRow("script") << 0 << u"script"_s << 7 << 1;
    QTest::newRow("negative") << 0 << u"script"_s << -3 << 0;
    // The position is stored under shots, although deckKey() calls this stage's deck images.
    QTest::newRow("shots") << 2 << u"shots"_s << 9 << 3;
    // Without an export the stage has three cards, so 5 becomes 2.
    QTest::newRow("export") << 4 << u"export"_s << 5 << 2;
}

void TestTavviWorkspaceDeck::storedIndexIsClamped()
{
    QFETCH(int, stage);
    QFETCH(QString, key);
    QFETCH(int, stored);
    QFETCH(int, card);
    m_state->selectDesktopSection(TavviDesktopSection::editor, stage);
    // Written straight into the map, since a position out of range is the point here and
    // cardChanged() stands for a user's real move.
    m_state->navigation().cardIndices.insert(key, stored);
    // A focused shot that no longer exists falls back to the stored position.
    m_state->navigation().shotId = 99;
    QCOMPARE(m_state->cardIndex(), card);
}

// While the first load runs, a request to navigate is dropped, not kept for later: after loading
// the same kind of call has to be made again to take effect.
void TestTavviWorkspaceDeck::navigationIsIgnoredWhileBlocked()
{
    // The delay keeps the state loading long enough for the checks below; without it the reply
    // could end the load too early.
    m_tavvi->service.route(
        "GET", kJobsPath, FakeResponse::json({{"jobs", Json::array()}}).withDelay(400));
    m_state->start();
    QVERIFY(m_state->loading());
    m_state->selectDesktopSection(TavviDesktopSection::editor, 3, 1);
    // These are the values the state starts with, so neither the section nor the stage nor the
    // card of the ignored call got through.
    QCOMPARE(m_state->navigation().desktopSection, TavviDesktopSection::episodes);
    QCOMPARE(m_state->navigation().stage, 1);
    QVERIFY(!m_state->navigation().cardIndices.contains(u"script"_s));
    const TavviDesktopWorkspaceModel model = m_state->desktopWorkspace();
    // The desktop model shows the block by leaving its callbacks empty, so a view can tell from
    // the model alone that nothing can be opened.
    QVERIFY(!model.onAddEpisode);
    QVERIFY(!model.onOpenEpisode);
    for (const TavviNavigationItem &item : model.materials)
        QVERIFY(!item.open);
    QTRY_VERIFY(!m_state->loading());
    m_state->selectDesktopSection(TavviDesktopSection::editor, 3);
    QCOMPARE(m_state->navigation().stage, 3);
}

// Rows pair a stage and card with one change of setup and give the expected button. A button that
// can't be used keeps its label and key and is disabled; it disappears only where an export is
// shown and the clip choice is closed.
void TestTavviWorkspaceDeck::actionBar_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("card");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("enabled");

    const QString analyze = u"Analyze script & shots"_s;
    const QString image = u"Generate reference image"_s;
    const QString video = u"Generate shot video"_s;
    QTest::newRow("analyze") << 0 << 0 << Setup::none << analyze << u"tavvi-analyze"_s << true;
    QTest::newRow("analyze blank script")
        << 0 << 1 << Setup::blankScript << analyze << u"tavvi-analyze"_s << false;
    QTest::newRow("analyze without a model")
        << 0 << 0 << Setup::noChatModel << analyze << u"tavvi-analyze"_s << false;
    // The cast stage has no generation of its own in the bar; its action confirms the cast and
    // leads on.
    QTest::newRow("cast") << 1 << 0 << Setup::none << u"Confirm cast & scenes"_s
                          << u"tavvi-confirm-cast"_s << true;
    QTest::newRow("image") << 2 << 0 << Setup::none << image << u"tavvi-generate-image"_s << true;
    QTest::newRow("image incomplete")
        << 2 << 0 << Setup::incompleteShot << image << u"tavvi-generate-image"_s << false;
    QTest::newRow("image without a model")
        << 2 << 1 << Setup::noImageModel << image << u"tavvi-generate-image"_s << false;
    QTest::newRow("video") << 3 << 0 << Setup::none << video << u"tavvi-generate-video"_s << true;
    // Clearing withdraws the old image, and a video needs one that counts. The next row shows that
    // making a new image stays possible.
    QTest::newRow("video of a cleared shot")
        << 3 << 0 << Setup::clearedShot << video << u"tavvi-generate-video"_s << false;
    QTest::newRow("image of a cleared shot")
        << 2 << 0 << Setup::clearedShot << image << u"tavvi-generate-image"_s << true;
    QTest::newRow("video of a cleared shot with a new image")
        << 3 << 0 << Setup::clearedShotWithImage << video << u"tavvi-generate-video"_s << true;
    QTest::newRow("read-only") << 2 << 0 << Setup::readOnly << image << u"tavvi-generate-image"_s
                               << false;
    // The label counts the chosen clips even at zero. One clip is exported, two are combined, so
    // the wording changes between 1 and 2.
    QTest::newRow("no clip") << 4 << 0 << Setup::none << u"Export video · 0 clips"_s
                             << u"tavvi-export"_s << false;
    QTest::newRow("one clip") << 4 << 0 << Setup::oneClip << u"Export video · 1 clips"_s
                              << u"tavvi-export"_s << true;
    QTest::newRow("two clips") << 4 << 0 << Setup::twoClips << u"Combine & export · 2 clips"_s
                               << u"tavvi-export"_s << true;
    // Card 1 is Re-export. Until the user opens it, there are no clips to act on and so no action.
    QTest::newRow("selection while exported")
        << 4 << 1 << Setup::exportShown << QString() << QString() << false;
    QTest::newRow("re-export open") << 4 << 1 << Setup::reexportOpen
                                    << u"Combine & export · 2 clips"_s << u"tavvi-export"_s << true;
    QTest::newRow("preview") << 4 << 0 << Setup::exportShown << u"Preview · Save or share"_s
                             << u"tavvi-preview-export"_s << true;
    // With one caption the cards are preview, re-export, subtitles and Caption 1, so index 3 is
    // the caption.
    QTest::newRow("captions") << 4 << 3 << Setup::exportShown << u"Export MP4 with subtitles"_s
                              << u"tavvi-export-captions"_s << true;
}

void TestTavviWorkspaceDeck::actionBar()
{
    QFETCH(int, stage);
    QFETCH(int, card);
    QFETCH(Setup, setup);
    QFETCH(QString, label);
    QFETCH(QString, key);
    QFETCH(bool, enabled);
    // Has to happen before the reference to the draft is taken, because it replaces the state that
    // owns the draft.
    if (setup == Setup::readOnly)
        makeState(true);
    Json &draft = m_state->editDraft();
    // A copy, since clearing the shot changes the entry in the draft.
    const Json first = draft.at("shots").at(0);
    switch (setup) {
    case Setup::blankScript:
        draft["script"] = " \n ";
        break;
    case Setup::noChatModel:
        m_state->modelSettings().chatModel.reset();
        break;
    case Setup::incompleteShot:
        draft["shots"][0]["prompt"] = "  ";
        break;
    case Setup::noImageModel:
        m_state->modelSettings().imageModel.reset();
        break;
    case Setup::clearedShot:
    case Setup::clearedShotWithImage: {
        // Made before the clear, so that it can be handed over as one of the results the clear
        // withdraws.
        const TavviJob old = shotJob("image-old", "image", first);
        draft = tavviClearShot(draft, 1, {old});
        // With its content back the shot is complete and equals the old image's input. What still
        // disables the video is the recorded clear, not an empty prompt.
        draft["shots"][0] = first;
        m_state->editJobs().append(old);
        // Put before the old job. Its shot is identical to the old one's; it counts because its id
        // wasn't among those withdrawn by the clear.
        if (setup == Setup::clearedShotWithImage)
            m_state->editJobs().prepend(shotJob("image-new", "image", first));
        break;
    }
    case Setup::oneClip:
        // Clips are chosen by shot id, not by position.
        m_state->media().exportShots = {2};
        break;
    case Setup::twoClips:
    case Setup::reexportOpen:
        m_state->media().exportShots = {1, 2};
        break;
    default:
        break;
    }
    // Runs after the switch because the export job copies the shots as they stand, and an export
    // made of other shots would not be the current one.
    if (setup == Setup::exportShown || setup == Setup::reexportOpen) {
        const Json captions = Json::array({{{"start", 0}, {"end", 1.5}, {"text", "a"}}});
        m_state->editJobs().append(exportJob("export-1", captions));
        m_state->syncSelection();
        m_state->media().reexportOpen = setup == Setup::reexportOpen;
        // Set again after the sync, so that two clips are chosen whatever the sync did to the
        // selection.
        if (setup == Setup::reexportOpen)
            m_state->media().exportShots = {1, 2};
    }
    m_state->selectDesktopSection(TavviDesktopSection::editor, stage);
    // The section comes first: a card index has a meaning only within the deck that is open.
    m_state->cardChanged(card);
    const TavviWorkspaceAction action = m_state->mainAction();
    QCOMPARE(action.label, label);
    QCOMPARE(action.key, key);
    QCOMPARE(action.enabled, enabled);
    // An empty label and the kind none must go together, so a view may test either one to hide the
    // bar.
    QCOMPARE(action.kind == TavviWorkspaceAction::Kind::none, label.isEmpty());
}

// The caller's own condition is necessary but not enough: loading or a read-only session turns a
// true into false, and a false stays false.
void TestTavviWorkspaceDeck::buttonRuleOverridesTheCaller()
{
    QVERIFY(m_state->buttonEnabled(true));
    QVERIFY(!m_state->buttonEnabled(false));
    m_tavvi->service.route(
        "GET", kJobsPath, FakeResponse::json({{"jobs", Json::array()}}).withDelay(300));
    // loading() is already true when start() returns, so no event loop has to run before the
    // checks that follow.
    m_state->start();
    QVERIFY(m_state->loading());
    QVERIFY(!m_state->buttonEnabled(true));
    QVERIFY(!m_state->workflowEnabled());
    QTRY_VERIFY(!m_state->loading());
    QVERIFY(m_state->workflowEnabled());
    // A new read-only state that isn't loading, which shows that the session alone is enough to
    // disable the button.
    makeState(true);
    QVERIFY(!m_state->buttonEnabled(true));
}

// The model is a snapshot: its callbacks change the state, but the model in hand keeps its old
// values. It is therefore fetched again after each step.
void TestTavviWorkspaceDeck::desktopModelFollowsTheSection()
{
    TavviDesktopWorkspaceModel model = m_state->desktopWorkspace();
    // The state starts in the episodes section, and the steps belong to an opened episode, so
    // there are none yet.
    QVERIFY(model.steps.isEmpty());
    QCOMPARE(model.materials.size(), 6);
    // The first entry has no count at all, which differs from a count of zero.
    QVERIFY(!model.materials.at(0).count);
    QCOMPARE(model.materials.at(1).count, std::optional<qint64>(2));
    QCOMPARE(model.materials.at(2).count, std::optional<qint64>(3));
    QCOMPARE(model.materials.at(3).count, std::optional<qint64>(2));
    QCOMPARE(model.materials.at(4).count, std::optional<qint64>(1));
    QVERIFY(!model.selectedEpisode);
    // Opening the scenes from the list of materials does two things: it picks the asset kind and
    // enters the second step, where the assets are edited.
    model.materials.at(3).open();
    QCOMPARE(m_state->navigation().assetKind, u"scenes"_s);
    model = m_state->desktopWorkspace();
    QCOMPARE(model.steps.size(), 5);
    QCOMPARE(model.steps.at(1).label, u"2 · Characters & scenes"_s);
    QVERIFY(model.steps.at(1).selected);
    QVERIFY(model.materials.at(3).selected);
    model.steps.at(3).open();
    QCOMPARE(m_state->navigation().stage, 3);
    QCOMPARE(m_state->navigation().desktopSection, TavviDesktopSection::editor);
    QCOMPARE(m_state->desktopWorkspace().selectedEpisode, std::optional<qint64>(1));
    // The task view covers the editor, so steps and selected episode disappear although the stage
    // underneath is still set.
    m_state->setTasksOpen(true);
    model = m_state->desktopWorkspace();
    QVERIFY(model.steps.isEmpty());
    QVERIFY(!model.selectedEpisode);
    // The callbacks in the earlier model belong to the replaced state and must not be called from
    // here on.
    makeState(true);
    QVERIFY(!m_state->desktopWorkspace().onAddEpisode);
}

// Seconds add up the durations of the draft's shots: 5 and 7 give 12, 5 and 7.5 give 12.5, and a
// missing duration counts as nothing. A decimal place appears only when needed.
void TestTavviWorkspaceDeck::figures_data()
{
    QTest::addColumn<Json>("episode");
    QTest::addColumn<Json>("groups");
    QTest::addColumn<qint64>("shots");
    QTest::addColumn<QString>("seconds");

    const Json a = {{"id", 1}, {"name", "a"}, {"prompt", "pa"}, {"duration", 5}};
    const Json b = {{"id", 2}, {"name", "b"}, {"prompt", "pb"}, {"duration", 7}};
    Json half = b;
    half["duration"] = 7.5;
    Json none = b;
    none.erase("duration");
    // A group splits one shot into several. Its sourcePrompt equals the prompt of shot a, which
    // marks it as made from the present text.
    const Json twoShots = {
        {"sourcePrompt", "pa"},
        {"shots", Json::array({{{"id", "1"}}, {{"id", "2"}}})},
    };
    Json stale = twoShots;
    // The prompt has changed since this split, so the group is ignored and the shot counts as one
    // again.
    stale["sourcePrompt"] = "older";
    QTest::newRow("no groups") << Json{{"number", 1}, {"shots", {a, b}}} << Json() << qint64(2)
                               << u"12"_s;
    QTest::newRow("decimal") << Json{{"number", 1}, {"shots", {a, half}}} << Json() << qint64(2)
                             << u"12.5"_s;
    QTest::newRow("absent duration")
        << Json{{"number", 1}, {"shots", {a, none}}} << Json() << qint64(2) << u"5"_s;
    // Shot 1 counts as the two shots of its group and shot 2 as one, which makes 3. The seconds
    // stay at 12, as the split doesn't change them.
    QTest::newRow("a group") << Json{{"number", 1}, {"shots", {a, b}}} << twoShots << qint64(3)
                             << u"12"_s;
    QTest::newRow("a stale group")
        << Json{{"number", 1}, {"shots", {a, b}}} << stale << qint64(2) << u"12"_s;
    // The test files the group under episode 1, so episode 2 must not pick it up although it has a
    // shot with the same id.
    QTest::newRow("another episode's group")
        << Json{{"number", 2}, {"shots", {a, b}}} << twoShots << qint64(2) << u"12"_s;
}

void TestTavviWorkspaceDeck::figures()
{
    QFETCH(Json, episode);
    QFETCH(Json, groups);
    QFETCH(qint64, shots);
    QFETCH(QString, seconds);
    Json document = {{"episodes", Json::array({episode})}};
    // Groups are filed by episode number and then by shot id, both as text keys.
    if (!groups.is_null())
        document["webDetails"] = {{"shotGroups", {{"1", {{"1", groups}}}}}};
    const Json &a = episode.at("shots").at(0);
    const qint64 number = episode.at("number").get<qint64>();
    TavviJob image = shotJob("image-1", "image", a);
    // shotJob() stamps jobs with the version of the workspace's draft; here number and version
    // have to be those of the document built above, or no job would count.
    image.episodeNumber = number;
    image.episodeVersionId = tavviVersionId(document, number);
    // An image of the second shot made for another version of the episode. Counting it would give
    // two storyboards instead of one.
    TavviJob otherVersion = image;
    otherVersion.id = u"image-2"_s;
    otherVersion.shotId = 2;
    otherVersion.inputShot = episode.at("shots").at(1);
    otherVersion.episodeVersionId = u"another-version"_s;
    TavviJob video = image;
    video.id = u"video-1"_s;
    video.kind = u"video"_s;
    // A second video of the same shot. Videos are counted by shot, not by job, so the expected
    // number stays at one.
    TavviJob repeat = video;
    repeat.id = u"video-2"_s;
    const TavviEpisodeFigures figures =
        TavviEpisodeFigures::of(document, episode, {image, otherVersion, video, repeat});
    // Groups are the two shots of the draft in each row, whether or not one of them is split
    // further.
    QCOMPARE(figures.groups, qint64(2));
    QCOMPARE(figures.shots, shots);
    QCOMPARE(figures.seconds, seconds);
    QCOMPARE(figures.storyboards, qint64(1));
    QCOMPARE(figures.videos, qint64(1));
}

void TestTavviWorkspaceDeck::productionInputAndVideoShots()
{
    Json &draft = m_state->editDraft();
    const Json first = draft.at("shots").at(0);
    Json made = first;
    // Differs from the draft's shot in its prompt alone, which is enough for a video made from it
    // to be out of date.
    made["prompt"] = "As the video was made";
    TavviJob video = shotJob("video-1", "video", first);
    video.inputShot = first;
    m_state->editJobs().append(video);
    QHash<qint64, Json> shots = m_state->transitionVideoShots();
    // One entry per shot, keyed by shot id, including shots that have no video.
    QCOMPARE(shots.size(), 4);
    QVERIFY(shots.value(1) == first);
    // A job made from an older shot no longer matches it: the draft's shot counts.
    m_state->editJobs().first().inputShot = made;
    QVERIFY(m_state->transitionVideoShots().value(1) == first);

    const Json input = m_state->workflowInput();
    QVERIFY(input.at("autoSubtitles") == true);
    QCOMPARE(input.at("imageModel").get<QString>(), m_state->modelSettings().imageModel.value());
    QVERIFY(input.contains("junctions"));
    // A junction lies between two neighbouring shots, so four shots have three.
    QCOMPARE(input.at("junctions").size(), 3u);
    draft["shots"] = Json::array();
    // Without shots the key is left out and not sent as an empty list.
    QVERIFY(!m_state->workflowInput().contains("junctions"));
}

// Runs without a GUI application, so nothing here may create a window or widget.
QTEST_GUILESS_MAIN(TestTavviWorkspaceDeck)
#include "tst_tavvi_workspace_deck.moc"
