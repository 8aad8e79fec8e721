/*
 * Drives the workspace state and its asset card over a fake service and checks what adding,
 * renaming, editing, deleting, reporting and adopting do to the draft, the card's widgets and the
 * requests sent. Each test gets a fresh fixture and calls started() before it uses state(), which
 * does not exist earlier; a hidden list that the state should have from the start is set up before
 * that call. Tests address assets by position in the stored list, where "characters" also holds
 * props and creatures: 0 is mei, 1 luo, 2 the bow lantern and 3 the river heron.
 */
#include "tavvi_test_support.h"
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_clock.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/tavvi/tavvi_asset_card.h"
#include "features/studio/tavvi/tavvi_field.h"

#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_app_theme.h"
#include "platform/controls/counted_text_field.h"
#include "platform/desktop/modal_select_field.h"

#include "support/await_task.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;

namespace {

const QString kShots = u"/tmp/shots/tavvi-assets"_s;
const QString kAdoptPath = u"/api/studio/tavvi/web/projects/dev-tavvi-lantern/adopt-look"_s;

// A card in a themed scope, so that it reads its texts and colours as on the page.
struct CardFrame
{
    // Nests theme, strings and card from the outside in. The card is also handed the strings scope
    // directly, so the scope has to exist before the card is made.
    CardFrame(TavviWorkspacePageState &state,
              const QString &storage,
              int position,
              VantleBrightness brightness = VantleBrightness::Light,
              bool chinese = false)
        : theme(VantleAppTheme::standard(brightness))
    {
        strings = new AppStringsScope(chinese ? AppStrings::chinese() : AppStrings::english());
        theme.setChild(strings);
        card = new TavviAssetCard(state, storage, position, {}, strings);
        strings->setChild(card);
        theme.resize(720, 1400);
        theme.show();
    }
    template <typename T = QWidget> T *find(const QString &name) const
    {
        // Searches below the card only and finds hidden widgets too. A null result therefore means
        // that the card holds no such widget, not that it is merely invisible; for visibility the
        // tests ask isVisibleTo.
        return card->findChild<T *>(name);
    }

    ThemeScope theme;
    AppStringsScope *strings = nullptr;
    TavviAssetCard *card = nullptr;
};

} // namespace

class TestTavviAssetStage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every row of a data table, so
    // no row sees the edits of another.
    void init() { m_fixture = std::make_unique<TavviWorkspaceFixture>(); }
    // Runs after a failed test as well. Dropping the fixture also resets the clock and the random
    // source, so a clock set by one test does not reach the next.
    void cleanup() { m_fixture.reset(); }

    void addStopsAtTheListLimit_data();
    void addStopsAtTheListLimit();
    void newAssetIdInMicroseconds();
    void cardShowsWhatTheKindHas_data();
    void cardShowsWhatTheKindHas();
    void renameWithoutIdKeepsReferences_data();
    void renameWithoutIdKeepsReferences();
    void fieldEditLandsInTheDocument();
    void referenceDroppedByChange_data();
    void referenceDroppedByChange();
    void referenceNamesItsAsset_data();
    void referenceNamesItsAsset();
    void deleteRefusedWhileAShotUsesTheAsset_data();
    void deleteRefusedWhileAShotUsesTheAsset();
    void reportedAssetShowsNoticeAndDelete();
    void deletingAReportedAssetShowsTheNext();
    void relationshipsStoredOnlyWhileAllowed_data();
    void relationshipsStoredOnlyWhileAllowed();
    void adoptionOrder();
    void adoptionRefusedSendsNothing();
    void failedAdoptionKeepsTheSave();
    void shots();

