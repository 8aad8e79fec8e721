/*
 * Drives the workspace's page state through material imports and assistant answers, with a stubbed
 * service behind it and recorded saves and messages beside it. init() builds a fresh fixture for a
 * test; the test then routes replies, calls started(), runs one operation to its end and compares
 * the draft, the project version and the navigation revision. An import goes to the service at
 * once and moves the project from version 3 to 4, while an assistant answer changes the draft
 * alone and leaves it dirty. Refusals are read through failureOf(), which gives an empty string
 * when the operation succeeds.
 */
#include "tavvi_workspace_fixture.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_fixed_texts.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include "core/detached_task.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace TavviTestSupport;
using namespace TavviFixedTexts;

namespace {

// The material import's answer for the fixture project at version 3.
Json importResult(int episodes, const char *status = "completed")
{
    // Version 3 is the version the fixture project has when it opens, so a result left as it is
    // counts as current. Tests that need an outdated or repeated import overwrite projectVersion
    // afterwards.
    Json result = j(R"({"requestId":"req-1","projectVersion":3,"model":"dev-chat",
        "upstreamRequestId":"up-1","skippedItems":0,"skippedRelations":[],
        "sections":{"script":"Two nights"},
        "result":{"episodes":[],"assets":{"role":[],"scene":[],"prop":[],"creature":[]}}})");
    // The literal has no job object; indexing the missing key creates it.
    result["job"]["status"] = status;
    for (int i = 0; i < episodes; ++i) {
        // Numbering starts at 3, so three episodes become 3, 4 and 5. That is why importToast()
        // looks for the imported script in episode 5.
        const int number = 3 + i;
        result["result"]["episodes"].push_back(
            {{"number", number}, {"title", "Night"}, {"script", "Imported night"}});
    }
    return result;
}

// Finds an episode by its number rather than its position, after tavviSyncEpisodes() has run on
// the draft. An unknown number gives a null value.
Json episodeOf(const Json &draft, qint64 number)
{
    for (const Json &episode : tavviEpisodes(tavviSyncEpisodes(draft))) {
        if (tavviEpisodeNumber(episode) == number)
            return episode;
    }
    return {};
}

// Reads the script the way the tests compare it, from the synced episodes and not from the draft's
// top-level script field.
QString scriptOf(const Json &draft, qint64 number)
{
    return JsonRead::string(episodeOf(draft, number), "script");
}

} // namespace

class TestTavviWorkspaceAuthoring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each row of a data-driven one,
    // so an import or edit made for one row can't reach the next.
    void init();
    void importOpensOnlyOverASavedProject();
    void importToast_data();
    void importToast();
    void duplicateImportSavesOnce();
    void oldVersionRefusedUnlessRevised_data();
    void oldVersionRefusedUnlessRevised();
    void failedImportSaveLeavesWorkspace();
    void overlappingPollKeepsTheImport();
    void assistantGetsACopyOfTheDraft();
    void applyAnswer_data();
    void applyAnswer();
    void applyRefusedWithoutAuthoring();

private:
    // Dereferences the fixture without a check, so it may be called only once init() has run.
    TavviWorkspacePageState &state() { return *m_fixture->state; }
    std::unique_ptr<TavviWorkspaceFixture> m_fixture;
};

void TestTavviWorkspaceAuthoring::init()
{
    // The new fixture is built before the assignment destroys the previous one, so for a moment
    // both exist.
    m_fixture = std::make_unique<TavviWorkspaceFixture>();
}

