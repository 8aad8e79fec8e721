/*
 * Checks what the storage page does for an artifact action, from the menu that offers it to the
 * request, the page's cards and the toast. ActionsHarness builds a page state over a fake service
 * and answers its prompts from plain fields. A test first sets the routes, then calls load to fill
 * the page, sets the answers, and calls run or a bulk method. Afterwards it reads the recorded
 * requests, toasts and prompts. Tables at both ends of the file cover menus, file names and tags
 * without the page.
 */
#include "storage_page_harness.h"

#include "features/storage/storage_artifact_labels.h"
#include "features/storage/storage_text_rules.h"
#include "features/storage/storage_texts.h"

#include "core/detached_task.h"
#include "core/media/media_file_cache.h"
#include "platform/external_link.h"

#include "support/json_compare.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A page state with its prompts answered by the test, recording what they were asked.
struct ActionsHarness : StoragePageHarness
{
    // The base part already exists when this body runs, so the body sets storage, ownedState and
    // state anew. Each step needs the one before it: the client takes the cache, the service takes
    // the client, the state takes the service. The toast handler and most prompts capture this, so
    // a harness must stay at the address where it was built.
    ActionsHarness()
    {
        // Downloads go through a media cache of the harness's own.
        downloadClient = std::make_unique<ApiClient>(
            *session.controller, session.config, session.apiTransport, &cache);
        storage = std::make_unique<StorageService>(*downloadClient);
        ownedState = std::make_unique<StoragePageState>(*session.controller, *storage, clock);
        // A plain pointer beside the owner, through which the tests reach the page. It has to be
        // set again whenever ownedState gets a new object, or it would point at the old one.
        state = ownedState.get();
        state->setShowMessage([this](const QString &message) { toasts.append(message); });
        StorageActionPrompts prompts;
        // Records the label before the message, as in "Delete: This artifact will move...". The
        // answer is read at the time of asking, so one test can refuse first, then set
        // confirmAnswer and accept on the next run.
        prompts.confirm = [this](QString message, QString label) -> QCoro::Task<bool> {
            asked.append(label + u": "_s + message);
            const bool answer = confirmAnswer;
            co_return answer;
        };
        // Records the title that the page offers for editing. An empty renameAnswer stands for a
        // cancelled dialog, which differs from an answer that repeats the old title.
        prompts.rename = [this](QString title) -> QCoro::Task<std::optional<QString>> {
            asked.append(u"rename "_s + title);
            std::optional<QString> answer = renameAnswer;
            co_return answer;
        };
        // Of the arguments, the record keeps whether the page allowed the organisation scope:
        // "details org" or "details private". The artifact itself is ignored.
        prompts.editDetails = [this](StorageArtifact, bool allowOrganization)
            -> QCoro::Task<std::optional<StorageArtifactDetailsDraft>> {
            asked.append(u"details "_s + (allowOrganization ? u"org"_s : u"private"_s));
            std::optional<StorageArtifactDetailsDraft> answer = detailsAnswer;
            co_return answer;
        };
        // Records the suggested file name, which is how the tests check naming. With savePath
        // unset the dialog counts as cancelled.
        prompts.saveFile = [this](QString name) -> QCoro::Task<std::optional<QString>> {
            asked.append(u"save "_s + name);
            std::optional<QString> answer = savePath;
            co_return answer;
        };
        // Leaves no entry in asked, so tests that compare the whole list need not allow for it.
        // Without a replacement the picker counts as cancelled.
        prompts.pickFile = [this]() -> QCoro::Task<std::optional<StorageUploadFile>> {
            std::optional<StorageUploadFile> answer = replacement;
            co_return answer;
        };
        // Calls the real openExternalLink rather than a stub, so that a test covers the handling
        // of the address too. The opener set by setExternalLinkOpenerForTesting catches what would
        // reach the desktop.
        prompts.openUrl = [](QString url) {
            return openExternalLink(url);
        };
        // Finishes at once, as a sheet closed right away would, but keeps the list and the
        // download callback. The test can then call downloadVersion itself, after the action has
        // ended.
        prompts.showVersions =
            [this](StorageArtifact,
                   QList<StorageArtifactVersionHistory> shown,
                   StorageActionPrompts::DownloadVersion download) -> QCoro::Task<> {
            versions = shown;
            downloadVersion = download;
            co_return;
        };
        // Works like showVersions: the entries and their callback outlive the prompt so that the
        // test can start a download later.
        prompts.showEntries =
            [this](StorageArtifact,
                   QList<StorageArtifactEntry> shown,
                   StorageActionPrompts::DownloadEntry download) -> QCoro::Task<> {
            entries = shown;
            downloadEntry = download;
            co_return;
        };
        // Keeps what was offered, since the page filters the collections before asking. Nothing
        // goes into asked.
        prompts.chooseCollection =
            [this](
                QList<StorageCollection> offered) -> QCoro::Task<std::optional<StorageCollection>> {
            offeredCollections = offered;
            std::optional<StorageCollection> answer = chosenCollection;
            co_return answer;
        };
        // Must come after the last prompt is assigned: the struct is moved away here, and a lambda
        // set on the local afterwards would not reach the state.
        state->setPrompts(std::move(prompts));
    }

    // Members of this struct are destroyed before those of the base, so without the two resets
    // downloadClient would be gone while the base still held the state and service built on it.
    // The state goes first because it uses the service.
    ~ActionsHarness()
    {
        // The state and the service refer to the client, which goes first.
        ownedState.reset();
        storage.reset();
    }

    // The listing answers with these artifacts; the page loads them.
    void load(const Json &artifacts, StorageView view = StorageView::all)
    {
        // A later call routes the same path again, so one test can load a second listing for
        // another view.
        session.service.route("GET", "/api/artifacts", FakeResponse::json(listing(artifacts)));
        state->changeView(view);
        // The all view gets an explicit retry to fetch the listing; for the other views the change
        // of view is relied on to do it.
        if (view == StorageView::all)
            state->retry();
        // A failing check here marks the test as failed but returns from load alone, so the test
        // body goes on with whatever the page holds.
        QVERIFY(settle());
    }

    // The artifact must be among those loaded, since it is looked up by id on the page and handed
    // over as the page knows it. The call returns once the action is over, prompts included, so
    // results can be checked directly. Work that an action leaves running, such as a reload, needs
    // a QTRY check instead.
    void run(StorageArtifactAction action, const QString &id)
    {
        const auto found = std::find_if(state->artifacts().begin(),
                                        state->artifacts().end(),
                                        [&id](const StorageArtifact &a) { return a.id == id; });
        QVERIFY(found != state->artifacts().end());
        awaitTask(state->runAction(action, *found), 10000);
    }