private:
    // Valid only after makeState or started has run on the fixture; before that the pointer is
    // null.
    TavviWorkspacePageState &state() { return *m_fixture->state; }
    // The requests to the fixture project since the start of the test, as "METHOD path".
    QStringList projectRequests(qsizetype from) const
    {
        // from is the number of requests recorded before the step under test. Requests that do not
        // name the project, such as reading the session, are left out, and the path is cut to its
        // last part: a POST to .../dev-tavvi-lantern/adopt-look becomes "POST adopt-look".
        QStringList lines;
        const QList<RecordedRequest> all = m_fixture->tavvi.service.requests();
        for (qsizetype i = from; i < all.size(); ++i) {
            if (all.at(i).path.contains(u"dev-tavvi-lantern"_s))
                lines.append(all.at(i).method + u' ' + all.at(i).path.section(u'/', -1));
        }
        return lines;
    }
    // A succeeded reference job of mei as the draft holds it now.
    Json meiReference(const char *id = "job-mei-ref") const
    {
        // The job carries a copy of mei's entry and of the draft's style and ratio as its inputs.
        // It matches the draft only as long as none of these change, which
        // referenceDroppedByChange relies on.
        const Json &mei = m_fixture->state->asset(u"characters"_s, 0);
        return m_fixture->job(id,
                              "image",
                              "succeeded",
                              {{"characterId", "mei"},
                               {"inputCharacter", mei},
                               {"inputContext",
                                {{"style", tavviAt(m_fixture->state->draft(), "style")},
                                 {"ratio", tavviAt(m_fixture->state->draft(), "ratio")}}}});
    }

    std::unique_ptr<TavviWorkspaceFixture> m_fixture;
};

void TestTavviAssetStage::addStopsAtTheListLimit_data()
{
    // The number is the length the characters list is filled to, whichever tab is open. At 99
    // there is room for one more; at 100 characters and creatures are both refused, while scenes,
    // kept in a list of their own, can still be added.
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("characters at 99") << u"characters"_s << 99 << true;
    QTest::newRow("characters at 100") << u"characters"_s << 100 << false;
    QTest::newRow("creatures at 100") << u"creatures"_s << 100 << false;
    QTest::newRow("scenes count alone") << u"scenes"_s << 100 << true;
}

void TestTavviAssetStage::addStopsAtTheListLimit()
{
    QFETCH(QString, tab);
    QFETCH(int, characters);
    QFETCH(bool, enabled);
    m_fixture->started();
    // This is the draft's own list, not a copy, so the entries pushed below count towards the
    // limit at once.
    Json &list = state().editDraft()["characters"];
    // Props and creatures fill the one list with the characters.
    for (int i = int(list.size()); i < characters; ++i)
        list.push_back({{"id", "filler-" + std::to_string(i)},
                        {"name", "Filler"},
                        {"description", "x"},
                        {"assetType", i % 2 ? "creature" : "prop"}});
    state().navigation().assetKind = tab;
    QCOMPARE(state().assetAddEnabled(), enabled);
    // addAsset is called even where adding is disabled: the state itself has to refuse, not just
    // the button. assetIndices covers one kind only, so the count grows by one for the open tab or
    // stays as it was.
    const qsizetype before = state().assetIndices(tab).size();
    state().addAsset();
    QCOMPARE(state().assetIndices(tab).size(), before + (enabled ? 1 : 0));
}

void TestTavviAssetStage::newAssetIdInMicroseconds()
{
    m_fixture->started();
    // Replaces the fixture's clock after the start. The fixture's moment ends in 000 microseconds
    // and could not tell a microsecond id from one padded out from milliseconds; this one ends in
    // 456.
    setTavviClock([] { return qint64(1767225600123456); });
    state().navigation().assetKind = u"creatures"_s;
    state().addAsset();
    const Json &list = state().draft().at("characters");
    // Compared as text, so the order of the keys counts as well, and an extra key would fail the
    // test.
    QCOMPARE(text(list.back()),
             QByteArray(R"({"id":"asset-1767225600123456","name":"","description":"",)"
                        R"("assetType":"creature"})"));
    // The fixture's heron is the first creature; the new one is shown.
    QCOMPARE(state().navigation().cardIndices.value(u"creatures"_s), 1);
    // Creature 0 is the heron and creature 1 the new entry, although in the stored list the new
    // entry comes last, after the characters and props.
    QCOMPARE(state().cardIndex(), 1);
}

