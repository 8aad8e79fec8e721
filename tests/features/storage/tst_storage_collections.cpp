/*
 * Drives the storage page's collection features against a fake HTTP service: creating and deleting
 * collections, and moving an artifact into or out of one. A test loads artifacts and collections
 * into the page state, routes the answers it needs and asks the page state to open a sheet. The
 * harness's prompts catch the sheet's state, so the test can call it directly and compare the
 * recorded requests with the sheet's lists, the page's lists and the toasts. The later view tests
 * put the same states into real widgets and work them with keys and presses; the last one takes
 * screenshots.
 */
#include "storage_page_harness.h"
#include "storage_sheet_window.h"

#include "features/storage/storage_manage_collections_sheet.h"
#include "features/storage/storage_manage_collections_sheet_state.h"
#include "features/storage/storage_membership_sheet.h"
#include "features/storage/storage_membership_sheet_state.h"

#include "core/detached_task.h"
#include "platform/desktop/modal_select_field.h"

#include "support/button_drive.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The name is derived from the id, so "c1" becomes "Name c1"; the deletion test expects that text
// in its confirmation. The defaults describe an empty personal collection that the user may
// manage.
Json collectionJson(const QString &id,
                    const QString &ownerType = u"user"_s,
                    qint64 count = 0,
                    bool canManage = true)
{
    return {{"id", id.toStdString()},
            {"name", (u"Name "_s + id).toStdString()},
            {"ownerType", ownerType.toStdString()},
            {"artifactCount", count},
            {"canManage", canManage}};
}

// Starts from the harness's stock artifact and replaces the two fields the membership rules depend
// on: its access scope and the collections it is in.
Json inCollections(const QString &id, const QStringList &collectionIds, const QString &scope)
{
    Json artifact = StoragePageHarness::artifact(id);
    artifact["accessScope"] = scope.toStdString();
    // Starting from an explicit array keeps an empty list as [] in the JSON; a default Json value
    // would be null.
    Json ids = Json::array();
    for (const QString &each : collectionIds)
        ids.push_back(each.toStdString());
    artifact["collectionIds"] = ids;
    return artifact;
}

// A page state whose sheets stay with the test: the prompts keep the sheet states they are
// given, and closing a sheet is dropping its state.
struct CollectionsHarness : StoragePageHarness
{
    // Installs prompts that record instead of showing anything. The lambdas capture this, so the
    // harness has to stay at one address for as long as the page state can call them.
    explicit CollectionsHarness(const QString &role = u"owner"_s) : StoragePageHarness(true, role)
    {
        state->setShowMessage([this](const QString &message) { toasts.append(message); });
        StorageActionPrompts prompts;
        // Logs each question as "label: message" and answers with the current confirmAnswer, which
        // a test may therefore change after construction.
        prompts.confirm = [this](QString message, QString label) -> QCoro::Task<bool> {
            asked.append(label + u": "_s + message);
            const bool answer = confirmAnswer;
            co_return answer;
        };
        // Finishes as soon as the sheet state is stored, so awaiting manageCollections() returns
        // with the sheet still open in manager.
        prompts.showManageCollections =
            [this](std::unique_ptr<ManageCollectionsSheetState> sheet) -> QCoro::Task<> {
            manager = std::move(sheet);
            ++managerOpened;
            co_return;
        };
        // Works like the manager prompt: the state is kept in membership and the await ends at
        // once.
        prompts.showMembership =
            [this](std::unique_ptr<StorageMembershipSheetState> sheet) -> QCoro::Task<> {
            membership = std::move(sheet);
            co_return;
        };
        // Answers as a user who picks no collection.
        prompts.chooseCollection =
            [](QList<StorageCollection>) -> QCoro::Task<std::optional<StorageCollection>> {
            co_return std::nullopt;
        };
        state->setPrompts(std::move(prompts));
    }

    // Drops both sheet states while the base class, and with it the page state they were opened
    // from, still exists.
    ~CollectionsHarness()
    {
        manager.reset();
        membership.reset();
    }

    // Both routes have to be in place before retry(), which starts the listing. The collections
    // are loaded once that has settled, so a test begins with both lists filled. The routes stay
    // registered, so a later reload gets the same artifacts again, whatever the test changed in
    // between.
    void load(const Json &artifacts, const Json &collections)
    {
        session.service.route(
            "GET", "/api/artifact-collections", FakeResponse::json({{"collections", collections}}));
        session.service.route("GET", "/api/artifacts", FakeResponse::json(listing(artifacts)));
        state->retry();
        QVERIFY(settle());
        awaitTask(state->loadCollections());
    }