    QString filePath(const QString &name) const { return folder.filePath(name); }

    // Declared before cache, whose initialiser asks for a path in this folder; members are built
    // in the order of declaration. The tests also put the files they upload and save here.
    QTemporaryDir folder;
    MediaFileCache cache{folder.filePath(u"cache"_s)};
    // The client holds a pointer to cache, so it is declared after it and thereby destroyed before
    // it.
    std::unique_ptr<ApiClient> downloadClient;
    // Messages in the order shown. Tests mostly compare the whole list, so an extra toast fails
    // them as surely as a missing one.
    QStringList toasts;
    // One entry per prompt that records itself, in order; confirm, rename, editDetails and
    // saveFile do so.
    QStringList asked;
    // Consent is the default. The optionals below start empty, which means cancelled, so a test
    // must set the one its action needs.
    bool confirmAnswer = true;
    std::optional<QString> renameAnswer;
    std::optional<StorageArtifactDetailsDraft> detailsAnswer;
    std::optional<QString> savePath;
    std::optional<StorageUploadFile> replacement;
    QList<StorageArtifactVersionHistory> versions;
    // Empty until the versions action has run; calling it earlier would throw
    // std::bad_function_call if it is a std::function, so run the action first.
    StorageActionPrompts::DownloadVersion downloadVersion;
    QList<StorageArtifactEntry> entries;
    StorageActionPrompts::DownloadEntry downloadEntry;
    QList<StorageCollection> offeredCollections;
    std::optional<StorageCollection> chosenCollection;
};

// An artifact with its manage permission set explicitly, because the page selection takes in
// manageable artifacts and leaves out the rest.
Json manageable(const QString &id, bool manage = true)
{
    Json artifact = StoragePageHarness::artifact(id);
    artifact["permissions"]["manage"] = manage;
    return artifact;
}

// Builds the service's answer to a change: a copy of the artifact with one key replaced, wrapped
// under "artifact". The argument stays as it was, so a test can still use it for the listing. For
// example, archiving a1 answers with a1 whose lifecycleState is "archived".
Json withMutation(const Json &artifact, const char *key, const Json &value)
{
    Json changed = artifact;
    changed[key] = value;
    return {{"artifact", changed}};
}

using A = StorageArtifactAction;

} // namespace

// Lets lists of this type be stored in a test data column, as the menu table does. The macro
// specialises a global template and therefore stands outside the anonymous namespace.
Q_DECLARE_METATYPE(StorageArtifactAction)

class TestStorageActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menu_data();
    void menu();
    void menuLabelsFollowState();
    void favoriteInFavoritesAndInAll();
    void archiveAndBack();
    void deleteConfirmedAndCancelled();
    void restoreLeavesTrashWithItsToast();
    void emptyTrash();
    void renameToTheSameTitleSendsNothing();
    void failingRenameKeepsTheArtifact();
    void detailsAreSentEvenUnchanged();
    void replacementShowsProgressAndWaitsForTheScan();
    void replacementWithoutArtifactLoadsIt();
    void failedReplacementResetsBeforeItsToast();
    void cancelledSaveDialogSendsNothing();
    void downloadWritesTheChosenFile();
    void versionsAndEntriesDownloadUnderTheirKeys();
    void sourceOpensOnlyWebAddresses_data();
    void sourceOpensOnlyWebAddresses();
    void reportTargetHidesLikeTheCard();
    void selectPageTakesOnlyManageable();
    void bulkFavoriteOfAMixedSelection();
    void bulkRestoreOfArchived();
    void bulkDeleteGoesOnAfterAFailure();
    void bulkCollections_data();
    void bulkCollections();
    void tenantCollectionRefusesOwnerArtifacts();
    void organisationSwitchStopsABulkRun();
    void layoutChangeEmptiesTheSelection();
    void safeFilename_data();
    void safeFilename();
    void parseTags_data();
    void parseTags();
};

// Each row gives the artifact's properties, then what the page allows, then the expected items in
// menu order. Values are streamed in the order of the columns, and QFETCH in menu looks them up by
// name, so a new column has to be added in both functions.
void TestStorageActions::menu_data()
{
    QTest::addColumn<QString>("lifecycle");
    QTest::addColumn<bool>("manage");
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("content");
    QTest::addColumn<bool>("source");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("canReplace");
    QTest::addColumn<bool>("canCollections");
    QTest::addColumn<QList<StorageArtifactAction>>("items");
    // Doubles as the reference order: the other rows with several items are parts of this list
    // with entries left out, not rearranged.
    const QList<A> full{A::report,
                        A::preview,
                        A::download,
                        A::source,
                        A::files,
                        A::favorite,
                        A::replace,
                        A::versions,
                        A::share,
                        A::details,
                        A::collections,
                        A::rename,
                        A::archive,
                        A::deleteArtifact};
    QTest::newRow("owner of everything")
        << u"active"_s << true << true << true << true << u"dataset"_s << true << true << full;
    // Every permission is on and the menu still holds a single item, so the deleted state
    // outweighs all the other inputs.
    QTest::newRow("in trash") << u"deleted"_s << true << true << true << true << u"image"_s << true
                              << true << QList<A>{A::restore};
    // canReplace is true here, so it is the archived state that removes replace. Archive stays in
    // the list, because the same action brings the artifact back.
    QTest::newRow("archived: no replace")
        << u"archived"_s << true << false << true << false << u"image"_s << true << false
        << QList<A>{A::report,
                    A::preview,
                    A::favorite,
                    A::versions,
                    A::share,
                    A::details,
                    A::rename,
                    A::archive,
                    A::deleteArtifact};
    // Without manage, the items that change the artifact drop out: replace, versions, share,
    // details, rename, archive and delete. Favourite and collections remain, which shows that they
    // do not hang on that permission.
    QTest::newRow("reader") << u"active"_s << false << true << true << true << u"code_project"_s
                            << true << true
                            << QList<A>{A::report,
                                        A::preview,
                                        A::download,
                                        A::source,
                                        A::files,
                                        A::favorite,
                                        A::collections};
    // Download is permitted but there is no content address, and so neither preview nor download
    // is offered. Permission alone is not enough.
    QTest::newRow("no content, no download")
        << u"active"_s << false << true << false << false << u"file"_s << false << false
        << QList<A>{A::report, A::favorite};
    // The artifact is manageable and active, so replace is missing because of canReplace alone,
    // the flag the page lowers during an upload.
    QTest::newRow("uploading: no replace")
        << u"active"_s << true << true << true << false << u"bundle"_s << false << false
        << QList<A>{A::report,
                    A::preview,
                    A::download,
                    A::files,
                    A::favorite,
                    A::versions,
                    A::share,
                    A::details,
                    A::rename,
                    A::archive,
                    A::deleteArtifact};
    // With no content address and no permissions the kind alone decides: cad gets the files item,
    // while the "file" row above does not.
    QTest::newRow("cad has files") << u"active"_s << false << false << false << false << u"cad"_s
                                   << false << false << QList<A>{A::report, A::files, A::favorite};
}