void TestTavviAssetStage::cardShowsWhatTheKindHas_data()
{
    // position counts in the stored list, not within the kind. profileKey names one profile field
    // that the kind must have.
    QTest::addColumn<QString>("storage");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("gender");
    QTest::addColumn<QString>("profileKey");
    QTest::addColumn<bool>("tools");
    QTest::newRow("character") << u"characters"_s << 0 << true << u"aliases"_s << true;
    // A prop, yet its card is expected to offer the gender choice, unlike the creature's; the
    // character tools stay away from both.
    QTest::newRow("prop from an import") << u"characters"_s << 2 << true << u"material"_s << false;
    QTest::newRow("creature") << u"characters"_s << 3 << false << u"breed"_s << false;
    QTest::newRow("scene") << u"scenes"_s << 0 << false << u"weather"_s << false;
}

void TestTavviAssetStage::cardShowsWhatTheKindHas()
{
    QFETCH(QString, storage);
    QFETCH(int, position);
    QFETCH(bool, gender);
    QFETCH(QString, profileKey);
    QFETCH(bool, tools);
    m_fixture->started();
    const QString at = QString::number(position);
    CardFrame frame(state(), storage, position);
    QCOMPARE(frame.find(u"tavvi-character-gender-"_s + at) != nullptr, gender);
    QVERIFY(frame.find(u"tavvi-asset-"_s + profileKey + u'-' + at));
    // Each kind has its own profile: none has the age of a character but a character.
    QCOMPARE(frame.find(u"tavvi-asset-age-"_s + at) != nullptr, profileKey == u"aliases");
    QCOMPARE(frame.find(u"tavvi-character-tools-"_s + at) != nullptr, tools);
    QVERIFY(frame.find(u"tavvi-asset-library-"_s + at));
    QVERIFY(frame.find(u"tavvi-delete-"_s + storage + u'-' + at));
}

void TestTavviAssetStage::renameWithoutIdKeepsReferences_data()
{
    // An id that is missing and an id that is null have to behave alike.
    QTest::addColumn<bool>("nullId");
    QTest::newRow("no id") << false;
    QTest::newRow("a null id") << true;
}

void TestTavviAssetStage::renameWithoutIdKeepsReferences()
{
    QFETCH(bool, nullId);
    m_fixture->started();
    Json &list = state().editDraft()["characters"];
    Json nameless = {{"name", "Old Wen"}, {"description", "A boatman"}};
    if (nullId)
        nameless["id"] = nullptr;
    // Worked out before the rename, from an entry that has only a name and a description. The
    // details and the shot below refer to the asset by this value, so the rename must leave it as
    // it is even though the name changes.
    const QString derived = tavviAssetId(nameless);
    list.push_back(nameless);
    const int position = int(list.size()) - 1;
    state().editDraft()["webDetails"]["assets"][derived.toStdString()] = {
        {"description", "A boatman"}, {"prompt", "weathered face"}};
    // Gives the asset a user, which the refused deletion at the end of the test depends on.
    state().editDraft()["shots"][0]["characterIds"].push_back(derived);

    state().renameAsset(u"characters"_s, position, u"Wen the boatman"_s);
    const Json &renamed = state().asset(u"characters"_s, position);
    QCOMPARE(tavviAssetId(renamed), derived);
    QCOMPARE(renamed.at("name").get<QString>(), u"Wen the boatman"_s);
    QCOMPARE(tavviAssetDetails(state().draft(), renamed).at("prompt").get<QString>(),
             u"weathered face"_s);
    // The shot still names it, so it cannot go.
    state().deleteAsset(u"characters"_s, position);
    // The entry was last in the list, so position + 1 is the full length: nothing was removed.
    QCOMPARE(int(state().draft().at("characters").size()), position + 1);
    QCOMPARE(m_fixture->ui.infos.size(), 1);
}

