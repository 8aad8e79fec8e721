/*
 * Tests the character tools on a workspace's asset cards at two depths. The smaller tests put one
 * card in a window and feed its page state from a fixture rebuilt for each run; they check which
 * jobs and details reach the tools, how long the tools' state lives, and what a lock or typing
 * does to the draft. The last test signs in to the development service, opens the whole page in a
 * navigator, generates a costume look, adopts it and reads the result back from the draft. Cards
 * and tools may be rebuilt when the draft changes, so they are mostly looked up again instead of
 * being kept.
 */
#include "tavvi_test_support.h"
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_asset_card.h"
#include "features/studio/tavvi/tavvi_candidate_picture.h"
#include "features/studio/tavvi/tavvi_character_tools.h"
#include "features/studio/tavvi/tavvi_collapsible_section.h"
#include "features/studio/tavvi/tavvi_costume_candidate.h"
#include "features/studio/tavvi/tavvi_desktop_section.h"
#include "features/studio/tavvi/tavvi_keyed_field.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"

#include "support/dev_service/tavvi.h"

#include "core/media/media_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/button_drive.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kShots = u"/tmp/shots/tavvi-character-tools"_s;

// An asset card in a themed, English scope, as on the page.
struct CardFrame
{
    // Nests the widgets as theme, strings, card, so that the card sits inside both scopes before
    // the window is shown. The page state is passed by reference and must outlive the frame.
    CardFrame(TavviWorkspacePageState &state, int position)
    {
        strings = new AppStringsScope(AppStrings::english());
        theme.setChild(strings);
        card = new TavviAssetCard(state, u"characters"_s, position, {}, strings);
        strings->setChild(card);
        theme.resize(720, 1800);
        theme.show();
    }

    // Searches the card on each call, so a rebuilt set of tools is found too. Null when the card
    // has none, as for a prop.
    TavviCharacterTools *tools() const { return card->findChild<TavviCharacterTools *>(); }

    ThemeScope theme{VantleAppTheme::standard(VantleBrightness::Light)};
    AppStringsScope *strings = nullptr;
    TavviAssetCard *card = nullptr;
};

// Scrolls the page to widget and waits for the frame.
void scrollTo(QWidget *widget)
{
    // The first wait lets pending layout settle, because the scroll target is worked out from the
    // widget's current position.
    QTest::qWait(60);
    // Climbs to the nearest enclosing scroll area and stops there; areas further out stay where
    // they are. Without one, the function only waits.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent)) {
            area->ensureWidgetVisible(widget, 0, 0);
            break;
        }
    }
    QTest::qWait(60);
}

// Reads a string field. A value that is not a string gives a null QString, which compares equal to
// an empty one, so callers can't tell the two apart.
QString textAt(const Json &value, const char *key)
{
    const Json &entry = tavviAt(value, key);
    return entry.is_string() ? entry.get<QString>() : QString();
}

} // namespace

class TestTavviCharacterToolsWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and again for each data row, so jobs, edits
    // and locks from one row never reach the next.
    void init() { m_fixture = std::make_unique<TavviWorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void cardHoldsToolsPerCharacter_data();
    void cardHoldsToolsPerCharacter();
    void stateFollowsTheCharacterAcrossCards();
    void detailsApplyUnlessLocked_data();
    void detailsApplyUnlessLocked();
    void typingThroughTheWorkspaceKeepsTheEditor();
    void lookGeneratedAndAdoptedOnTheDevelopmentService();

private:
    TavviWorkspacePageState &state() { return *m_fixture->state; }
    // Reads the draft afresh on each call, so a test can compare before and after an edit.
    // Position 0 of the characters is Mei.
    Json meiDetails()
    {
        return tavviAssetDetails(state().draft(), state().asset(u"characters"_s, 0));
    }

    std::unique_ptr<TavviWorkspaceFixture> m_fixture;
};