void TestStorageActions::menu()
{
    QFETCH(QString, lifecycle);
    QFETCH(bool, manage);
    QFETCH(bool, download);
    QFETCH(bool, content);
    QFETCH(bool, source);
    QFETCH(QString, kind);
    QFETCH(bool, canReplace);
    QFETCH(bool, canCollections);
    QFETCH(QList<StorageArtifactAction>, items);
    StorageArtifact artifact;
    artifact.id = u"a1"_s;
    artifact.kind = kind;
    artifact.lifecycleState = lifecycle;
    artifact.permissions.manage = manage;
    artifact.permissions.download = download;
    // Absent content and source stay unset rather than empty, as for an artifact whose answer
    // lacks them.
    if (content)
        artifact.contentUrl = u"https://files.example/a1"_s;
    if (source)
        artifact.source = StorageArtifactSource{
            .kind = u"chat"_s, .category = u"chat"_s, .contextUrl = u"https://app.example/c/1"_s};
    // Compares actions only. Labels depend on state and language and are checked in
    // menuLabelsFollowState.
    QList<StorageArtifactAction> actions;
    for (const StorageArtifactMenuItem &item :
         StorageArtifactMenu::items(StorageTexts(), artifact, canReplace, canCollections))
        actions.append(item.action);
    QCOMPARE(actions, items);
}

// One action can carry two labels. A favourited artifact offers to remove the favourite, and an
// archived one shows the restore text on its archive item, which sits just before delete.
void TestStorageActions::menuLabelsFollowState()
{
    StorageArtifact artifact;
    artifact.permissions.manage = true;
    artifact.userState.favorited = true;
    artifact.lifecycleState = u"archived"_s;
    QStringList labels;
    for (const StorageArtifactMenuItem &item :
         StorageArtifactMenu::items(StorageTexts(true), artifact, true, false))
        labels.append(item.label);
    QVERIFY(labels.contains(StorageTexts(true).actionUnfavorite()));
    QCOMPARE(labels.constLast(), StorageTexts(true).actionDelete());
    QCOMPARE(labels.at(labels.size() - 2), StorageTexts(true).actionRestore());
    // In the trash the menu shrinks to one entry even with canReplace and canCollections both
    // true.
    artifact.lifecycleState = u"deleted"_s;
    const QList<StorageArtifactMenuItem> trash =
        StorageArtifactMenu::items(StorageTexts(), artifact, true, true);
    QCOMPARE(trash.size(), 1);
    QCOMPARE(trash.constFirst().label, u"Restore"_s);
}

// The same action has two effects on the page. In the all view the card stays and loses its mark;
// in the favourites view it no longer belongs and leaves.
void TestStorageActions::favoriteInFavoritesAndInAll()
{
    ActionsHarness h;
    Json favourite = StoragePageHarness::artifact(u"a1"_s);
    favourite["userState"] = {{"favorited", true}};
    h.session.service.route(
        "PUT", "/api/artifacts/a1/state", FakeResponse::json({{"state", {{"favorited", false}}}}));
    h.load(Json::array({favourite, StoragePageHarness::artifact(u"a2"_s)}));
    h.run(A::favorite, u"a1"_s);
    // The request carries the opposite of the current mark: a1 starts favourited, so false is
    // sent. The extra parentheses keep the macro from splitting the braces at their commas.
    QCOMPARE_JSON(h.session.service.requests("PUT", "/api/artifacts/a1/state").constLast().json(),
                  (Json{{"favorited", false}}));
    QCOMPARE(h.shownIds(), (QStringList{u"a1"_s, u"a2"_s}));
    QVERIFY(!h.state->artifacts().constFirst().userState.favorited);

    // The local JSON still says favourited, so this second load starts from a marked artifact
    // again.
    h.load(Json::array({favourite}), StorageView::favorites);
    h.run(A::favorite, u"a1"_s);
    QVERIFY(h.shownIds().isEmpty());
    QVERIFY(h.toasts.isEmpty());
}

// The archive action is a toggle that sends the state opposite to the current one. Either way the
// artifact no longer fits the view it was in, so the page must drop the card without a new
// listing: the fake still answers with it.
void TestStorageActions::archiveAndBack()
{
    ActionsHarness h;
    const Json artifact = StoragePageHarness::artifact(u"a1"_s);
    h.session.service.route(
        "PATCH",
        "/api/artifacts/a1",
        FakeResponse::json(withMutation(artifact, "lifecycleState", "archived")));
    h.load(Json::array({artifact}));
    h.run(A::archive, u"a1"_s);
    // Reading the last request also demands that the PATCH is the final one, so a reload started
    // before run returns would fail the check.
    QCOMPARE_JSON(h.session.service.lastRequest().json(), (Json{{"lifecycleState", "archived"}}));
    QVERIFY(h.shownIds().isEmpty());

    Json archived = artifact;
    archived["lifecycleState"] = "archived";
    h.session.service.route("PATCH",
                            "/api/artifacts/a1",
                            FakeResponse::json(withMutation(archived, "lifecycleState", "active")));
    h.load(Json::array({archived}), StorageView::archived);
    h.run(A::archive, u"a1"_s);
    QCOMPARE_JSON(h.session.service.lastRequest().json(), (Json{{"lifecycleState", "active"}}));
    QVERIFY(h.shownIds().isEmpty());
}

// The refusal comes first, on the same harness, to show that it leaves both service and page
// untouched. The second run then needs no new load. Success is silent: the card goes and no toast
// appears.
void TestStorageActions::deleteConfirmedAndCancelled()
{
    ActionsHarness h;
    h.session.service.route("DELETE", "/api/artifacts/a1", FakeResponse::json({}));
    h.load(Json::array({StoragePageHarness::artifact(u"a1"_s)}));
    h.confirmAnswer = false;
    h.run(A::deleteArtifact, u"a1"_s);
    // Comparing the full list proves that the user was asked once.
    QCOMPARE(h.asked,
             QStringList{u"Delete: This artifact will move to Trash and can be restored later."_s});
    QVERIFY(h.session.service.requests("DELETE", "/api/artifacts/a1").isEmpty());
    QCOMPARE(h.shownIds(), QStringList{u"a1"_s});
    h.confirmAnswer = true;
    h.run(A::deleteArtifact, u"a1"_s);
    QCOMPARE(h.session.service.requests("DELETE", "/api/artifacts/a1").size(), 1);
    QVERIFY(h.shownIds().isEmpty());
    QVERIFY(h.toasts.isEmpty());
}