    // Returns a copy of the page's current entry, so call it again after a change to see the new
    // values. An id that isn't listed gives a default-constructed artifact.
    StorageArtifact loaded(const QString &id) const
    {
        for (const StorageArtifact &artifact : state->artifacts()) {
            if (artifact.id == id)
                return artifact;
        }
        return {};
    }

    // Reads the page's own list, not a sheet's. -1 marks an unknown collection, which keeps it
    // apart from a real count of 0.
    qint64 countOf(const QString &collectionId) const
    {
        for (const StorageCollection &collection : state->collections()) {
            if (collection.id == collectionId)
                return collection.artifactCount;
        }
        return -1;
    }

    QStringList toasts;
    QStringList asked;
    bool confirmAnswer = true;
    // Counted as well as stored, so a test can check that the manager opened exactly once.
    int managerOpened = 0;
    // Null until the matching prompt has run. The view tests move these states into widgets, which
    // leaves them null again.
    std::unique_ptr<ManageCollectionsSheetState> manager;
    std::unique_ptr<StorageMembershipSheetState> membership;
};

// Keeps the order of the list, which the tests compare along with the ids.
QStringList idsOf(const QList<StorageCollection> &collections)
{
    QStringList ids;
    for (const StorageCollection &collection : collections)
        ids.append(collection.id);
    return ids;
}

} // namespace

// Each test function builds its own harness, so routes, recorded requests and toasts don't carry
// over from one data row to the next.
class TestStorageCollections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeSelectorOnlyForAnAdmin_data();
    void typeSelectorOnlyForAnAdmin();
    void creationGoesFirstInBothLists();
    void deletion_data();
    void deletion();
    void membershipRules_data();
    void membershipRules();
    void countsStayInRange_data();
    void countsStayInRange();
    void removalFromTheFilteringCollectionDropsTheArtifact();
    void changeAfterTheSheetClosedTouchesNothing();
    void failedChangeIsAToastAndKeepsTheBox();
    void withoutManageableCollectionTheManagerOpens();
    void bulkSetCollectionsWithoutOneOpensTheManager();
    void managerSheetView();
    void membershipSheetView_data();
    void membershipSheetView();
    void screenshots();
};

// The sent column has two uses: it is the owner type the fake server answers with and the one
// expected in the request. Of the three roles here, owner is treated like member; admin alone gets
// the choice.
void TestStorageCollections::typeSelectorOnlyForAnAdmin_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("sent");
    QTest::newRow("admin") << u"admin"_s << true << u"tenant"_s;
    QTest::newRow("owner") << u"owner"_s << false << u"user"_s;
    QTest::newRow("member") << u"member"_s << false << u"user"_s;
}

void TestStorageCollections::typeSelectorOnlyForAnAdmin()
{
    QFETCH(QString, role);
    QFETCH(bool, offered);
    QFETCH(QString, sent);
    CollectionsHarness h(role);
    h.load(Json::array(), Json::array());
    h.session.service.route(
        "POST",
        "/api/artifact-collections",
        FakeResponse::json({{"collection", collectionJson(u"made"_s, sent)}}, 201));
    awaitTask(h.state->manageCollections());
    QVERIFY(h.manager);
    QCOMPARE(h.manager->canCreateOrganizationCollections(), offered);
    // Tried for every role. For owner and member the call has no effect and the type stays "user",
    // so the rule holds in the state and doesn't depend on a hidden selector.
    h.manager->setOwnerType(u"tenant"_s);
    QCOMPARE(h.manager->ownerType(), sent);
    QVERIFY(awaitTask(h.manager->createCollection(u"Team"_s)));
    const QList<RecordedRequest> posts =
        h.session.service.requests("POST", "/api/artifact-collections");
    // The request body is what proves the type, because the answer was built from the expected
    // value.
    QCOMPARE(posts.size(), 1);
    QCOMPARE(QString::fromStdString(posts.constFirst().json().value("ownerType", "")), sent);
}