// Opening the import page depends on a successful save of a dirty draft. The same edit is tried
// twice, first against a failing service and then against a working one.
void TestTavviWorkspaceAuthoring::importOpensOnlyOverASavedProject()
{
    m_fixture->answerSaves();
    m_fixture->started();
    QList<TavviImportPageState::Inputs> opened;
    // The opener keeps the inputs instead of showing a page, so the list's size tells how often
    // the page would have opened.
    state().setImportOpener([&opened](TavviImportPageState::Inputs inputs) -> QCoro::Task<> {
        opened.append(std::move(inputs));
        co_return;
    });
    // A failed save keeps the page shut.
    m_fixture->tavvi.service.route(
        "PUT", TavviWorkspaceFixture::kProjectPath, FakeResponse::error(500, u"down"_s, u"Down"_s));
    // Makes the draft dirty, which gives importMaterials() something to save. The failed attempt
    // must leave this edit in place for the second one.
    state().editDraft()["title"] = "Renamed";
    awaitTask(state().importMaterials());
    QVERIFY(opened.isEmpty());
    QCOMPARE(m_fixture->ui.errors.size(), 1);

    // Replaces the failing route; the edit from before is now saved by the second call.
    m_fixture->answerSaves();
    awaitTask(state().importMaterials());
    QCOMPARE(opened.size(), 1);
    QVERIFY(!state().documentDirty());
    const TavviImportPageState::Inputs &inputs = opened.constFirst();
    // The page has to receive the project as saved, at version 4, and not the version 3 it was
    // opened with.
    QCOMPARE(inputs.project.version, qint64(4));
    QCOMPARE(inputs.session.orgId, TavviWorkspaceFixture::kOrg);
    QCOMPARE(inputs.userId, m_fixture->account.controller->userId());
    QVERIFY(!inputs.userId.isEmpty());
    QVERIFY(inputs.authoring == nullptr);
    QVERIFY(inputs.canAuthor());
    // The document is clean here, so going to the background has nothing to write. The count is
    // read after the call so that a save made by it would show.
    inputs.onBackground();
    QCOMPARE(m_fixture->saves().size(), 2);
}

// The toast is put together from sentences that appear on their own conditions; the rows grow from
// one sentence to four.
void TestTavviWorkspaceAuthoring::importToast_data()
{
    QTest::addColumn<int>("episodes");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<QString>("toast");
    QTest::newRow("assets alone") << 0 << QByteArray("completed") << false
                                  << u"Saved imported assets."_s;
    // The number 3 for skipped things is a sum: two skipped items and one skipped relation, both
    // set in the test body.
    QTest::newRow("three sentences")
        << 3 << QByteArray("cancelled") << false
        << u"Saved 3 original episode scripts. Some asset batches are unfinished. Skipped items "
           "or relationships: 3. Review the parsed results."_s;
    // The item lost to a conflict is counted in its own sentence and doesn't raise the 3 before
    // it. The status needs_attention gives the same unfinished sentence as cancelled.
    QTest::newRow("four sentences")
        << 3 << QByteArray("needs_attention") << true
        << u"Saved 3 original episode scripts. Some asset batches are unfinished. Skipped items "
           "or relationships: 3. Review the parsed results. 1 items were skipped due to "
           "conflicts or project capacity."_s;
}

void TestTavviWorkspaceAuthoring::importToast()
{
    QFETCH(int, episodes);
    QFETCH(QByteArray, status);
    QFETCH(bool, conflict);
    QFETCH(QString, toast);
    m_fixture->answerSaves();
    m_fixture->started();
    Json result = importResult(episodes, status.constData());
    // The row without episodes keeps the zero and the empty list of importResult(), so its toast
    // has no sentence about skipped things.
    if (episodes > 0) {
        result["skippedItems"] = 2;
        result["skippedRelations"] = j(R"([{"from":"A","to":"B"}])");
    }
    if (conflict) {
        // A prop named as a character is left out of a revised result.
        result["importRevision"] = 2;
        // Mei is already the name of a character in the project, which makes this prop the one
        // conflicting item.
        result["result"]["assets"]["prop"] = j(R"([{"name":"Mei","description":"A prop"}])");
    }
    // Taken after started(), so that the difference checked at the end comes from the import
    // alone.
    const quint64 revision = state().navigation().revision;
    awaitTask(state().applyImportResult(result));
    QCOMPARE(m_fixture->ui.infos, QStringList{toast});
    QCOMPARE(m_fixture->saves().size(), 1);
    // What counts is the body sent to the service, since it has to carry the import record along
    // with the imported content in one save.
    const Json body = m_fixture->saves().constFirst().json();
    QCOMPARE(body["webDetails"]["lastImport"]["requestId"], Json("req-1"));
    if (episodes > 0)
        QVERIFY2(scriptOf(body, 5) == u"Imported night"_s, text(body["episodes"]).constData());
    // The body already names version 4 while the project is still at 3: the record holds the
    // version that this save is going to create. A later revision of the same import is recognised
    // by that number.
    if (conflict)
        QCOMPARE(body["webDetails"]["lastImport"]["appliedVersion"], Json(4));
    QCOMPARE(state().project().version, qint64(4));
    QCOMPARE(state().navigation().revision, revision + 1);
}