// Restoring from the trash uses a POST of its own, not the lifecycle PATCH that brings back
// archived artifacts. Unlike a delete, it confirms itself with a toast.
void TestStorageActions::restoreLeavesTrashWithItsToast()
{
    ActionsHarness h;
    Json trashed = StoragePageHarness::artifact(u"a1"_s);
    trashed["lifecycleState"] = "deleted";
    h.session.service.route("POST", "/api/artifacts/a1/restore", FakeResponse::json({}));
    h.load(Json::array({trashed}), StorageView::deleted);
    h.run(A::restore, u"a1"_s);
    QCOMPARE(h.session.service.requests("POST", "/api/artifacts/a1/restore").size(), 1);
    QVERIFY(h.shownIds().isEmpty());
    QCOMPARE(h.toasts, QStringList{u"Restore"_s});
}

// Emptying the trash needs consent; a refusal sends nothing and keeps the cards. After consent the
// page clears and the storage usage is fetched again, since removed artifacts no longer count.
void TestStorageActions::emptyTrash()
{
    ActionsHarness h;
    Json trashed = StoragePageHarness::artifact(u"a1"_s);
    trashed["lifecycleState"] = "deleted";
    h.session.service.route("DELETE", "/api/artifacts/trash", FakeResponse::json({{"purged", 1}}));
    h.load(Json::array({trashed}), StorageView::deleted);
    h.confirmAnswer = false;
    awaitTask(h.state->emptyTrash());
    QVERIFY(h.session.service.requests("DELETE", "/api/artifacts/trash").isEmpty());
    QCOMPARE(h.shownIds(), QStringList{u"a1"_s});
    h.confirmAnswer = true;
    const auto usageLoads = [&h] {
        return h.session.service.requests("GET", "/api/artifacts/storage-usage").size();
    };
    // Counted just before the accepted run, so that loads from filling the page do not matter. The
    // check after it retries, because the usage may still be loading when emptyTrash returns.
    const qsizetype before = usageLoads();
    awaitTask(h.state->emptyTrash());
    QCOMPARE(h.asked.constLast(),
             u"Empty Trash: All artifacts in Trash will be permanently removed."_s);
    QVERIFY(h.shownIds().isEmpty());
    QTRY_COMPARE(usageLoads(), before + 1);
}

// Covers two ways to change nothing: confirming the old title and cancelling the dialog. No PATCH
// route is set; the test relies on the record of requests, which would show an attempt.
void TestStorageActions::renameToTheSameTitleSendsNothing()
{
    ActionsHarness h;
    h.load(Json::array({StoragePageHarness::artifact(u"a1"_s, u"image"_s, u"Harbor"_s)}));
    h.renameAnswer = u"Harbor"_s;
    h.run(A::rename, u"a1"_s);
    QCOMPARE(h.asked, QStringList{u"rename Harbor"_s});
    QVERIFY(h.session.service.requests("PATCH", "/api/artifacts/a1").isEmpty());
    h.renameAnswer.reset();
    h.run(A::rename, u"a1"_s);
    QVERIFY(h.session.service.requests("PATCH", "/api/artifacts/a1").isEmpty());
}

// The new title is not shown ahead of the answer's outcome: after a 409 the card still reads
// "Harbor". The toast is the message from the service's error, not a general text.
void TestStorageActions::failingRenameKeepsTheArtifact()
{
    ActionsHarness h;
    h.session.service.route("PATCH",
                            "/api/artifacts/a1",
                            FakeResponse::error(409, u"title_taken"_s, u"That title is taken."_s));
    h.load(Json::array({StoragePageHarness::artifact(u"a1"_s, u"image"_s, u"Harbor"_s)}));
    h.renameAnswer = u"Dock"_s;
    h.run(A::rename, u"a1"_s);
    QCOMPARE_JSON(h.session.service.lastRequest().json(), (Json{{"title", "Dock"}}));
    QCOMPARE(h.state->artifacts().constFirst().title, u"Harbor"_s);
    QCOMPARE(h.toasts, QStringList{u"That title is taken."_s});
}

// Unlike rename, the details form sends its PATCH even when the values equal the current ones, and
// with all four fields. The null description arrives as an empty string and the empty tag list as
// an empty array.
void TestStorageActions::detailsAreSentEvenUnchanged()
{
    ActionsHarness h;
    const Json artifact = StoragePageHarness::artifact(u"a1"_s, u"image"_s, u"Harbor"_s);
    h.session.service.route(
        "PATCH", "/api/artifacts/a1", FakeResponse::json({{"artifact", artifact}}));
    h.load(Json::array({artifact}));
    h.detailsAnswer = StorageArtifactDetailsDraft{
        .title = u"Harbor"_s, .description = QString(), .tags = {}, .accessScope = u"owner"_s};
    h.run(A::details, u"a1"_s);
    // "private" records that the page did not allow the organisation scope for this artifact.
    QCOMPARE(h.asked, QStringList{u"details private"_s});
    QCOMPARE_JSON(h.session.service.lastRequest().json(),
                  (Json{{"title", "Harbor"},
                        {"description", ""},
                        {"tags", Json::array()},
                        {"accessScope", "owner"}}));
}