void TestTavviAssetStage::fieldEditLandsInTheDocument()
{
    m_fixture->started();
    CardFrame frame(state(), u"characters"_s, 0);
    auto *aliases = frame.find<TavviField>(u"tavvi-asset-aliases-0"_s);
    QVERIFY(aliases);
    // The stored list of aliases is shown as one line, joined with a comma and a space.
    QCOMPARE(aliases->input()->text(), u"Little Mei, Mei-mei"_s);
    // The full-width comma separates aliases too: this text must give two entries, "Little Mei"
    // and "Lantern girl", not one.
    aliases->input()->setText(u"Little Mei，Lantern girl"_s);
    auto *description = frame.find<TavviField>(u"tavvi-asset-description-0"_s);
    description->input()->setText(u"A traveller with a blue scarf"_s);
    const QByteArray document = text(state().draft());
    const Json &mei = state().draft().at("characters").at(0);
    // The entry's own description need only begin with the typed text, while the details kept
    // under "mei" must hold exactly that text, closing quote included.
    QVERIFY(mei.at("description").get<QString>().startsWith(u"A traveller with a blue scarf"_s));
    QCOMPARE(text(mei.at("aliases")), QByteArray(R"(["Little Mei","Lantern girl"])"));
    QVERIFY(document.contains(R"("mei":{"description":"A traveller with a blue scarf")"));
    // The other entries are as they were.
    QCOMPARE(state().draft().at("characters").at(1).at("description").get<QString>(),
             u"The old ferryman"_s);
}

void TestTavviAssetStage::referenceDroppedByChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("description") << u"description"_s;
    QTest::newRow("style") << u"style"_s;
    QTest::newRow("ratio") << u"ratio"_s;
    QTest::newRow("hidden job") << u"hidden"_s;
    QTest::newRow("gender") << u"gender"_s;
}

void TestTavviAssetStage::referenceDroppedByChange()
{
    QFETCH(QString, change);
    m_fixture->started();
    // Put straight into the state's list without a request, and before the card is built, so that
    // the card starts out with a reference to show.
    state().editJobs().append(TavviJob::fromJson(meiReference()));
    CardFrame frame(state(), u"characters"_s, 0);
    auto *generate = frame.find<QPushButton>(u"tavvi-character-reference-0"_s);
    auto *view = frame.find<QPushButton>(u"tavvi-reference-view-0"_s);
    QCOMPARE(state().assetReference(u"characters"_s, state().asset(u"characters"_s, 0))->id,
             u"job-mei-ref"_s);
    QCOMPARE(generate->text(), u"Regenerate reference"_s);
    // isVisibleTo asks whether the button would show if the card did, so the answer does not
    // depend on the window.
    QVERIFY(view->isVisibleTo(frame.card));

    if (change == u"description") {
        frame.find<TavviField>(u"tavvi-asset-description-0"_s)
            ->input()
            ->setText(u"A traveller in a straw hat"_s);
    } else if (change == u"gender") {
        state().setAssetGender(u"characters"_s, 0, u"female"_s);
        QCOMPARE(state().asset(u"characters"_s, 0).at("gender").get<QString>(), u"female"_s);
    } else if (change == u"hidden") {
        // Reported: the report hides the job's keys.
        m_fixture->withReports();
        // The state was made without a hidden list, so the controller is handed over now. Its
        // first load has to end before the job is hidden.
        state().setReports(m_fixture->reports.get());
        QTRY_VERIFY(!state().reportsLoading());
        // The fixture answers an empty job list, so the first job is the reference appended above.
        const ContentReportTarget target = state().reportTarget(state().jobs().constFirst());
        awaitTask(m_fixture->reports->hide(target.visibilityKeys()));
        // Hiding the keys is not an edit of the draft, so the card is told to look again by hand.
        state().fieldEdited();
    } else {
        // change is itself the draft's key here, "style" or "ratio". The job's inputContext keeps
        // the old value and no longer matches.
        state().editDraft()[change.toStdString()] = "changed";
        state().fieldEdited();
    }
    QVERIFY(!state().assetReference(u"characters"_s, state().asset(u"characters"_s, 0)));
    // generate and view were looked up before the change, so the card has to update these same
    // buttons; if it built new ones, the pointers would be stale.
    QCOMPARE(generate->text(), u"Generate reference"_s);
    QVERIFY(!view->isVisibleTo(frame.card));
}