// The same import result delivered twice must be written once. The second delivery ends quietly,
// with no save, no toast and no error.
void TestTavviWorkspaceAuthoring::duplicateImportSavesOnce()
{
    m_fixture->started();
    const Json result = importResult(1);
    // The service answers with what it stored, at the next version.
    m_fixture->tavvi.service.route(
        "PUT", TavviWorkspaceFixture::kProjectPath, [](const RecordedRequest &request) {
            // Echoing the request keeps the import record that the workspace wrote into it. A
            // fixed reply would lose that record, and the repeat could not be recognised.
            Json project = request.json();
            project["id"] = "dev-tavvi-lantern";
            project["version"] = 4;
            return FakeResponse::json({{"project", project}});
        });
    awaitTask(state().applyImportResult(result));
    QCOMPARE(m_fixture->ui.infos.size(), 1);
    Json again = result;
    // The repeat names the current version, so an outdated version can't be what stops it; the
    // request id is what it shares with the first.
    again["projectVersion"] = 4;
    awaitTask(state().applyImportResult(again));
    QCOMPARE(m_fixture->saves().size(), 1);
    QCOMPARE(m_fixture->ui.infos.size(), 1);
    QVERIFY(m_fixture->ui.errors.isEmpty());
}

// The project is at version 3 and the result was made for version 2. It may still be applied if
// the project's last import has the same request id, a lower revision, and produced version 3
// itself, since then nothing else has changed the project in between.
void TestTavviWorkspaceAuthoring::oldVersionRefusedUnlessRevised_data()
{
    QTest::addColumn<QByteArray>("lastImport");
    QTest::addColumn<bool>("applied");
    QTest::newRow("no earlier import") << QByteArray("null") << false;
    // Differs from the accepted row in its request id alone, req-0 against req-1.
    QTest::newRow("another request made the version")
        << QByteArray(R"({"requestId":"req-0","importRevision":1,"appliedVersion":3})") << false;
    QTest::newRow("an earlier revision made the version")
        << QByteArray(R"({"requestId":"req-1","importRevision":1,"appliedVersion":3})") << true;
}

void TestTavviWorkspaceAuthoring::oldVersionRefusedUnlessRevised()
{
    QFETCH(QByteArray, lastImport);
    QFETCH(bool, applied);
    m_fixture->answerSaves();
    Json project = m_fixture->projectEntry();
    // The text null marks the row without an earlier import; the entry then stays as the fixture
    // made it.
    if (lastImport != "null")
        project["webDetails"]["lastImport"] = j(lastImport);
    // Routed before started(), because the workspace takes its project, import record included,
    // from this read.
    m_fixture->tavvi.service.route(
        "GET", TavviWorkspaceFixture::kProjectPath, FakeResponse::json({{"project", project}}));
    m_fixture->started();
    Json result = importResult(1);
    result["projectVersion"] = 2;
    result["importRevision"] = 2;
    // A null QString equals an empty one in Qt, so the accepted row can expect QString() here.
    const QString failure =
        TavviServiceFixture::failureOf(state().applyImportResult(std::move(result)));
    QCOMPARE(failure, applied ? QString() : tavviFixedText(kImportVersionChanged));
    QCOMPARE(m_fixture->saves().size(), applied ? 1 : 0);
    QVERIFY(m_fixture->ui.errors.isEmpty());
}