// Creation has to update two separate lists, the sheet's and the page's, and put the new entry
// ahead of the existing c1 in both.
void TestStorageCollections::creationGoesFirstInBothLists()
{
    CollectionsHarness h;
    h.load(Json::array(), Json::array({collectionJson(u"c1"_s)}));
    h.session.service.route("POST",
                            "/api/artifact-collections",
                            FakeResponse::json({{"collection", collectionJson(u"made"_s)}}, 201));
    awaitTask(h.state->manageCollections());
    // The surrounding blanks are there to be trimmed: the request below carries "Fresh".
    QVERIFY(awaitTask(h.manager->createCollection(u"  Fresh  "_s)));
    QCOMPARE(idsOf(h.manager->collections()), (QStringList{u"made"_s, u"c1"_s}));
    QCOMPARE(idsOf(h.state->collections()), (QStringList{u"made"_s, u"c1"_s}));
    QCOMPARE(h.manager->message(), ManageCollectionsSheetState::Message::created);
    const RecordedRequest post =
        h.session.service.requests("POST", "/api/artifact-collections").constFirst();
    QCOMPARE(QString::fromStdString(post.json().value("name", "")), u"Fresh"_s);
    // Blanks create nothing.
    QVERIFY(!awaitTask(h.manager->createCollection(u"   "_s)));
    // Still the one request from the first creation, so the blank name was turned down before
    // anything was sent.
    QCOMPARE(h.session.service.requests("POST", "/api/artifact-collections").size(), 1);
}

// A reload is expected in one case: the deleted c1 is also the active filter. With c2 as the
// filter, with none, or with the confirmation refused, the listing isn't fetched again.
void TestStorageCollections::deletion_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("the filtering collection") << true << u"c1"_s << true;
    QTest::newRow("while another filters") << true << u"c2"_s << false;
    QTest::newRow("without a filter") << true << QString() << false;
    QTest::newRow("refused") << false << u"c1"_s << false;
}

void TestStorageCollections::deletion()
{
    QFETCH(bool, confirm);
    QFETCH(QString, filter);
    QFETCH(bool, reloads);
    CollectionsHarness h;
    h.load(Json::array({inCollections(u"a1"_s, {u"c1"_s, u"c2"_s}, u"owner"_s)}),
           Json::array({collectionJson(u"c1"_s), collectionJson(u"c2"_s)}));
    // Setting a filter fetches a listing of its own. Settling here keeps that fetch out of
    // listingsBefore.
    if (!filter.isEmpty()) {
        h.state->setCollectionFilter(filter);
        QVERIFY(h.settle());
    }
    h.session.service.route("DELETE", "/api/artifact-collections/c1", FakeResponse::json({}));
    h.confirmAnswer = confirm;
    const qsizetype listingsBefore = h.listings().size();
    awaitTask(h.state->manageCollections());
    // The first entry is c1, in the order it was loaded. The call asks for confirmation, sends the
    // DELETE if the answer is yes, and then takes c1 out of both lists.
    awaitTask(h.manager->deleteCollection(h.manager->collections().constFirst()));
    QCOMPARE(h.asked,
             QStringList{u"Delete collection: Delete “Name c1”? Artifacts inside it will not be "
                         "deleted."_s});
    // Holds for a refusal as well: the sheet is usable again and shows no message, since a
    // successful deletion is silent too.
    QVERIFY(!h.manager->busy());
    QCOMPARE(h.manager->message(), ManageCollectionsSheetState::Message::none);
    const QStringList left = confirm ? QStringList{u"c2"_s} : QStringList{u"c1"_s, u"c2"_s};
    QCOMPARE(idsOf(h.manager->collections()), left);
    QCOMPARE(idsOf(h.state->collections()), left);
    QCOMPARE(h.session.service.requests("DELETE", "/api/artifact-collections/c1").size(),
             confirm ? 1 : 0);
    // Lets a reload that the deletion started finish, so the difference in the next check is
    // complete.
    QVERIFY(h.settle());
    QCOMPARE(h.listings().size() - listingsBefore, reloads ? 1 : 0);
    // Deleting the filtering collection also clears the filter; otherwise the filter stays as it
    // was set.
    if (reloads)
        QVERIFY(!h.state->collectionId());
    else if (!filter.isEmpty())
        QCOMPARE(h.state->collectionId(), std::optional<QString>(filter));
    // Without a reload the page has to edit the artifact it already holds: [c1, c2] becomes [c2].
    // The reload case is left out because the fake listing still names c1.
    if (confirm && !reloads)
        QCOMPARE(h.loaded(u"a1"_s).collectionIds, QStringList{u"c2"_s});
}