// The position picks the asset shown on the card. An empty key means that no tools are expected
// there.
void TestTavviCharacterToolsWorkspace::cardHoldsToolsPerCharacter_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("key");
    QTest::newRow("a character") << 0 << u"character-tools:mei"_s;
    QTest::newRow("a prop") << 2 << QString();
    QTest::newRow("a creature") << 3 << QString();
}

void TestTavviCharacterToolsWorkspace::cardHoldsToolsPerCharacter()
{
    QFETCH(int, position);
    QFETCH(QString, key);
    m_fixture->started();
    CardFrame frame(state(), position);
    TavviCharacterTools *tools = frame.tools();
    // Checks both directions at once: tools must exist for a row with a key and must be absent for
    // a row without one.
    QCOMPARE(tools != nullptr, !key.isEmpty());
    if (!tools)
        return;
    QCOMPARE(tools->state()->objectName(), key);
    QVERIFY(frame.card->findChild<QWidget *>(u"tavvi-character-tools-0"_s));
    tools->state()->selectCostume(u"costume-travel"_s);
    // A refresh gives the same tools new inputs, the character's jobs only; the selection
    // stays.
    m_fixture->answerJobs(
        {m_fixture->job("job-shot", "image", "succeeded"),
         m_fixture->job("job-mei", "image", "succeeded", {{"characterId", "mei"}}),
         m_fixture->job("job-voice", "audio", "succeeded", {{"webVoice", "mei"}}),
         m_fixture->job("job-luo", "audio", "succeeded", {{"webVoice", "luo"}})});
    awaitTask(state().refresh());
    state().fieldEdited();
    // Compares addresses, so tools rebuilt with equal contents would fail here.
    QCOMPARE(frame.tools(), tools);
    QCOMPARE(tools->state()->selectedCostume(), u"costume-travel"_s);
    QStringList ids;
    for (const TavviJob &job : tools->state()->inputs().jobs)
        ids.append(job.id);
    QCOMPARE(ids, (QStringList{u"job-mei"_s, u"job-voice"_s}));
    // A reported job is left out.
    m_fixture->withReports();
    state().setReports(m_fixture->reports.get());
    // The reports load asynchronously, so the hide below waits until they are in.
    QTRY_VERIFY(!state().reportsLoading());
    // Held by value, because the job list it comes from is replaced further down. The check above
    // makes the last entry job-voice.
    const TavviJob voice = tools->state()->inputs().jobs.constLast();
    awaitTask(m_fixture->reports->hide(state().reportTarget(voice).visibilityKeys()));
    state().fieldEdited();
    QCOMPARE(tools->state()->inputs().jobs.size(), 1);
    QCOMPARE(tools->state()->inputs().jobs.constFirst().id, u"job-mei"_s);
    // What the tools read of the draft, and no more.
    QCOMPARE(tools->state()->inputs().document.size(), size_t(3));
    QVERIFY(tools->state()->inputs().hasShots);
    QCOMPARE(text(tools->state()->details()), text(meiDetails()));
    QCOMPARE(tools->state()->inputs().imageModel, u"dev-image"_s);
}

void TestTavviCharacterToolsWorkspace::stateFollowsTheCharacterAcrossCards()
{
    m_fixture->started();
    auto first = std::make_unique<CardFrame>(state(), 0);
    // A QPointer turns null when its object is deleted, which lets the test ask later whether the
    // state is still alive without touching freed memory.
    QPointer<TavviCharacterToolsState> kept = first->tools()->state();
    kept->selectCostume(u"costume-festival"_s);
    // The page builds the card again, say after the draft was replaced.
    auto again = std::make_unique<CardFrame>(state(), 0);
    // Both cards exist at this moment. This overlap is what carries the state over: the second
    // card picks it up before the first one lets go.
    QCOMPARE(again->tools()->state(), kept.data());
    first.reset();
    // Runs the event loop for a moment, so a deletion deferred by the first card's end would have
    // happened before the check.
    QTest::qWait(10);
    QVERIFY(kept);
    QCOMPARE(again->tools()->state()->selectedCostume(), u"costume-festival"_s);
    // Once no card shows Mei, her tools start afresh.
    again.reset();
    // Polled because the state may go only when the event loop runs again, not within reset().
    QTRY_VERIFY(!kept);
    CardFrame fresh(state(), 0);
    QVERIFY(!fresh.tools()->state()->selectedCostume());
    // Another character's card has a state of its own.
    CardFrame luo(state(), 1);
    // Both frames are alive here, so differing addresses really mean two states and not one
    // address used twice.
    QVERIFY(luo.tools()->state() != fresh.tools()->state());
    QCOMPARE(luo.tools()->state()->objectName(), u"character-tools:luo"_s);
}