// Follows a replacement from the first part to the scan. The answer to complete says "pending", so
// the artifact must end up among those polled, while the upload state itself is already cleared.
void TestStorageActions::replacementShowsProgressAndWaitsForTheScan()
{
    ActionsHarness h;
    QFile file(h.filePath(u"new.png"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Ten bytes with a part size of 4 make three parts, of 4, 4 and 2 bytes.
    file.write(QByteArray(10, 'n'));
    file.close();
    h.replacement = StorageUploadFile::fromPath(file.fileName());
    h.session.service.route("POST",
                            "/api/artifacts/upload-sessions",
                            FakeResponse::json({{"sessionId", "s1"}, {"partSize", 4}}));
    h.session.service.route(
        "POST", "/api/artifacts/upload-sessions/s1/parts", FakeResponse::json({}));
    h.session.service.route("POST",
                            "/api/artifacts/upload-sessions/s1/complete",
                            FakeResponse::json({{"artifactId", "a1"}, {"scanStatus", "pending"}}));
    h.load(Json::array({StoragePageHarness::artifact(u"a1"_s)}));
    QList<double> progress;
    // The state emits changed for other reasons too, so a value equal to the last one is skipped.
    // What remains is the sequence of distinct steps.
    connect(h.state, &StoragePageState::changed, h.state, [&h, &progress] {
        if (h.state->replaceProgress() &&
            (progress.isEmpty() || progress.constLast() != *h.state->replaceProgress()))
            progress.append(*h.state->replaceProgress());
    });
    bool uploadingSeen = false;
    connect(h.state, &StoragePageState::changed, h.state, [&h, &uploadingSeen] {
        // Both conditions must hold in the same emission: while an upload runs, a second
        // replacement is not allowed. By the time run returns the upload is over, so this can only
        // be seen from inside the signal.
        uploadingSeen = uploadingSeen || (h.state->uploading() && !h.state->canReplaceContent());
    });
    h.run(A::replace, u"a1"_s);
    QVERIFY(uploadingSeen);
    QCOMPARE(progress.constFirst(), 0.0);
    QCOMPARE(progress.constLast(), 1.0);
    // Five distinct steps in a row for the three parts, starting at 0 and ending at 1.
    QCOMPARE(progress.size(), 5);
    // The upload session names the artifact it replaces; without that id it would be an upload of
    // something new.
    QCOMPARE_JSON(h.session.service.requests("POST", "/api/artifacts/upload-sessions")
                      .constFirst()
                      .json()
                      .at("replaceArtifactId"),
                  Json("a1"));
    QVERIFY(h.state->pollingArtifactIds().contains(u"a1"_s));
    QCOMPARE(h.toasts, QStringList{u"Replacement uploaded. The new version is processing."_s});
    QVERIFY(!h.state->uploading());
    QVERIFY(!h.state->replaceProgress());
}

// The complete answer gives an id and the status "ready" but no artifact, so the page has to fetch
// a1 itself to show the new content. The title going from "Old" to "New" proves that the fetched
// artifact took the card's place.
void TestStorageActions::replacementWithoutArtifactLoadsIt()
{
    ActionsHarness h;
    QFile file(h.filePath(u"new.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    h.replacement = StorageUploadFile::fromPath(file.fileName());
    h.session.service.route("POST",
                            "/api/artifacts/upload-sessions",
                            FakeResponse::json({{"sessionId", "s1"}, {"partSize", 4}}));
    h.session.service.route(
        "POST", "/api/artifacts/upload-sessions/s1/parts", FakeResponse::json({}));
    h.session.service.route("POST",
                            "/api/artifacts/upload-sessions/s1/complete",
                            FakeResponse::json({{"artifactId", "a1"}, {"scanStatus", "ready"}}));
    h.session.service.route(
        "GET",
        "/api/artifacts/a1",
        FakeResponse::json(
            {{"artifact", StoragePageHarness::artifact(u"a1"_s, u"image"_s, u"New"_s)}}));
    h.load(Json::array({StoragePageHarness::artifact(u"a1"_s, u"image"_s, u"Old"_s)}));
    h.run(A::replace, u"a1"_s);
    QCOMPARE(h.session.service.requests("GET", "/api/artifacts/a1").size(), 1);
    QCOMPARE(h.state->artifacts().constFirst().title, u"New"_s);
    // A finished scan leaves nothing to wait for, in contrast to the "pending" answer in the test
    // before.
    QVERIFY(h.state->pollingArtifactIds().isEmpty());
}

// The service refuses the upload session itself, so no part is sent. Its code, which also arrives
// as the message, must be turned into a readable sentence.
void TestStorageActions::failedReplacementResetsBeforeItsToast()
{
    ActionsHarness h;
    QFile file(h.filePath(u"new.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    h.replacement = StorageUploadFile::fromPath(file.fileName());
    h.session.service.route("POST",
                            "/api/artifacts/upload-sessions",
                            FakeResponse::error(400,
                                                u"artifact_replacement_kind_mismatch"_s,
                                                u"artifact_replacement_kind_mismatch"_s));
    h.load(Json::array({StoragePageHarness::artifact(u"a1"_s)}));
    bool resetBeforeToast = false;
    // Replaces the harness's handler in order to look at the state at the very moment of the
    // toast. A check after run could not tell which came first. The handler still has to append
    // the message, since the harness's own no longer does.
    h.state->setShowMessage([&h, &resetBeforeToast](const QString &message) {
        resetBeforeToast = !h.state->uploading() && !h.state->replaceProgress();
        h.toasts.append(message);
    });
    h.run(A::replace, u"a1"_s);
    QCOMPARE(h.toasts,
             QStringList{u"The replacement file must match the current artifact type."_s});
    QVERIFY(resetBeforeToast);
}

// savePath stays empty, so the save dialog is cancelled: no content is fetched and no toast
// appears. The prompt comes before the request, and a reversed order would fail here.
void TestStorageActions::cancelledSaveDialogSendsNothing()
{
    ActionsHarness h;
    Json artifact = StoragePageHarness::artifact(u"a1"_s, u"image"_s, u"Harbor: dawn?"_s);
    artifact["contentUrl"] = h.session.service.url(u"/files/a1").toString().toStdString();
    artifact["permissions"]["download"] = true;
    h.load(Json::array({artifact}));
    h.run(A::download, u"a1"_s);
    // The artifact sets no version filename, so the title is the suggestion. "Harbor: dawn?"
    // becomes "Harbor- dawn-", with the colon and the question mark each turned into a dash.
    QCOMPARE(h.asked, QStringList{u"save Harbor- dawn-"_s});
    QVERIFY(h.session.service.requests("GET", "/files/a1").isEmpty());
    QVERIFY(h.toasts.isEmpty());
}

// Takes a download all the way to disk. The file name of the current version is suggested, the
// bytes land in the path the user chose, and the request asks for a download with download=1.
void TestStorageActions::downloadWritesTheChosenFile()
{
    ActionsHarness h;
    h.session.service.route("GET", "/files/a1", FakeResponse::bytes("harbor bytes", "image/png"));
    Json artifact = StoragePageHarness::artifact(u"a1"_s);
    artifact["contentUrl"] = h.session.service.url(u"/files/a1").toString().toStdString();
    artifact["version"] = {{"id", "v1"}, {"filename", "harbor.png"}};
    h.load(Json::array({artifact}));
    // Set after the load but before the action, because the prompt reads it when asked.
    h.savePath = h.filePath(u"saved.png"_s);
    h.run(A::download, u"a1"_s);
    QCOMPARE(h.asked, QStringList{u"save harbor.png"_s});
    QFile saved(*h.savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("harbor bytes"));
    QCOMPARE(h.session.service.requests("GET", "/files/a1").constFirst().queryValue(u"download"),
             u"1"_s);
    QCOMPARE(h.toasts, QStringList{u"File saved."_s});
}

// Versions and entries are listed by one action and downloaded later through the callback their
// prompt received. The test keeps both callbacks and calls them after the prompts have ended, as a
// click in an open sheet would.
void TestStorageActions::versionsAndEntriesDownloadUnderTheirKeys()
{
    ActionsHarness h;
    h.session.service.route("GET", "/files/v2", FakeResponse::bytes("second", "text/plain"));
    h.session.service.route("GET", "/files/e1", FakeResponse::bytes("entry", "text/plain"));
    h.session.service.route(
        "GET",
        "/api/artifacts/a1/versions",
        FakeResponse::json(
            {{"versions",
              {{{"id", "v2"},
                {"number", 2},
                {"contentUrl", h.session.service.url(u"/files/v2").toString().toStdString()}},
               {{"id", "v1"}, {"number", 1}, {"filename", "first.txt"}}}}}));
    h.session.service.route(
        "GET",
        "/api/artifacts/a1/entries",
        FakeResponse::json(
            {{"entries",
              {{{"id", "e1"},
                {"filename", "main.cpp"},
                {"path", "src/main.cpp"},
                {"contentUrl", h.session.service.url(u"/files/e1").toString().toStdString()}}}}}));
    Json artifact = StoragePageHarness::artifact(u"a1"_s, u"code_project"_s, u"Engine"_s);
    artifact["version"] = {{"id", "v2"}};
    h.load(Json::array({artifact}));
    h.run(A::versions, u"a1"_s);
    QCOMPARE(h.versions.size(), 2);
    // The newer version has no filename, so its name is made from the artifact's title:
    // "Engine-v2". The older one has a filename and keeps it.
    QCOMPARE(StoragePageState::versionFileName(h.state->artifacts().constFirst(), h.versions.at(0)),
             u"Engine-v2"_s);
    QCOMPARE(StoragePageState::versionFileName(h.state->artifacts().constFirst(), h.versions.at(1)),
             u"first.txt"_s);
    h.savePath = h.filePath(u"v2.txt"_s);
    h.downloadVersion(h.versions.at(0));
    // The callback is not awaited here, so the check retries until the toast arrives.
    QTRY_COMPARE(h.toasts, QStringList{u"File saved."_s});
    QCOMPARE(h.asked.constLast(), u"save Engine-v2"_s);

    h.run(A::files, u"a1"_s);
    QCOMPARE(h.entries.size(), 1);
    // An entry's key extends the content key of its artifact, which holds the version: "a1:v2:" at
    // the start and ":entry:e1" at the end. A new version thus gives new keys, and a cached entry
    // of the old one is not mistaken for it.
    QCOMPARE(StoragePageState::entryCacheKey(h.state->artifacts().constFirst(), h.entries.at(0)),
             StorageService::contentCacheKey(h.state->artifacts().constFirst()) + u":entry:e1"_s);
    QVERIFY(StoragePageState::entryCacheKey(h.state->artifacts().constFirst(), h.entries.at(0))
                .startsWith(u"a1:v2:"_s));
    h.savePath = h.filePath(u"main.cpp"_s);
    h.downloadEntry(h.entries.at(0));
    // Waits for the second toast; the first came from the version download. Reading the file
    // earlier could find it missing or unfinished.
    QTRY_COMPARE(h.toasts.size(), 2);
    QFile saved(*h.savePath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("entry"));
}

// The one row that opens is the https address. A local file, a custom scheme, a script and an
// address without a scheme must all be refused, since the address comes from the artifact's data.
void TestStorageActions::sourceOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::newRow("https") << u"https://app.example/chat/1"_s << true;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("custom scheme") << u"vantle-admin://wipe"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("no scheme") << u"app.example/chat/1"_s << false;
}

void TestStorageActions::sourceOpensOnlyWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    ActionsHarness h;
    Json artifact = StoragePageHarness::artifact(u"a1"_s);
    artifact["source"] = {
        {"kind", "chat"}, {"category", "chat"}, {"contextUrl", url.toStdString()}};
    h.load(Json::array({artifact}));
    // Stands in for the desktop: it notes the target and reports success, so nothing opens on the
    // machine that runs the test.
    QList<QUrl> opened;
    setExternalLinkOpenerForTesting([&opened](const QUrl &target) {
        opened.append(target);
        return true;
    });
    h.run(A::source, u"a1"_s);
    // Reset before the comparison, because a failing QCOMPARE returns at once and would leave an
    // opener that refers to the destroyed list.
    setExternalLinkOpenerForTesting({});
    QCOMPARE(opened.size(), opens ? 1 : 0);
}

// Two places build a report target for the same artifact: the menu action and StorageLabels. Their
// visibility keys must agree, or hiding something reported from one place would not hide it in the
// other. The content also has to name the version.
void TestStorageActions::reportTargetHidesLikeTheCard()
{
    StorageArtifact artifact;
    artifact.id = u"a1"_s;
    artifact.title = u"Harbor"_s;
    artifact.version = StorageArtifactVersion{.id = u"v1"_s};
    const ContentReportTarget target = StoragePageState::actionReportTarget(artifact);
    QCOMPARE(target.surface, u"storage_media"_s);
    QCOMPARE(target.visibilityKeys(), StorageLabels::reportTarget(artifact).visibilityKeys());
    QCOMPARE_JSON(target.content.at("version"), Json("v1"));
}

void TestStorageActions::safeFilename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("colon") << u"a:b"_s << u"a-b"_s;
    QTest::newRow("two question marks") << u"why??"_s << u"why-"_s;
    QTest::newRow("blanks around") << u"  report.pdf  "_s << u"report.pdf"_s;
    QTest::newRow("only blanks") << u"   "_s << u"artifact"_s;
    QTest::newRow("only reserved") << u"\\/:*?\"<>|"_s << u"-"_s;
    QTest::newRow("path") << u"../etc/passwd"_s << u"..-etc-passwd"_s;
    QTest::newRow("empty") << QString() << u"artifact"_s;
}

void TestStorageActions::safeFilename()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(StorageTextRules::safeFilename(name), safe);
}

// Commas, full-width commas and line feeds all separate tags. Pieces are trimmed and blank ones
// dropped, so " , ,x," leaves "x". Repeats keep their first place, and case counts: "Sea" and
// "sea" are two tags.
void TestStorageActions::parseTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("repeat keeps the first place")
        << u"sea, sky, sea"_s << QStringList{u"sea"_s, u"sky"_s};
    QTest::newRow("case-sensitive") << u"Sea,sea"_s << QStringList{u"Sea"_s, u"sea"_s};
    QTest::newRow("full-width comma and line feed")
        << u"a\uFF0Cb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("blank pieces") << u" , ,x,"_s << QStringList{u"x"_s};
    QStringList sixty;
    QStringList fifty;
    // Sixty different tags, t0 to t59, of which the first fifty, t0 to t49, must remain. Being
    // distinct, none is lost as a repeat, so only the limit is at work.
    for (int i = 0; i < 60; ++i) {
        sixty.append(u"t%1"_s.arg(i));
        if (i < 50)
            fifty.append(u"t%1"_s.arg(i));
    }
    QTest::newRow("at most 50") << sixty.join(u',') << fifty;
}

void TestStorageActions::parseTags()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tags);
    QCOMPARE(StorageTextRules::parseTags(text), tags);
}