// An artifact with scope "owner" fits a personal collection but not a tenant one; one with scope
// "tenant" fits a tenant collection.
void TestStorageCollections::membershipRules_data()
{
    QTest::addColumn<QString>("accessScope");
    QTest::addColumn<QString>("ownerType");
    QTest::addColumn<bool>("changeable");
    QTest::newRow("own artifact, personal collection") << u"owner"_s << u"user"_s << true;
    QTest::newRow("own artifact, organisation collection") << u"owner"_s << u"tenant"_s << false;
    QTest::newRow("shared artifact, organisation collection") << u"tenant"_s << u"tenant"_s << true;
}

// c2 is there to be filtered out, as its canManage is false. c1 is offered in every row, and the
// row decides whether it can be changed.
void TestStorageCollections::membershipRules()
{
    QFETCH(QString, accessScope);
    QFETCH(QString, ownerType);
    QFETCH(bool, changeable);
    CollectionsHarness h;
    h.load(Json::array({inCollections(u"a1"_s, {}, accessScope)}),
           Json::array({collectionJson(u"c1"_s, ownerType, 3),
                        collectionJson(u"c2"_s, u"user"_s, 0, false)}));
    h.session.service.route(
        "PUT", "/api/artifact-collections/c1/artifacts/a1", FakeResponse::json({}));
    awaitTask(h.state->manageArtifactCollections(h.loaded(u"a1"_s)));
    QVERIFY(h.membership);
    // Only what the user may manage is offered.
    QCOMPARE(idsOf(h.membership->collections()), QStringList{u"c1"_s});
    QCOMPARE(h.membership->canChange(h.membership->collections().constFirst()), changeable);
    // Called even where the change isn't allowed. Then no PUT goes out, the membership stays off
    // and the count stays at 3; where it is allowed, the count goes from 3 to 4.
    awaitTask(h.membership->setIncluded(u"c1"_s, true));
    QCOMPARE(h.session.service.requests("PUT", "/api/artifact-collections/c1/artifacts/a1").size(),
             changeable ? 1 : 0);
    QCOMPARE(h.membership->isMember(u"c1"_s), changeable);
    QCOMPARE(h.loaded(u"a1"_s).collectionIds, changeable ? QStringList{u"c1"_s} : QStringList());
    QCOMPARE(h.countOf(u"c1"_s), changeable ? 4 : 3);
    // A pending id left behind would mean a change still counts as running, so it has to be clear
    // on both paths.
    QVERIFY(!h.membership->pendingCollectionId());
}

// Removing from 0 stays at 0 instead of going to -1, and adding at 2147483648 stays there; 5 less
// one gives 4. The qint64 casts are needed because row values must match the column type exactly,
// and the top value is too large for a signed 32-bit int.
void TestStorageCollections::countsStayInRange_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<bool>("add");
    QTest::addColumn<qint64>("after");
    QTest::newRow("removed from an empty count") << qint64(0) << false << qint64(0);
    QTest::newRow("added at the top") << qint64(2147483648) << true << qint64(2147483648);
    QTest::newRow("removed") << qint64(5) << false << qint64(4);
}

void TestStorageCollections::countsStayInRange()
{
    QFETCH(qint64, count);
    QFETCH(bool, add);
    QFETCH(qint64, after);
    CollectionsHarness h;
    // The artifact starts on the opposite side of the change, outside c1 when adding and inside it
    // when removing, so setIncluded() has something to do.
    h.load(Json::array(
               {inCollections(u"a1"_s, add ? QStringList() : QStringList{u"c1"_s}, u"owner"_s)}),
           Json::array({collectionJson(u"c1"_s, u"user"_s, count)}));
    // Both directions use the same path; the method alone tells joining from leaving.
    h.session.service.route(add ? "PUT" : "DELETE",
                            "/api/artifact-collections/c1/artifacts/a1",
                            FakeResponse::json({}));
    awaitTask(h.state->manageArtifactCollections(h.loaded(u"a1"_s)));
    awaitTask(h.membership->setIncluded(u"c1"_s, add));
    QCOMPARE(h.countOf(u"c1"_s), after);
    // The sheet keeps the counts of its opening.
    QCOMPARE(h.membership->collections().constFirst().artifactCount, count);
}