// An import is all or nothing: when the service rejects the save, neither the draft nor the
// version nor the revision may move. The error goes to the caller of applyImportResult().
void TestTavviWorkspaceAuthoring::failedImportSaveLeavesWorkspace()
{
    m_fixture->started();
    m_fixture->tavvi.service.route(
        "PUT",
        TavviWorkspaceFixture::kProjectPath,
        FakeResponse::error(409, u"conflict"_s, u"Project changed; reload before saving"_s));
    // The serialised text is a snapshot of the whole draft, so a partly merged import would show
    // wherever it happened.
    const QByteArray before = text(state().draft());
    const quint64 revision = state().navigation().revision;
    const QString failure =
        TavviServiceFixture::failureOf(state().applyImportResult(importResult(2)));
    QVERIFY(!failure.isEmpty());
    QCOMPARE(text(state().draft()), before);
    QCOMPARE(state().project().version, qint64(3));
    QCOMPARE(state().navigation().revision, revision);
    // The import page shows the failure; the workspace shows nothing.
    QVERIFY(m_fixture->ui.errors.isEmpty());
    QVERIFY(m_fixture->ui.infos.isEmpty());
}

// A slow project read must not undo an import that was saved while the read was under way.
void TestTavviWorkspaceAuthoring::overlappingPollKeepsTheImport()
{
    m_fixture->started();
    // The save's reply carries a title of its own, which tells the imported project apart from the
    // old one that the poll brings back.
    Json saved = m_fixture->projectEntry();
    saved["version"] = 4;
    saved["title"] = "Imported";
    m_fixture->tavvi.service.route("PUT",
                                   TavviWorkspaceFixture::kProjectPath,
                                   FakeResponse::json({{"project", saved}}).withDelay(100));
    // The poll's project read started before the save and comes back after it.
    m_fixture->tavvi.service.route(
        "GET",
        TavviWorkspaceFixture::kProjectPath,
        FakeResponse::json({{"project", m_fixture->projectEntry()}}).withDelay(800));
    bool imported = false;
    // The coroutine gets the workspace and the flag as parameters because the lambda object is a
    // temporary: captures would be gone once the coroutine resumed after its first suspension.
    runDetached([](TavviWorkspacePageState &workspace, bool &done) -> QCoro::Task<> {
        QCoro::Task<> applying = workspace.applyImportResult(importResult(1));
        co_await std::move(applying);
        done = true;
    }(state(), imported));
    runDetached(state().refresh({.initial = true}));
    QTRY_VERIFY_WITH_TIMEOUT(imported, 10000);
    // The read answers last, after 800 against the save's 100. Checking before loading has ended
    // would pass without the old project ever having arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!state().loading(), 10000);
    QCOMPARE(state().project().version, qint64(4));
    QCOMPARE(state().draft()["title"], Json("Imported"));
}

void TestTavviWorkspaceAuthoring::assistantGetsACopyOfTheDraft()
{
    m_fixture->started();
    QList<TavviAssistantPageState::Inputs> opened;
    state().setAssistantOpener([&opened](TavviAssistantPageState::Inputs inputs) -> QCoro::Task<> {
        opened.append(std::move(inputs));
        co_return;
    });
    // No save is routed in this test; the edit has to reach the assistant from the draft in
    // memory.
    state().editDraft()["title"] = "Unsaved";
    awaitTask(state().assistant());
    QCOMPARE(opened.size(), 1);
    // Not saved first, and later edits do not reach the copy.
    QVERIFY(m_fixture->saves().isEmpty());
    state().editDraft()["title"] = "Later";
    const TavviAssistantPageState::Inputs &inputs = opened.constFirst();
    QCOMPARE(inputs.document["title"], Json("Unsaved"));
    QCOMPARE(inputs.orgId, TavviWorkspaceFixture::kOrg);
    QCOMPARE(inputs.projectId, u"dev-tavvi-lantern"_s);
    QCOMPARE(inputs.chatModels.size(), state().session().modelsOf(u"chat"_s).size());
    QVERIFY(!inputs.chatModels.isEmpty());
    // The callback leads back into the workspace, so the answer lands in the live draft although
    // the assistant itself works on a copy.
    awaitTask(inputs.onApply(j(R"({"kind":"episode","number":1})"), u"From the assistant"_s));
    QCOMPARE(scriptOf(state().draft(), 1), u"From the assistant"_s);
}