void TestTavviAssetStage::referenceNamesItsAsset_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QByteArray>("named");
    QTest::newRow("a character") << u"characters"_s << QByteArray(R"("characterId":"mei")");
    QTest::newRow("a scene") << u"scenes"_s << QByteArray(R"("sceneId":"deck")");
}

void TestTavviAssetStage::referenceNamesItsAsset()
{
    QFETCH(QString, storage);
    QFETCH(QByteArray, named);
    // The answer has to be in place before the reference is requested; it is a queued job, so the
    // request counts as accepted.
    m_fixture->tavvi.service.route(
        "POST",
        TavviWorkspaceFixture::kJobsPath,
        FakeResponse::json({{"job", m_fixture->job("job-new", "image", "queued")}}));
    m_fixture->answerSaves();
    m_fixture->started();
    state().generateReference(storage, 0);
    // generateReference is not awaited here, so the test waits until the request has arrived
    // before it reads the body.
    QTRY_COMPARE(m_fixture->tavvi.service.requests("POST", TavviWorkspaceFixture::kJobsPath).size(),
                 1);
    const QByteArray body =
        m_fixture->tavvi.service.requests("POST", TavviWorkspaceFixture::kJobsPath)
            .constFirst()
            .body;
    QVERIFY2(body.contains(named), body.constData());
    // The other kind's key must be absent altogether, not just empty.
    QVERIFY(!body.contains(storage == u"scenes" ? "characterId" : "sceneId"));
}

void TestTavviAssetStage::deleteRefusedWhileAShotUsesTheAsset_data()
{
    QTest::addColumn<QString>("storage");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("refused");
    // No shot of the open episode is needed for a refusal: a use in another episode is enough.
    QTest::newRow("scene of another episode") << u"scenes"_s << 1 << true;
    QTest::newRow("character of this episode") << u"characters"_s << 1 << true;
    QTest::newRow("unused prop") << u"characters"_s << 2 << false;
}

void TestTavviAssetStage::deleteRefusedWhileAShotUsesTheAsset()
{
    QFETCH(QString, storage);
    QFETCH(int, position);
    QFETCH(bool, refused);
    m_fixture->started();
    const qsizetype before = state().draft().at(storage.toStdString()).size();
    // Kept as text to show at the end that deleting an asset leaves the details of all assets
    // untouched, in the deleted case too.
    const QByteArray details = text(state().draft().at("webDetails").at("assets"));
    CardFrame frame(state(), storage, position);
    // Goes through the card's button, so the test covers its wiring as well as the state's rule.
    // The click is handled before click() returns, so the draft can be compared right away.
    frame.find<QPushButton>(u"tavvi-delete-"_s + storage + u'-' + QString::number(position))
        ->click();
    QCOMPARE(qsizetype(state().draft().at(storage.toStdString()).size()),
             before - (refused ? 0 : 1));
    QCOMPARE(m_fixture->ui.infos,
             refused ? QStringList{u"Update shots using this character or location first."_s}
                     : QStringList{});
    // The details stay either way.
    QCOMPARE(text(state().draft().at("webDetails").at("assets")), details);
}

void TestTavviAssetStage::reportedAssetShowsNoticeAndDelete()
{
    // Must come before started(), which gives the controller to the state it makes and waits for
    // the hidden list to load.
    m_fixture->withReports();
    m_fixture->started();
    const Json luo = state().asset(u"characters"_s, 1);
    // Hidden before the card is built, so the card comes up in its reported form at once.
    awaitTask(m_fixture->reports->hide(state().textTarget(u"character"_s, luo).visibilityKeys()));
    CardFrame frame(state(), u"characters"_s, 1);
    QVERIFY(!frame.find(u"tavvi-asset-name-1"_s));
    QVERIFY(!frame.find(u"tavvi-character-reference-1"_s));
    QVERIFY(!frame.find(u"tavvi-asset-library-1"_s));
    QVERIFY(!frame.find(u"tavvi-character-tools-1"_s));
    QVERIFY(frame.find(u"tavvi-delete-characters-1"_s));
    // The notice is looked for by its text among all the card's labels.
    QStringList labels;
    for (QLabel *label : frame.card->findChildren<QLabel *>())
        labels.append(label->text());
    QVERIFY(labels.contains(u"This content has been reported and hidden pending review."_s));
}