// The fake listing still contains a1, so its disappearance comes from the page dropping it under
// the active filter, not from fresh data. The count follows, from 2 to 1.
void TestStorageCollections::removalFromTheFilteringCollectionDropsTheArtifact()
{
    CollectionsHarness h;
    h.load(Json::array({inCollections(u"a1"_s, {u"c1"_s}, u"owner"_s),
                        inCollections(u"a2"_s, {u"c1"_s}, u"owner"_s)}),
           Json::array({collectionJson(u"c1"_s, u"user"_s, 2)}));
    h.state->setCollectionFilter(u"c1"_s);
    QVERIFY(h.settle());
    h.session.service.route(
        "DELETE", "/api/artifact-collections/c1/artifacts/a1", FakeResponse::json({}));
    awaitTask(h.state->manageArtifactCollections(h.loaded(u"a1"_s)));
    awaitTask(h.membership->setIncluded(u"c1"_s, false));
    QCOMPARE(h.shownIds(), QStringList{u"a2"_s});
    QCOMPARE(h.countOf(u"c1"_s), 1);
}

// The server accepts the change, but the sheet is gone by the time it answers. The page must then
// keep its count and memberships and show no toast.
void TestStorageCollections::changeAfterTheSheetClosedTouchesNothing()
{
    CollectionsHarness h;
    h.load(Json::array({inCollections(u"a1"_s, {}, u"owner"_s)}),
           Json::array({collectionJson(u"c1"_s, u"user"_s, 1)}));
    FakeResponse slow = FakeResponse::json({});
    // Long enough to close the sheet between the arrival of the request and its answer.
    slow.delayMs = 200;
    h.session.service.route("PUT", "/api/artifact-collections/c1/artifacts/a1", slow);
    awaitTask(h.state->manageArtifactCollections(h.loaded(u"a1"_s)));
    bool done = false;
    // Not awaited, because the sheet has to be closed while the call is running. The done flag
    // shows that the coroutine still finishes after its sheet state is destroyed.
    QCoro::connect(h.membership->setIncluded(u"c1"_s, true), h.state, [&done] { done = true; });
    // Closing has to wait until the request has really gone out; otherwise the test would cover a
    // change that was never sent.
    QTRY_COMPARE(
        h.session.service.requests("PUT", "/api/artifact-collections/c1/artifacts/a1").size(), 1);
    h.membership.reset();
    QTRY_VERIFY(done);
    // Gives any late update time to land before the checks that nothing changed.
    QTest::qWait(50);
    QCOMPARE(h.countOf(u"c1"_s), 1);
    QVERIFY(h.loaded(u"a1"_s).collectionIds.isEmpty());
    QVERIFY(h.toasts.isEmpty());
}

void TestStorageCollections::failedChangeIsAToastAndKeepsTheBox()
{
    CollectionsHarness h;
    h.load(Json::array({inCollections(u"a1"_s, {}, u"owner"_s)}),
           Json::array({collectionJson(u"c1"_s, u"user"_s, 1)}));
    h.session.service.route("PUT",
                            "/api/artifact-collections/c1/artifacts/a1",
                            FakeResponse::error(500, u"boom"_s, u"Server message"_s));
    awaitTask(h.state->manageArtifactCollections(h.loaded(u"a1"_s)));
    awaitTask(h.membership->setIncluded(u"c1"_s, true));
    // The toast is the page's general text; the "Server message" from the 500 answer isn't shown.
    QCOMPARE(h.toasts, QStringList{u"The action failed. Please try again."_s});
    QVERIFY(!h.membership->isMember(u"c1"_s));
    // With the pending id cleared, the failure doesn't leave the sheet locked.
    QVERIFY(!h.membership->pendingCollectionId());
    QCOMPARE(h.countOf(u"c1"_s), 1);
}

// A collection exists, but the user can't manage it, which counts the same as having none: the
// manager opens instead of an empty membership sheet.
void TestStorageCollections::withoutManageableCollectionTheManagerOpens()
{
    CollectionsHarness h;
    h.load(Json::array({inCollections(u"a1"_s, {}, u"owner"_s)}),
           Json::array({collectionJson(u"c1"_s, u"tenant"_s, 1, false)}));
    awaitTask(h.state->manageArtifactCollections(h.loaded(u"a1"_s)));
    QCOMPARE(h.managerOpened, 1);
    QVERIFY(!h.membership);
}