// Selecting the page takes a1 and a3 and passes over a2, which cannot be managed. The page then
// counts as fully selected all the same, so the check must compare with the manageable artifacts
// and not with all three.
void TestStorageActions::selectPageTakesOnlyManageable()
{
    ActionsHarness h;
    h.load(Json::array({manageable(u"a1"_s), manageable(u"a2"_s, false), manageable(u"a3"_s)}));
    h.state->setLayout(StorageLayout::list);
    QVERIFY(!h.state->pageSelected());
    h.state->togglePageSelection(true);
    QCOMPARE(h.state->selectedIds(), (QSet<QString>{u"a1"_s, u"a3"_s}));
    QVERIFY(h.state->pageSelected());
    // Ticking a2 by itself is ignored as well, so the rule does not hang on the page-wide switch
    // alone.
    h.state->toggleArtifactSelection(h.state->artifacts().at(1), true);
    QCOMPARE(h.state->selectedIds().size(), 2);
    h.state->togglePageSelection(false);
    QVERIFY(h.state->selectedIds().isEmpty());
}

// With a1 and a3 unmarked and a2 marked, the bulk action sets the mark on all of them instead of
// flipping each. The marked one gets its request too, which is why the toast counts three.
void TestStorageActions::bulkFavoriteOfAMixedSelection()
{
    ActionsHarness h;
    Json favourite = manageable(u"a2"_s);
    favourite["userState"] = {{"favorited", true}};
    h.load(Json::array({manageable(u"a1"_s), favourite, manageable(u"a3"_s)}));
    for (const char *id : {"a1", "a2", "a3"})
        h.session.service.route("PUT",
                                u"/api/artifacts/%1/state"_s.arg(QLatin1String(id)),
                                FakeResponse::json({{"state", {{"favorited", true}}}}));
    h.state->setLayout(StorageLayout::list);
    h.state->togglePageSelection(true);
    awaitTask(h.state->bulkFavorite());
    // Collected over all PUT requests, so the comparison checks both their number and that they
    // follow the order of the page.
    QStringList order;
    for (const RecordedRequest &request : h.session.service.requests()) {
        if (request.method == u"PUT") {
            order.append(request.path);
            QCOMPARE_JSON(request.json(), (Json{{"favorited", true}}));
        }
    }
    QCOMPARE(order,
             (QStringList{u"/api/artifacts/a1/state"_s,
                          u"/api/artifacts/a2/state"_s,
                          u"/api/artifacts/a3/state"_s}));
    for (const StorageArtifact &artifact : h.state->artifacts())
        QVERIFY(artifact.userState.favorited);
    QVERIFY(h.state->selectedIds().isEmpty());
    QVERIFY(!h.state->bulkRunning());
    QCOMPARE(h.toasts, QStringList{u"3 completed, 0 failed."_s});
}