void TestTavviCharacterToolsWorkspace::detailsApplyUnlessLocked_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("open") << false;
    QTest::newRow("shared settings locked") << true;
}

void TestTavviCharacterToolsWorkspace::detailsApplyUnlessLocked()
{
    QFETCH(bool, locked);
    m_fixture->started();
    CardFrame frame(state(), 0);
    // The callback is copied before the running job is added, so in the locked row it has to
    // notice a lock that came after it was handed out.
    const TavviCharacterToolsInputs::Details details = frame.tools()->state()->inputs().onDetails;
    if (locked)
        state().editJobs().prepend(
            TavviJob::fromJson(m_fixture->job("job-running", "image", "running")));
    details(j(R"({"voice":{"model":"dev-voice","voiceId":"v-1","text":"Hello"}})"));
    // In the open row the voiceId travels from the callback into the draft and reads back as v-1.
    // In the locked row the draft stays untouched, so the lookup gives an empty string.
    QCOMPARE(textAt(tavviAt(meiDetails(), "voice"), "voiceId"), locked ? QString() : u"v-1"_s);
    QCOMPARE(state().documentDirty(), !locked);
    // The tools' own state must show the edit as well, without a refresh in between.
    if (!locked)
        QCOMPARE(textAt(frame.tools()->state()->voice(), "text"), u"Hello"_s);
}

// Each key typed changes the draft, and that change comes back to the tools as new inputs. The
// editor must survive the round trip with its focus, cursor and undo history.
void TestTavviCharacterToolsWorkspace::typingThroughTheWorkspaceKeepsTheEditor()
{
    m_fixture->started();
    CardFrame frame(state(), 0);
    // A widget reports keyboard focus only while its window is active, so hasFocus() below depends
    // on this.
    QApplication::setActiveWindow(&frame.theme);
    QVERIFY(QTest::qWaitForWindowActive(&frame.theme));
    TavviCharacterTools *tools = frame.tools();
    if (!tools->costumeSection()->isOpen())
        tools->costumeSection()->toggle()->click();
    tools->state()->selectCostume(u"costume-festival"_s);
    // The cast gives null if the field uses another kind of editor, hence the check before the
    // first use.
    auto *editor = qobject_cast<QPlainTextEdit *>(
        tools->findChild<TavviKeyedField *>(u"tavvi-costume-prompt"_s)->input()->editor());
    QVERIFY(editor);
    editor->setFocus();
    QTextDocument *document = editor->document();
    QTest::keyClicks(editor, u"gold trims"_s);
    QCOMPARE(frame.tools(), tools);
    // A replaced document would drop the undo history, even if the text looked the same.
    QCOMPARE(editor->document(), document);
    QVERIFY(editor->hasFocus());
    // "gold trims" has 4 + 1 + 5 = 10 characters, so the cursor stands right after the last one.
    // Setting the whole text again would have moved it to the start.
    QCOMPARE(editor->textCursor().position(), 10);
    QVERIFY(document->isUndoAvailable());
    const Json costumes = tavviAt(meiDetails(), "costumes");
    QCOMPARE(textAt(costumes[1], "prompt"), u"gold trims"_s);
    QVERIFY(state().documentDirty());
}