void TestStorageCollections::bulkSetCollectionsWithoutOneOpensTheManager()
{
    CollectionsHarness h;
    h.load(Json::array({inCollections(u"a1"_s, {}, u"owner"_s)}), Json::array());
    h.state->setLayout(StorageLayout::list);
    h.state->togglePageSelection(true);
    // Forgets the requests made while loading, so the zero below speaks for the bulk action alone.
    h.session.service.clearRequests();
    awaitTask(h.state->bulkCollections());
    QCOMPARE(h.managerOpened, 1);
    QCOMPARE(h.session.service.requestCount(), 0);
}

void TestStorageCollections::managerSheetView()
{
    CollectionsHarness h(u"admin"_s);
    h.load(Json::array(),
           Json::array({collectionJson(u"c1"_s, u"user"_s, 2),
                        collectionJson(u"c2"_s, u"tenant"_s, 0, false)}));
    h.session.service.route("POST",
                            "/api/artifact-collections",
                            FakeResponse::json({{"collection", collectionJson(u"made"_s)}}, 201));
    awaitTask(h.state->manageCollections());
    SheetWindow w;
    // The widget takes over the sheet state, so h.manager is null from here on.
    auto *sheet = new StorageManageCollectionsSheet(std::move(h.manager), w.home);
    sheet->show();
    QVERIFY(sheet->typeField()->isVisibleTo(sheet));
    QVERIFY(sheet->deleteButton(u"c1"_s));
    // c2 came with canManage false, so it is listed without a delete button.
    QVERIFY(!sheet->deleteButton(u"c2"_s));
    QVERIFY(!sheet->emptyLabel()->isVisibleTo(sheet));
    sheet->nameField()->setFocus();
    // 170 characters are typed and 160 are kept, which the counter shows as "160/160".
    QTest::keyClicks(sheet->nameField(), QString(170, u'x'));
    QCOMPARE(sheet->nameField()->text().size(), 160);
    QCOMPARE(sheet->counter()->text(), u"160/160"_s);
    sheet->nameField()->clear();
    QTest::keyClicks(sheet->nameField(), u"Launch"_s);
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // The key press only starts the creation, so the request and the message are waited for.
    QTRY_COMPARE(h.session.service.requests("POST", "/api/artifact-collections").size(), 1);
    QTRY_COMPARE(sheet->messageLabel()->text(), u"Collection created."_s);
    QVERIFY(sheet->nameField()->text().isEmpty());
    QVERIFY(sheet->deleteButton(u"made"_s));
    // A screen reader's press deletes as a click does, behind the confirmation.
    h.session.service.route("DELETE", "/api/artifact-collections/c1", FakeResponse::json({}));
    QVERIFY(ButtonDrive::drive(sheet->deleteButton(u"c1"_s), u"press action"_s));
    QTRY_COMPARE(h.session.service.requests("DELETE", "/api/artifact-collections/c1").size(), 1);
    QTRY_VERIFY(!sheet->deleteButton(u"c1"_s));
    // Exactly one question was asked, so the press went through the confirmation and creating
    // asked nothing.
    QCOMPARE(h.asked.size(), 1);
    // The name field was emptied by the successful creation, so this press submits an empty name.
    QVERIFY(ButtonDrive::drive(sheet->createButton(), u"press action"_s));
    // An empty name creates nothing.
    QTest::qWait(20);
    QCOMPARE(h.session.service.requests("POST", "/api/artifact-collections").size(), 1);
    // Deleted while the window and the harness still exist; both are locals that go when the test
    // returns.
    delete sheet;
}

// One row for each way ButtonDrive can work a control, so they all have to give the same result.
void TestStorageCollections::membershipSheetView_data()
{
    QTest::addColumn<QString>("way");
    for (const QString &way : ButtonDrive::ways())
        QTest::newRow(qPrintable(way)) << way;
}