// With every selected artifact archived, the bulk lifecycle action sends "active", the same turn
// that the single action takes. The restored cards then leave the archived view.
void TestStorageActions::bulkRestoreOfArchived()
{
    ActionsHarness h;
    Json one = manageable(u"a1"_s);
    one["lifecycleState"] = "archived";
    Json two = manageable(u"a2"_s);
    two["lifecycleState"] = "archived";
    h.load(Json::array({one, two}), StorageView::archived);
    for (const char *id : {"a1", "a2"}) {
        Json active = manageable(QString::fromLatin1(id));
        h.session.service.route("PATCH",
                                u"/api/artifacts/%1"_s.arg(QLatin1String(id)),
                                FakeResponse::json({{"artifact", active}}));
    }
    h.state->setLayout(StorageLayout::list);
    h.state->togglePageSelection(true);
    awaitTask(h.state->bulkLifecycle());
    QCOMPARE_JSON(h.session.service.lastRequest().json(), (Json{{"lifecycleState", "active"}}));
    QVERIFY(h.shownIds().isEmpty());
}

// The second of five deletes fails with a 500, and the run must still reach a3, a4 and a5. The
// failed artifact stays on the page and stays selected, so the user can try again on just that
// one.
void TestStorageActions::bulkDeleteGoesOnAfterAFailure()
{
    ActionsHarness h;
    Json artifacts = Json::array();
    for (int i = 1; i <= 5; ++i) {
        artifacts.push_back(manageable(u"a%1"_s.arg(i)));
        h.session.service.route("DELETE",
                                u"/api/artifacts/a%1"_s.arg(i),
                                i == 2 ? FakeResponse::error(500, u"boom"_s, u"Boom"_s)
                                       : FakeResponse::json({}));
    }
    h.load(artifacts);
    h.state->setLayout(StorageLayout::list);
    h.state->togglePageSelection(true);
    h.confirmAnswer = false;
    // A refused run has to leave the selection alone: the accepted run below works on it without
    // selecting again.
    awaitTask(h.state->bulkDelete());
    QCOMPARE(h.shownIds().size(), 5);
    h.confirmAnswer = true;
    // Deleted artifacts leave their collections, so the page loads the collections once more after
    // the run. The count is taken beforehand and the check retries, since that load may end later.
    const qsizetype collectionLoads =
        h.session.service.requests("GET", "/api/artifact-collections").size();
    awaitTask(h.state->bulkDelete());
    QCOMPARE(h.shownIds(), QStringList{u"a2"_s});
    QCOMPARE(h.state->selectedIds(), QSet<QString>{u"a2"_s});
    QCOMPARE(h.toasts, QStringList{u"4 completed, 1 failed."_s});
    QTRY_COMPARE(h.session.service.requests("GET", "/api/artifact-collections").size(),
                 collectionLoads + 1);
}