// Each row names the current episode, the target, the answer's length, the expected failure and
// the part of the draft to check. Limits are tested in pairs, such as 1500 characters accepted and
// 1501 refused for an asset.
void TestTavviWorkspaceAuthoring::applyAnswer_data()
{
    QTest::addColumn<int>("episode");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("check");
    QTest::newRow("asset profile at its limit")
        << 1
        << QByteArray(R"({"kind":"asset","group":"characters","assetId":"mei",)"
                      R"("field":"description"})")
        << 1500 << QString() << u"description"_s;
    QTest::newRow("asset over its limit")
        << 1
        << QByteArray(R"({"kind":"asset","group":"characters","assetId":"mei",)"
                      R"("field":"description"})")
        << 1501 << tavviFixedText(kApplyAssetTooLong) << QString();
    QTest::newRow("asset image prompt")
        << 1 << QByteArray(R"({"kind":"asset","group":"scenes","assetId":"deck","field":"prompt"})")
        << 20 << QString() << u"prompt"_s;
    QTest::newRow("removed asset")
        << 1 << QByteArray(R"({"kind":"asset","group":"scenes","assetId":"gone","field":"prompt"})")
        << 20 << tavviFixedText(kApplyAssetRemoved) << QString();
    QTest::newRow("costume prompt")
        << 1
        << QByteArray(R"({"kind":"asset","group":"characters","assetId":"mei",)"
                      R"("costumeId":"costume-festival","field":"prompt"})")
        << 20 << QString() << u"costume"_s;
    QTest::newRow("removed costume")
        << 1
        << QByteArray(R"({"kind":"asset","group":"characters","assetId":"mei",)"
                      R"("costumeId":"costume-gone","field":"prompt"})")
        << 20 << tavviFixedText(kApplyCostumeRemoved) << QString();
    QTest::newRow("shot group at its limit")
        << 1 << QByteArray(R"({"kind":"shot-group","number":1,"shotId":2})") << 5000 << QString()
        << u"shot"_s;
    QTest::newRow("shot group over its limit")
        << 1 << QByteArray(R"({"kind":"shot-group","number":1,"shotId":2})") << 5001
        << tavviFixedText(kApplyGroupTooLong) << QString();
    // Shot 2 exists, but the target names episode 2 while episode 1 is open, so the group counts
    // as removed.
    QTest::newRow("shot group of another episode")
        << 1 << QByteArray(R"({"kind":"shot-group","number":2,"shotId":2})") << 20
        << tavviFixedText(kApplyGroupRemoved) << QString();
    QTest::newRow("current episode at its limit")
        << 1 << QByteArray(R"({"kind":"episode","number":1})") << 40000 << QString()
        << u"episode 1"_s;
    QTest::newRow("current episode over its limit")
        << 1 << QByteArray(R"({"kind":"episode","number":1})") << 40001
        << tavviFixedText(kApplyInvalidScript) << QString();
    QTest::newRow("blank script") << 1 << QByteArray(R"({"kind":"episode","number":1})") << 0
                                  << tavviFixedText(kApplyInvalidScript) << QString();
    // Episode 4 isn't there yet; an answer may create the episode directly after the current one.
    QTest::newRow("next after episode 3")
        << 3 << QByteArray(R"({"kind":"episode","number":4})") << 30 << QString() << u"episode 4"_s;
    // Creating the next episode stops at 100, so 101 is refused although the script's length is
    // fine.
    QTest::newRow("next after episode 100")
        << 100 << QByteArray(R"({"kind":"episode","number":101})") << 30
        << u"Invalid episode or script length."_s << QString();
    // A target without a kind replaces the current script.
    QTest::newRow("history answer") << 1 << QByteArray("{}") << 30 << QString() << u"history"_s;
    QTest::newRow("review") << 1 << QByteArray(R"({"kind":"review"})") << 30 << QString()
                            << u"unchanged"_s;
}