void TestStorageCollections::membershipSheetView()
{
    QFETCH(QString, way);
    CollectionsHarness h;
    h.load(Json::array({inCollections(u"a1"_s, {u"c2"_s}, u"owner"_s)}),
           Json::array({collectionJson(u"c1"_s, u"user"_s, 2),
                        collectionJson(u"c2"_s, u"user"_s, 1),
                        collectionJson(u"t1"_s, u"tenant"_s, 4)}));
    FakeResponse slow = FakeResponse::json({});
    // The delay keeps the change pending long enough to see the spinner and the locked boxes.
    slow.delayMs = 150;
    h.session.service.route("PUT", "/api/artifact-collections/c1/artifacts/a1", slow);
    awaitTask(h.state->manageArtifactCollections(h.loaded(u"a1"_s)));
    SheetWindow w;
    auto *sheet = new StorageMembershipSheet(std::move(h.membership), w.home);
    sheet->show();
    QVERIFY(!sheet->checkBox(u"c1"_s)->isChecked());
    QVERIFY(sheet->checkBox(u"c2"_s)->isChecked());
    // t1 belongs to the tenant and a1 has scope "owner", so the box is shown but can't be used.
    QVERIFY(!sheet->checkBox(u"t1"_s)->isEnabled());
    QVERIFY(ButtonDrive::drive(sheet->checkBox(u"c1"_s), way));
    QTRY_VERIFY(sheet->showsSpinner(u"c1"_s));
    // One pending change locks the other boxes too; c2 comes back once the spinner is gone.
    QVERIFY(!sheet->checkBox(u"c2"_s)->isEnabled());
    QTRY_VERIFY(!sheet->showsSpinner(u"c1"_s));
    QVERIFY(sheet->checkBox(u"c1"_s)->isChecked());
    QVERIFY(sheet->checkBox(u"c2"_s)->isEnabled());
    // The new membership is added at the end, so c1 follows c2 although c1 is listed first in the
    // sheet.
    QCOMPARE(h.loaded(u"a1"_s).collectionIds, (QStringList{u"c2"_s, u"c1"_s}));
    delete sheet;
}

void TestStorageCollections::screenshots()
{
    // Two languages times two brightnesses make four rounds, each with a fresh harness and window
    // and two pictures.
    for (const bool chinese : {false, true}) {
        for (const VantleBrightness brightness :
             {VantleBrightness::Light, VantleBrightness::Dark}) {
            CollectionsHarness h(u"admin"_s);
            h.load(Json::array({inCollections(u"a1"_s, {u"c2"_s}, u"owner"_s)}),
                   Json::array({collectionJson(u"c1"_s, u"user"_s, 2),
                                collectionJson(u"c2"_s, u"user"_s, 1),
                                collectionJson(u"t1"_s, u"tenant"_s, 4)}));
            SheetWindow w(chinese ? AppStrings::chinese() : AppStrings::english(), brightness);
            const QString suffix =
                (brightness == VantleBrightness::Dark ? u"dark-"_s : u"light-"_s) +
                (chinese ? u"zh"_s : u"en"_s);
            // Each in its modal, as the window shows it.
            StorageActionPrompts prompts;
            // These replace the recording prompts. They hold w by reference and w is destroyed
            // before h, so each round has to close its sheets before it ends.
            prompts.showManageCollections =
                [&w](std::unique_ptr<ManageCollectionsSheetState> sheet) {
                    return StorageManageCollectionsSheet::open(w.home, std::move(sheet));
                };
            prompts.showMembership = [&w](std::unique_ptr<StorageMembershipSheetState> sheet) {
                return StorageMembershipSheet::open(w.home, std::move(sheet));
            };
            h.state->setPrompts(std::move(prompts));
            // Runs detached so that the test can go on to photograph the open sheet and pop it.
            runDetached(h.state->manageCollections(), u"manager shot"_s);
            QVERIFY(w.wait<StorageManageCollectionsSheet>());
            QTest::qWait(50);
            w.shot(&w.window, u"manage-collections-"_s + suffix);
            w.navigator->pop();
            // The next sheet opens only when this one is really gone, so the second picture shows
            // a single modal.
            QTRY_VERIFY(!w.window.findChild<StorageManageCollectionsSheet *>());
            runDetached(h.state->manageArtifactCollections(h.loaded(u"a1"_s)),
                        u"membership shot"_s);
            QVERIFY(w.wait<StorageMembershipSheet>());
            QTest::qWait(50);
            w.shot(&w.window, u"membership-"_s + suffix);
            w.navigator->pop();
            QTRY_VERIFY(!w.window.findChild<StorageMembershipSheet *>());
        }
    }
}

// Starts a full GUI application, which the widgets need.
QTEST_MAIN(TestStorageCollections)
#include "tst_storage_collections.moc"