// The direction follows the selection. With a1 and a2 both in c1 the action removes both, in two
// DELETE requests; with only a1 inside it adds a2, in one PUT.
void TestStorageActions::bulkCollections_data()
{
    QTest::addColumn<bool>("allInside");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("method");
    QTest::newRow("every one inside: removes") << true << 2 << u"DELETE"_s;
    QTest::newRow("some inside: adds the others") << false << 1 << u"PUT"_s;
}

void TestStorageActions::bulkCollections()
{
    QFETCH(bool, allInside);
    QFETCH(int, requests);
    QFETCH(QString, method);
    ActionsHarness h;
    h.session.service.route(
        "GET",
        "/api/artifact-collections",
        FakeResponse::json({{"collections",
                             {{{"id", "c1"}, {"name", "Mine"}, {"canManage", true}},
                              {{"id", "c2"}, {"name", "Theirs"}, {"canManage", false}}}}}));
    h.session.service.route(
        method, "/api/artifact-collections/c1/artifacts/*", FakeResponse::json({}));
    Json one = manageable(u"a1"_s);
    one["collectionIds"] = Json::array({"c1"});
    Json two = manageable(u"a2"_s);
    if (allInside)
        two["collectionIds"] = Json::array({"c1"});
    h.load(Json::array({one, two}));
    // Awaited so that c1 is there when chosenCollection takes the first collection; constFirst
    // needs a list that is not empty.
    awaitTask(h.state->loadCollections());
    h.state->setLayout(StorageLayout::list);
    h.state->togglePageSelection(true);
    h.chosenCollection = h.state->collections().constFirst();
    awaitTask(h.state->bulkCollections());
    // The service lists two collections, but c2 cannot be managed and must not be offered.
    QCOMPARE(h.offeredCollections.size(), 1);
    QCOMPARE(
        h.session.service.requests(method, "/api/artifact-collections/c1/artifacts/*").size() +
            h.session.service.requests(method, "/api/artifact-collections/c1/artifacts/a1").size() +
            h.session.service.requests(method, "/api/artifact-collections/c1/artifacts/a2").size(),
        requests);
    // After the run the cards agree with each other: both in c1 after adding, neither after
    // removing.
    for (const StorageArtifact &artifact : h.state->artifacts())
        QCOMPARE(artifact.collectionIds.contains(u"c1"_s), !allInside);
    // An artifact already in the collection counts as completed though it needs no request, so
    // both rows report two.
    QCOMPARE(h.toasts, QStringList{u"2 completed, 0 failed."_s});
}

// One artifact that is not shared with the organisation is enough to refuse the whole run for a
// tenant collection. Nothing is sent for the shared one either, and the selection stays so that
// the user can change it.
void TestStorageActions::tenantCollectionRefusesOwnerArtifacts()
{
    ActionsHarness h;
    h.session.service.route(
        "GET",
        "/api/artifact-collections",
        FakeResponse::json(
            {{"collections",
              {{{"id", "t1"}, {"name", "Team"}, {"ownerType", "tenant"}, {"canManage", true}}}}}));
    Json shared = manageable(u"a1"_s);
    shared["accessScope"] = "tenant";
    h.load(Json::array({shared, manageable(u"a2"_s)}));
    awaitTask(h.state->loadCollections());
    h.state->setLayout(StorageLayout::list);
    h.state->togglePageSelection(true);
    h.chosenCollection = h.state->collections().constFirst();
    // Drops the requests made while loading, so that the count below covers the bulk action alone.
    h.session.service.clearRequests();
    awaitTask(h.state->bulkCollections());
    QCOMPARE(h.session.service.requestCount(), 0);
    QCOMPARE(h.toasts, QStringList{u"The action failed. Please try again."_s});
    QCOMPARE(h.state->selectedIds().size(), 2);
}

// The bulk run sends its requests one after the other, so a change of organisation can fall
// between two of them. The remaining artifacts belong to the old organisation: no more requests
// may go out, no summary may appear, and the selection must be gone.
void TestStorageActions::organisationSwitchStopsABulkRun()
{
    ActionsHarness h;
    h.state->start();
    QVERIFY(h.settle());
    h.load(Json::array({manageable(u"a1"_s), manageable(u"a2"_s), manageable(u"a3"_s)}));
    // The first answer comes after the switch has begun.
    FakeResponse slow = FakeResponse::json({{"state", {{"favorited", true}}}});
    // Holds back the answer for a1 long enough for the switch to begin while that request is still
    // open.
    slow.delayMs = 300;
    h.session.service.route("PUT", "/api/artifacts/a1/state", slow);
    h.session.service.route(
        "PUT", "/api/artifacts/a2/state", FakeResponse::json({{"state", {{"favorited", true}}}}));
    h.state->setLayout(StorageLayout::list);
    h.state->togglePageSelection(true);
    bool done = false;
    // Started without waiting, unlike in the other bulk tests, because the switch has to happen
    // during the run. The callback notes its end.
    QCoro::connect(h.state->bulkFavorite(), h.state, [&done] { done = true; });
    // The switch may begin only once the first request has arrived; otherwise the run could stop
    // before sending anything and the test would prove nothing.
    QTRY_COMPARE(h.session.service.requests("PUT", "/api/artifacts/a1/state").size(), 1);
    awaitTask(h.session.controller->switchOrg(u"org-b"_s));
    QTRY_VERIFY(done);
    // Checking for something that must not happen needs some time to pass: a request sent late
    // would show up in this pause.
    QTest::qWait(50);
    QVERIFY(h.session.service.requests("PUT", "/api/artifacts/a2/state").isEmpty());
    QVERIFY(h.session.service.requests("PUT", "/api/artifacts/a3/state").isEmpty());
    QVERIFY(h.toasts.isEmpty());
    QVERIFY(!h.state->bulkRunning());
    QVERIFY(h.state->selectedIds().isEmpty());
}

// A selection belongs to the list layout it was made in. Going back to the grid has to empty it,
// or a later bulk action could reach artifacts that no longer look selected.
void TestStorageActions::layoutChangeEmptiesTheSelection()
{
    ActionsHarness h;
    h.load(Json::array({manageable(u"a1"_s)}));
    h.state->setLayout(StorageLayout::list);
    h.state->togglePageSelection(true);
    QCOMPARE(h.state->selectedIds().size(), 1);
    h.state->setLayout(StorageLayout::grid);
    QVERIFY(h.state->selectedIds().isEmpty());
}

// The test class is declared in this source file, so its generated moc code is included right
// below; without it the slots and the meta-object would be missing at link time.
QTEST_MAIN(TestStorageActions)
#include "tst_storage_actions.moc"