void TestTavviWorkspaceAuthoring::applyAnswer()
{
    QFETCH(int, episode);
    QFETCH(QByteArray, target);
    QFETCH(int, length);
    QFETCH(QString, failure);
    QFETCH(QString, check);
    m_fixture->started();
    // The fixture opens on episode 1. Episode 3 is reached by changing episodes, and 100 by
    // applying a book that holds that number.
    if (episode == 3)
        state().replaceDraft(tavviChangeEpisode(state().draft(), 3, true));
    if (episode == 100)
        state().replaceDraft(
            tavviApplyBook(state().draft(), j(R"([{"number":100,"script":"Finale"}])")));
    QCOMPARE(state().episodeNumber(), qint64(episode));
    const Json before = state().draft();
    const quint64 revision = state().navigation().revision;
    // A length of 0 stands for an answer of blanks and a line break, which must be refused like an
    // empty one. Other lengths are met exactly, one letter per character.
    const QString answer = length == 0 ? u"  \n "_s : QString(length, u'a');

    const QString got =
        TavviServiceFixture::failureOf(state().applyAssistantResponse(j(target), answer));
    QCOMPARE(got, failure);
    const Json &draft = state().draft();
    // A refused answer and a review share one rule: the draft stays the same to the byte and the
    // revision doesn't move.
    if (!failure.isEmpty() || check == u"unchanged") {
        QCOMPARE(text(draft), text(before));
        QCOMPARE(state().navigation().revision, revision);
        return;
    }
    QCOMPARE(state().navigation().revision, revision + 1);
    // Writing episode 4 doesn't leave episode 3; the user stays where they were.
    QCOMPARE(state().episodeNumber(), qint64(episode));
    QVERIFY(m_fixture->saves().isEmpty());
    QVERIFY(state().documentDirty());
    if (check == u"description" || check == u"prompt" || check == u"costume") {
        // The targets name mei and deck, which are the first entries of their groups, hence index
        // 0 below.
        const char *group = j(target)["group"] == "scenes" ? "scenes" : "characters";
        const Json details = tavviAssetDetails(draft, draft[group][0]);
        // The festival costume is the second in the list.
        if (check == u"costume")
            QCOMPARE(details["costumes"][1]["prompt"].get<QString>(), answer);
        else
            QCOMPARE(details[check.toStdString()].get<QString>(), answer);
    } else if (check == u"shot") {
        QCOMPARE(draft["shots"][1]["prompt"].get<QString>(), answer);
    } else if (check.startsWith(u"episode ")) {
        // The prefix is eight characters long, so what follows is the number: "episode 4" gives 4.
        QCOMPARE(scriptOf(draft, check.mid(8).toLongLong()), answer);
    } else if (check == u"history") {
        QCOMPARE(draft["script"].get<QString>(), answer);
        // The replaced script is recorded in the history.
        const Json &versions = draft["webDetails"]["scriptVersions"];
        // Two checks are needed: the history must have changed, and it must hold the text that was
        // replaced.
        QVERIFY(text(versions) != text(before["webDetails"]["scriptVersions"]));
        QVERIFY(text(versions).contains(before["script"].get<QString>().toUtf8()));
    }
}

void TestTavviWorkspaceAuthoring::applyRefusedWithoutAuthoring()
{
    m_fixture->started();
    // A running story job takes away the right to author. The workspace learns of it from the
    // refresh, so the refresh has to finish first.
    m_fixture->answerJobs({m_fixture->job("job-1", "story", "running")});
    awaitTask(state().refresh());
    QVERIFY(!state().canAuthor());
    QCOMPARE(TavviServiceFixture::failureOf(
                 state().applyAssistantResponse(j(R"({"kind":"episode"})"), u"Script"_s)),
             tavviFixedText(kApplyScopeChanged));
    // Imports and assistant answers are refused with the same text, and neither reaches the
    // service.
    QCOMPARE(TavviServiceFixture::failureOf(state().applyImportResult(importResult(1))),
             tavviFixedText(kApplyScopeChanged));
    QVERIFY(m_fixture->saves().isEmpty());
}

QTEST_MAIN(TestTavviWorkspaceAuthoring)
#include "tst_tavvi_workspace_authoring.moc"