// The click on Delete rebuilds the very card that holds the button.
void TestTavviAssetStage::deletingAReportedAssetShowsTheNext()
{
    m_fixture->withReports();
    m_fixture->started();
    // A copy, since the entry itself is about to leave the list.
    const Json lantern = state().asset(u"characters"_s, 2);
    QCOMPARE(lantern.at("name").get<QString>(), u"Bow lantern"_s);
    awaitTask(
        m_fixture->reports->hide(state().textTarget(u"character"_s, lantern).visibilityKeys()));
    CardFrame frame(state(), u"characters"_s, 2);
    QVERIFY(!frame.find(u"tavvi-asset-name-2"_s));
    auto *remove = frame.find<QAbstractButton>(u"tavvi-delete-characters-2"_s);
    QVERIFY(remove);
    // The button belongs to the card content being replaced, so remove is not used again after
    // this click.
    remove->click();
    // With entry 2 gone, the heron moves up from 3 to 2, and the card, still at position 2, has to
    // show it.
    QCOMPARE(state().asset(u"characters"_s, 2).at("name").get<QString>(), u"River heron"_s);
    QTRY_VERIFY(frame.find(u"tavvi-asset-name-2"_s));
    // The old button may live on until its deferred deletion runs, so the count may be two for a
    // moment but has to come down.
    QTRY_VERIFY(
        frame.card->findChildren<QAbstractButton *>(u"tavvi-delete-characters-2"_s).size() <= 1);
}

void TestTavviAssetStage::relationshipsStoredOnlyWhileAllowed_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("stored");
    QTest::newRow("a list back") << u"list"_s << true;
    QTest::newRow("nothing back") << u"none"_s << false;
    QTest::newRow("page closed meanwhile") << u"closed"_s << false;
    QTest::newRow("shared edits locked meanwhile") << u"locked"_s << false;
}

void TestTavviAssetStage::relationshipsStoredOnlyWhileAllowed()
{
    QFETCH(QString, when);
    QFETCH(bool, stored);
    m_fixture->started();
    const Json list = j(R"([{"id":"r1","from":"mei","to":"luo","label":"mentor","desc":""}])");
    // Stands in for the dialog. Closing the page or locking the shared edits happens while it is
    // open, and it still returns the list in both cases: the state has to check again after the
    // wait, not only before it.
    state().setRelationshipsEditor([this, when, list]() -> QCoro::Task<std::optional<Json>> {
        if (when == u"closed")
            state().close();
        if (when == u"locked")
            state().editJobs().prepend(
                TavviJob::fromJson(m_fixture->job("job-running", "image", "running")));
        co_return when == u"none" ? std::nullopt : std::optional(list);
    });
    awaitTask(state().editRelationships());
    const Json &relationships = tavviAt(tavviAt(state().draft(), "webDetails"), "relationships");
    // Only the first row stores the list; in the others the draft must not end up holding it.
    QCOMPARE(relationships == list, stored);
}