void TestTavviCharacterToolsWorkspace::lookGeneratedAndAdoptedOnTheDevelopmentService()
{
    // The development service's fixture project, as the application opens it.
    SessionFixture session;
    DevServiceFixtures fixtures;
    QVERIFY(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)));
    registerTavviDevService(session.service, fixtures.area(u"tavvi"_s));
    // Set before signing in, so that the session starts with access to the organisation that the
    // project is requested from.
    session.setMemberships(Json::array(
        {SessionFixture::membership(TavviWorkspaceFixture::kOrg, QStringLiteral("personal"))}));
    session.signIn();
    // Thumbnails come through the media cache, as in the application.
    QTemporaryDir folder;
    MediaFileCache cache(folder.filePath(u"media"_s));
    ApiClient cached(*session.controller, session.config, session.apiTransport, &cache);
    auto tavvi = std::make_shared<TavviService>(cached, *session.preferences);
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
    window.setChild(theme);
    auto *navigator = new AppNavigator;
    theme->setChild(navigator);
    window.resize(1280, 1000);
    navigator->push(AppRoute::page(new QWidget));
    window.show();
    // The page takes the session and the project in its constructor, so both are awaited first.
    const TavviSession tavviSession = awaitTask(tavvi->session(TavviWorkspaceFixture::kOrg));
    const TavviProject project =
        awaitTask(tavvi->project(TavviWorkspaceFixture::kOrg, u"dev-tavvi-lantern"_s));
    auto *page = new TavviWorkspacePage(project, tavviSession, tavvi, *session.controller);
    navigator->push(TavviWorkspacePage::route(page));
    QTRY_VERIFY(!page->state().loading());
    page->state().selectDesktopSection(TavviDesktopSection::characters, 1);
    QTRY_VERIFY(page->findChild<TavviCharacterTools *>());
    // Found again each time: a replaced draft builds the card, and its tools, anew.
    const auto tools = [page] {
        return page->findChild<TavviCharacterTools *>();
    };
    QCOMPARE(tools()->state()->objectName(), u"character-tools:mei"_s);
    if (!tools()->costumeSection()->isOpen())
        tools()->costumeSection()->toggle()->click();
    tools()->state()->selectCostume(u"costume-travel"_s);
    // Finds a candidate's card by job id, or gives null while there is none, which lets the
    // polling checks below simply try again.
    const auto card = [page](const QString &id) {
        return page->findChild<TavviCostumeCandidate *>(u"tavvi-costume-candidate-"_s + id);
    };
    QTRY_VERIFY(card(u"dev-job-costume-reference-travel"_s));
    QVERIFY(card(u"dev-job-costume-reference-travel-brown"_s)
                ->findChild<QWidget *>(u"tavvi-candidate-previous"_s)
                ->isVisible());
    // Ticking this box selects the travel reference for the next look; its id is expected in the
    // submitted request further down.
    auto *use = card(u"dev-job-costume-reference-travel"_s)
                    ->findChild<QCheckBox *>(u"tavvi-candidate-use"_s);
    QVERIFY(use->isEnabled());
    QVERIFY(ButtonDrive::drive(use, u"toggle action"_s));
    // The ids known before generating are what later tell the new look from the old ones.
    QStringList before;
    for (const TavviJob &job : tools()->state()->candidates(u"look"_s))
        before.append(job.id);
    auto *generate = tools()->findChild<QPushButton *>(u"tavvi-generate-costume-look"_s);
    QTRY_VERIFY(generate->isEnabled());
    QVERIFY(ButtonDrive::drive(generate, u"press action"_s));
    // Pressing the button only opens a dialog; the request goes out after it is accepted. The
    // dialog is searched for from the window, not from the page.
    QTRY_VERIFY(window.findChild<QWidget *>(u"tavvi-confirm-dialog"_s));
    QVERIFY(ButtonDrive::drive(window.findChild<QPushButton *>(u"tavvi-confirm-accept"_s),
                               u"press action"_s));
    // The new look is listed first and finishes over the polls.
    QString look;
    // The lambda is called anew on each poll. It fails while the list is empty or starts with a
    // known id, then notes the new id and waits for that job to succeed. A minute is allowed, as
    // the default of five seconds may be too short.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QList<TavviJob> looks = tools()->state()->candidates(u"look"_s);
            if (looks.isEmpty() || before.contains(looks.constFirst().id))
                return false;
            look = looks.constFirst().id;
            return looks.constFirst().succeeded();
        }(),
        60000);
    const QList<RecordedRequest> submitted =
        session.service.requests("POST", "/api/studio/tavvi/web/projects/dev-tavvi-lantern/jobs");
    QVERIFY(!submitted.isEmpty());
    // Matches the raw body text, so the order of the keys and the missing spaces count too.
    QVERIFY(submitted.constLast().body.contains(
        R"("webCostume":{"id":"costume-travel","stage":"look","referenceJobIds":["dev-job-costume-reference-travel"]})"));
    // If the look has gone from the list, an empty job is returned and the comparison of its
    // references fails.
    const TavviJob made = [&] {
        for (const TavviJob &job : tools()->state()->candidates(u"look"_s)) {
            if (job.id == look)
                return job;
        }
        return TavviJob{};
    }();
    // The request named one reference, yet the finished job lists two: the character's current
    // reference comes first, followed by the ticked costume reference.
    QCOMPARE(
        made.referenceJobIds,
        (QStringList{u"dev-job-reference-mei-current"_s, u"dev-job-costume-reference-travel"_s}));
    QVERIFY(tools()->state()->current(made));
    // Looks up card and button together and gives null while the card is absent, so callers test
    // the pointer before using it.
    const auto adopt = [&card, &look] {
        TavviCostumeCandidate *candidate = card(look);
        return candidate ? candidate->findChild<QPushButton *>(u"tavvi-candidate-adopt"_s)
                         : nullptr;
    };
    QTRY_VERIFY(adopt() && adopt()->isEnabled());
    // Its thumbnail comes through the workspace's posters.
    QTRY_VERIFY(card(look) &&
                card(look)->picture()->phase() == TavviCandidatePicture::Phase::image);
    // Saving a picture does not create missing folders, so the path is made first.
    QDir().mkpath(kShots);
    scrollTo(card(look));
    QVERIFY(window.grab().save(QDir(kShots).filePath(u"workspace-new-look.png"_s)));
    QVERIFY(ButtonDrive::drive(adopt(), u"press action"_s));
    QTRY_VERIFY(window.findChild<QWidget *>(u"tavvi-confirm-dialog"_s));
    QVERIFY(ButtonDrive::drive(window.findChild<QPushButton *>(u"tavvi-confirm-accept"_s),
                               u"press action"_s));
    // Reads the approved look from the current draft on each call, which allows the comparison
    // below to poll until the adoption has arrived.
    const auto approved = [page] {
        return textAt(
            tavviAssetDetails(page->state().draft(), page->state().asset(u"characters"_s, 0)),
            "approvedLookJobId");
    };
    QTRY_COMPARE_WITH_TIMEOUT(approved(), look, 30000);
    const std::optional<TavviJob> reference =
        page->state().assetReference(u"characters"_s, page->state().asset(u"characters"_s, 0));
    // The reference is optional, so it is checked before being dereferenced.
    QVERIFY(reference);
    // The adopted reference points back to the look it was made from.
    QCOMPARE(reference->adoptedFrom, look);
    TavviCharacterTools *after = page->findChild<TavviCharacterTools *>();
    QTRY_VERIFY(after &&
                after->findChild<TavviCostumeCandidate *>(u"tavvi-costume-candidate-"_s + look));
    QPushButton *adopted =
        after->findChild<TavviCostumeCandidate *>(u"tavvi-costume-candidate-"_s + look)
            ->findChild<QPushButton *>(u"tavvi-candidate-adopt"_s);
    // The label may change a little after the draft does, so it is polled; once it has changed,
    // the button must no longer accept a press.
    QTRY_COMPARE(adopted->text(), u"Adopted"_s);
    QVERIFY(!adopted->isEnabled());
    scrollTo(adopted);
    QVERIFY(window.grab().save(QDir(kShots).filePath(u"workspace-adopted.png"_s)));
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestTavviCharacterToolsWorkspace)
#include "tst_tavvi_character_tools_workspace.moc"