void TestTavviAssetStage::adoptionOrder()
{
    m_fixture->answerSaves();
    m_fixture->started();
    m_fixture->tavvi.service.route(
        "POST",
        kAdoptPath,
        FakeResponse::json({{"job", m_fixture->job("job-adopted", "image", "succeeded")}}));
    // Leaves an unsaved edit in the draft, so that the adoption has something to save first.
    state().renameAsset(u"characters"_s, 1, u"Captain Luo Wen"_s);
    // Counted after the start, so the requests of the first load stay out of the comparison.
    const qsizetype from = m_fixture->tavvi.service.requests().size();
    awaitTask(state().adoptLook(u"job-look"_s));
    // The save comes first, then the adoption, then the refresh that reads the project and its
    // jobs. Adopting before the save would leave the rename out of the project the service works
    // on.
    QCOMPARE(projectRequests(from),
             (QStringList{u"PUT dev-tavvi-lantern"_s,
                          u"POST adopt-look"_s,
                          u"GET dev-tavvi-lantern"_s,
                          u"GET jobs"_s}));
    const QList<RecordedRequest> adoptions = m_fixture->tavvi.service.requests("POST", kAdoptPath);
    // The adoption names version 4, the one the save has just answered, not the one the page was
    // opened with.
    QCOMPARE(text(j(adoptions.constFirst().body).at("version")), QByteArray("4"));
    QCOMPARE(m_fixture->ui.questions, QStringList{u"Approve & adopt look"_s});
    QVERIFY(m_fixture->ui.errors.isEmpty());
}

void TestTavviAssetStage::adoptionRefusedSendsNothing()
{
    m_fixture->started();
    // Declines the one confirmation. With no prepared answer the fake screen would accept it.
    m_fixture->ui.answers = {false};
    const qsizetype from = m_fixture->tavvi.service.requests().size();
    awaitTask(state().adoptLook(u"job-look"_s));
    // The refusal must stop everything that follows, the refresh included.
    QCOMPARE(projectRequests(from), QStringList{});
}

void TestTavviAssetStage::failedAdoptionKeepsTheSave()
{
    m_fixture->answerSaves();
    m_fixture->started();
    m_fixture->tavvi.service.route(
        "POST", kAdoptPath, FakeResponse::error(409, u"conflict"_s, u"Conflict"_s));
    state().renameAsset(u"characters"_s, 1, u"Captain Luo Wen"_s);
    awaitTask(state().adoptLook(u"job-look"_s));
    // The edit was sent once; the 409 from the adoption does not lead to a second save.
    QCOMPARE(m_fixture->saves().size(), 1);
    // The version from the save's answer is kept and the draft counts as saved, although the step
    // after it failed. Only the adoption is reported, as a single error.
    QCOMPARE(state().project().version, qint64(4));
    QVERIFY(!state().documentDirty());
    QCOMPARE(m_fixture->ui.errors.size(), 1);
    QVERIFY(m_fixture->saves().constFirst().body.contains("Captain Luo Wen"));
}

// A reported asset and an open one, in both themes and languages, for a look by eye.
void TestTavviAssetStage::shots()
{
    m_fixture->withReports();
    m_fixture->started();
    const Json luo = state().asset(u"characters"_s, 1);
    awaitTask(m_fixture->reports->hide(state().textTarget(u"character"_s, luo).visibilityKeys()));
    QDir().mkpath(kShots);
    // Each name is read from both ends: "dark-zh" starts with dark and ends with zh, giving a dark
    // card in Chinese, saved as reported_dark-zh.png and scene_dark-zh.png. Four looks make eight
    // images.
    for (const QString &look : {u"light-en"_s, u"light-zh"_s, u"dark-en"_s, u"dark-zh"_s}) {
        const VantleBrightness brightness =
            look.startsWith(u"dark") ? VantleBrightness::Dark : VantleBrightness::Light;
        const bool chinese = look.endsWith(u"zh");
        // Both cards of a look, and those of all looks, share the one state; only theme and
        // language differ.
        CardFrame reported(state(), u"characters"_s, 1, brightness, chinese);
        reported.theme.resize(560, 200);
        QVERIFY(reported.theme.grab().save(kShots + u"/reported_"_s + look + u".png"_s));
        CardFrame scene(state(), u"scenes"_s, 0, brightness, chinese);
        scene.theme.resize(560, 760);
        QVERIFY(scene.theme.grab().save(kShots + u"/scene_"_s + look + u".png"_s));
    }
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included at
// the end.
QTEST_MAIN(TestTavviAssetStage)
#include "tst_tavvi_asset_stage.moc"
