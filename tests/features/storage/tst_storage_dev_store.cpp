/*
 * Checks the development service's artifact store through the storage service: which artifacts
 * each listing returns, how pages and sorting hold together, and how edits, shares, collections
 * and uploads change later reads. The seed is read once and installed into a service by init(),
 * which decides for each test whether the store may be reused. The helpers restate the listing
 * rules and the sort order on the client side, so the store's answers are compared with a second
 * statement of the rules and not just with counts. Tests that write usually read back through a
 * separate call, since a correct reply alone would not prove that the store changed.
 */
#include "storage_seed.h"
#include "storage_service_fixture.h"

#include <QFile>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// Test data columns carry their values as Qt metatypes, so these types have to be known to that
// system. The macro specialises a Qt template and therefore stands outside the anonymous
// namespace.
Q_DECLARE_METATYPE(StorageView)
Q_DECLARE_METATYPE(StorageSortField)
Q_DECLARE_METATYPE(StorageSortDirection)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Callers fill this with designated initialisers, which must follow the order of the fields, so
// moving a field breaks those calls. An empty one asks for all active artifacts, newest first.
struct Listing
{
    StorageView view = StorageView::all;
    StorageSortField field = StorageSortField::updated;
    StorageSortDirection direction = StorageSortDirection::descending;
    // More than the 38 active artifacts of the personal organisation, so a default listing asks
    // for them all in one page.
    int limit = 100;
    QString query;
    std::optional<QString> collectionId;
};

// Every page of a listing, in order.
QCoro::Task<QList<StorageArtifact>> walk(StorageService &storage, Listing listing)
{
    // The listing is a by-value parameter, so the coroutine keeps its own copy while suspended and
    // callers can pass a temporary. The service is held by reference and has to outlive the task.
    QList<StorageArtifact> all;
    std::optional<QString> cursor;
    // The cap turns a cursor that never runs out into a wrong count in the test instead of an
    // endless loop.
    for (int page = 0; page < 100; ++page) {
        QCoro::Task<StorageArtifactPage> request = storage.loadArtifacts(listing.view,
                                                                         listing.field,
                                                                         listing.direction,
                                                                         listing.limit,
                                                                         listing.query,
                                                                         listing.collectionId,
                                                                         cursor);
        const StorageArtifactPage loaded = co_await std::move(request);
        all += loaded.artifacts;
        cursor = loaded.nextCursor;
        if (!cursor)
            break;
    }
    co_return all;
}

// The rules the page applies to an artifact after an edit; the store's listing must agree.
bool matchesView(const StorageArtifact &artifact, StorageView view)
{
    // Archived and deleted artifacts belong to their own view alone. Every other view demands the
    // active state, so an archived favourite does not appear among the favourites.
    const QString lifecycle = view == StorageView::archived  ? u"archived"_s
                              : view == StorageView::deleted ? u"deleted"_s
                                                             : u"active"_s;
    if (artifact.lifecycleState != lifecycle)
        return false;
    // This says how the user came to hold the artifact, and the mine, organization and shared
    // views are told apart by it.
    const QString &holding = artifact.permissions.source;
    switch (view) {
    case StorageView::favorites:
        return artifact.userState.favorited;
    case StorageView::mine:
        return holding == u"owner";
    case StorageView::organization:
        return holding == u"tenant" || holding == u"resource";
    case StorageView::shared:
        return holding == u"grant";
    case StorageView::uploads:
        // An artifact without a source is in neither the uploads nor the workspace view.
        return artifact.source && artifact.source->isUpload();
    case StorageView::workspace:
        return artifact.source && artifact.source->isWorkspaceOutput();
    // All, archived and deleted end up here, as the lifecycle check above has already settled
    // them.
    default:
        return true;
    }
}

StorageUploadFile fileOf(StorageServiceFixture &f, const QString &name, qint64 size)
{
    QFile file(f.filePath(name));
    // QVERIFY returns without a value and so cannot be used in a function that returns one, hence
    // the abort.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(name));
    // The bytes can start uninitialised because the loop sets every one of them.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    file.write(bytes);
    return StorageUploadFile::fromPath(file.fileName());
}

QStringList idsOf(const QList<StorageArtifact> &artifacts)
{
    // The order is kept, so two listings can be compared as sequences.
    QStringList ids;
    for (const StorageArtifact &artifact : artifacts)
        ids.append(artifact.id);
    return ids;
}

// -1, 0 or 1 by the sort field.
int compareBy(StorageSortField field, const StorageArtifact &a, const StorageArtifact &b)
{
    // Built on less-than alone, so the same lambda serves strings, numbers and times. Neither side
    // being less counts as equal.
    const auto sign = [](const auto &left, const auto &right) {
        return left < right ? -1 : right < left ? 1 : 0;
    };
    const auto bytes = [](const StorageArtifact &artifact) {
        // An artifact without a version sorts as if it had 0 bytes.
        return artifact.version ? artifact.version->bytes : 0;
    };
    const auto category = [](const StorageArtifact &artifact) {
        // A missing source gives an empty category, which sorts before any other.
        return artifact.source ? artifact.source->category : QString();
    };
    switch (field) {
    case StorageSortField::name:
        // Titles are compared in lower case, so capitals do not affect the order.
        return sign(a.title.toLower(), b.title.toLower());
    case StorageSortField::type:
        return sign(a.kind, b.kind);
    case StorageSortField::size:
        return sign(bytes(a), bytes(b));
    case StorageSortField::source:
        return sign(category(a), category(b));
    case StorageSortField::updated:
        return sign(a.updatedAt, b.updatedAt);
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return 0;
}

} // namespace

// The development service's artifact store, read through the storage service.
class TestStorageDevStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // Qt Test pairs each function ending in _data with the test of the same name and runs that
    // test, with init() before it, once for every row.
    void viewRules_data();
    void viewRules();
    void cursorWalk_data();
    void cursorWalk();
    void organisationsSeeOnlyTheirOwn();
    void mutationsChangeTheStore();
    void sharingAndCollections();
    void badListingsAreRefused();
    void uploadsAreScannedAfterAFewReads_data();
    void uploadsAreScannedAfterAFewReads();
    void sessionUploadInMebibyteParts();
    void replacementAddsAVersion();
    void sessionsAreListedAndRemoved();

private:
    // Loaded once and used for each new store, so every store starts from the same data.
    nlohmann::ordered_json m_seed;
    std::unique_ptr<StorageServiceFixture> m_fixture;
    // True while the store in m_fixture has been used by reading tests alone. init() may keep the
    // store for another such test only then.
    bool m_readOnlyStore = false;
};

void TestStorageDevStore::initTestCase()
{
    // If this fails, Qt Test runs none of the tests.
    m_seed = storageSeed();
    QVERIFY(m_seed.is_object());
}

void TestStorageDevStore::init()
{
    // The tables only read, so their rows share one store (it draws every picture when it
    // starts); every other test gets a store of its own.
    const QByteArray test = QTest::currentTestFunction();
    const bool readOnly = test == "viewRules" || test == "cursorWalk";
    // The store is rebuilt if there is none yet, if this test writes, or if the last one did. The
    // first row of viewRules builds one, its later rows and those of cursorWalk keep it, and the
    // next test gets a new one.
    if (!m_fixture || !readOnly || !m_readOnlyStore) {
        m_fixture = std::make_unique<StorageServiceFixture>();
        StorageDevStore::installOn(m_fixture->service, m_seed);
    }
    // Recorded after the decision above, which needs the value left by the previous test.
    m_readOnlyStore = readOnly;
    // Done for reused stores as well, so no row depends on the organisation an earlier one left
    // selected.
    m_fixture->session.currentOrg = demoPersonalOrg();
    // A kept service still holds the requests of earlier rows, and cursorWalk expects an exact
    // number.
    m_fixture->service.clearRequests();
}

void TestStorageDevStore::viewRules_data()
{
    // Runs before init(), so the rows must not touch m_fixture.
    QTest::addColumn<StorageView>("view");
    QTest::addColumn<QString>("query");
    QTest::addColumn<std::optional<QString>>("collectionId");
    QTest::addColumn<int>("count");
    // A typed empty optional: the value streamed into a row must have exactly the column's type,
    // which std::nullopt does not.
    const std::optional<QString> none;
    // The next three rows divide these 38 by how they are held: 31 owned, 4 through the
    // organisation and 3 through grants.
    QTest::newRow("all") << StorageView::all << QString() << none << 38;
    QTest::newRow("mine") << StorageView::mine << QString() << none << 31;
    QTest::newRow("organization") << StorageView::organization << QString() << none << 4;
    QTest::newRow("shared") << StorageView::shared << QString() << none << 3;
    QTest::newRow("uploads") << StorageView::uploads << QString() << none << 9;
    // Together with the 9 uploads this makes 35, so at least three of the 38 active artifacts are
    // neither uploads nor workspace output.
    QTest::newRow("workspace") << StorageView::workspace << QString() << none << 26;
    QTest::newRow("favorites") << StorageView::favorites << QString() << none << 6;
    // The archived and deleted artifacts come on top of the 38, since the all view lists active
    // ones only.
    QTest::newRow("archived") << StorageView::archived << QString() << none << 4;
    QTest::newRow("deleted") << StorageView::deleted << QString() << none << 3;
    // Title and description, any case.
    QTest::newRow("search") << StorageView::all << u"  CAMPAIGN "_s << none << 2;
    // Part of a tag is enough for a match.
    QTest::newRow("search by tag") << StorageView::all << u"landsc"_s << none << 1;
    QTest::newRow("search finding nothing") << StorageView::all << u"zzz"_s << none << 0;
    QTest::newRow("collection") << StorageView::all << QString()
                                << std::optional(u"col-moodboard"_s) << 2;
    // View and collection narrow the listing together: an artifact must satisfy both.
    QTest::newRow("collection and view")
        << StorageView::favorites << QString() << std::optional(u"col-campaign"_s) << 2;
}

void TestStorageDevStore::viewRules()
{
    QFETCH(StorageView, view);
    QFETCH(QString, query);
    QFETCH(std::optional<QString>, collectionId);
    QFETCH(int, count);
    const QList<StorageArtifact> listed = awaitTask(
        walk(*m_fixture->storage, {.view = view, .query = query, .collectionId = collectionId}));
    // The count catches artifacts that are missing, and the loop below catches ones that should
    // not be there. Neither would be enough alone.
    QCOMPARE(listed.size(), count);
    // The same trimming and lower-casing the store must apply: the row with spaces and capitals is
    // looked for as "campaign".
    const QString needle = query.trimmed().toLower();
    for (const StorageArtifact &artifact : listed) {
        QVERIFY2(matchesView(artifact, view), qPrintable(artifact.id));
        if (collectionId)
            QVERIFY(artifact.collectionIds.contains(*collectionId));
        if (!needle.isEmpty()) {
            bool found = artifact.title.toLower().contains(needle) ||
                         artifact.description.toLower().contains(needle);
            for (const QString &tag : artifact.tags)
                found = found || tag.toLower().contains(needle);
            // A hit in the title, the description or any one tag is enough.
            QVERIFY2(found, qPrintable(artifact.id));
        }
    }
}

void TestStorageDevStore::cursorWalk_data()
{
    QTest::addColumn<StorageSortField>("field");
    QTest::addColumn<StorageSortDirection>("direction");
    for (StorageSortField field : allStorageSortFields()) {
        for (StorageSortDirection direction :
             {StorageSortDirection::ascending, StorageSortDirection::descending}) {
            // The row name is made of the wire values, so a failure names the field and direction
            // as they are sent.
            QTest::addRow("%s %s",
                          qPrintable(storageSortFieldWireValue(field)),
                          qPrintable(storageSortDirectionWireValue(direction)))
                << field << direction;
        }
    }
}

void TestStorageDevStore::cursorWalk()
{
    QFETCH(StorageSortField, field);
    QFETCH(StorageSortDirection, direction);
    const QList<StorageArtifact> paged =
        awaitTask(walk(*m_fixture->storage, {.field = field, .direction = direction, .limit = 7}));
    QCOMPARE(paged.size(), 38);
    const QStringList ids = idsOf(paged);
    // A set drops repeats, so 38 distinct ids among 38 artifacts means that no artifact was served
    // twice across page borders.
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 38);
    // Seven a page: the last of six pages holds the remaining three.
    QCOMPARE(m_fixture->service.requestCount(), 6);
    // compareBy gives -1 when the earlier artifact is the smaller, which is what ascending order
    // needs, so the test below looks for the negative of this value. Descending has -1 here and
    // looks for 1. Equal neighbours pass in both directions.
    const int wanted = direction == StorageSortDirection::ascending ? 1 : -1;
    for (qsizetype index = 1; index < paged.size(); ++index) {
        const int order = compareBy(field, paged[index - 1], paged[index]);
        QVERIFY2(order == 0 || order == -wanted,
                 qPrintable(paged[index - 1].id + u" before "_s + paged[index].id));
    }
    // The check above says nothing about the order of ties. Reading everything in one page must
    // give the same sequence, so ties have to be broken the same way whatever the page size.
    const QList<StorageArtifact> whole = awaitTask(
        walk(*m_fixture->storage, {.field = field, .direction = direction, .limit = 100}));
    QCOMPARE(idsOf(whole), ids);
}

void TestStorageDevStore::organisationsSeeOnlyTheirOwn()
{
    m_fixture->session.currentOrg = u"org-harbor-studio"_s;
    // An empty listing uses the defaults, so this is every active artifact of the organisation now
    // set on the session.
    const QList<StorageArtifact> harbor = awaitTask(walk(*m_fixture->storage, {}));
    QCOMPARE(harbor.size(), 5);
    for (const StorageArtifact &artifact : harbor)
        QVERIFY(artifact.id.startsWith(u"org-harbor-studio-"));
    const StorageArtifactPage page =
        awaitTask(m_fixture->storage->loadArtifacts(StorageView::all,
                                                    StorageSortField::updated,
                                                    StorageSortDirection::descending,
                                                    24,
                                                    u""_s,
                                                    std::nullopt,
                                                    std::nullopt));
    // Capabilities belong to the organisation: here direct sharing is allowed while uploads and
    // share links are not.
    QVERIFY(!page.capabilities.upload && page.capabilities.directShare &&
            !page.capabilities.linkShare);
    QCOMPARE(page.migrationState, u"indexing"_s);
    // Another organisation's artifact is not there, even by its id.
    const ApiRequestException failure =
        apiFailureOf(m_fixture->storage->loadArtifact(u"personal-001"_s));
    QCOMPARE(failure.statusCode(), std::optional<int>(404));

    m_fixture->session.currentOrg = u"org-kestrel-team"_s;
    const QList<StorageArtifact> team = awaitTask(walk(*m_fixture->storage, {}));
    QCOMPARE(team.size(), 5);
    for (const StorageArtifact &artifact : team)
        QVERIFY(artifact.id.startsWith(u"org-kestrel-team-"));

    m_fixture->session.currentOrg = u"org-nobody"_s;
    // An organisation the store does not know gets an empty listing and zero usage, not an error.
    QVERIFY(awaitTask(walk(*m_fixture->storage, {})).isEmpty());
    const StorageUsage usage = awaitTask(m_fixture->storage->loadUsage());
    QCOMPARE(usage.usedBytes, 0);
}

void TestStorageDevStore::mutationsChangeTheStore()
{
    StorageService &storage = *m_fixture->storage;
    // The steps below form a chain: each edit is given the artifact returned by the one before, so
    // their order matters.
    const StorageArtifact first = awaitTask(storage.loadArtifact(u"personal-001"_s));
    QCOMPARE(first.title, u"Harbor at dawn"_s);

    const StorageArtifact archived = awaitTask(storage.setLifecycle(first, u"archived"_s));
    QCOMPARE(archived.lifecycleState, u"archived"_s);
    // Strictly later: an edit has to move the time on, or the newest-first order would not reflect
    // it.
    QVERIFY(archived.updatedAt > first.updatedAt);
    // One artifact has moved from the active listing to the archive: 4 becomes 5 and 38 becomes
    // 37.
    QCOMPARE(awaitTask(walk(storage, {.view = StorageView::archived})).size(), 5);
    QCOMPARE(awaitTask(walk(storage, {.view = StorageView::all})).size(), 37);

    // Archived artifacts can still be renamed, and the spaces around the new title are dropped.
    const StorageArtifact renamed = awaitTask(storage.renameArtifact(archived, u" Dawn "_s));
    QCOMPARE(renamed.title, u"Dawn"_s);
    const StorageArtifact detailed = awaitTask(
        storage.updateArtifactDetails(renamed, u"tenant"_s, u"New words"_s, {u"x"_s}, u"Dawn"_s));
    QCOMPARE(detailed.accessScope, u"tenant"_s);
    QCOMPARE(detailed.tags, QStringList{u"x"_s});

    // The reply holds only the user's state, so the artifact is loaded again to see that the store
    // itself has changed.
    const StorageArtifactUserState state = awaitTask(storage.setFavorite(detailed, false));
    QVERIFY(!state.favorited);
    QVERIFY(!awaitTask(storage.loadArtifact(u"personal-001"_s)).userState.favorited);

    // Deleting moves to the trash, restoring brings it back, emptying the trash purges.
    awaitTask(storage.deleteArtifact(u"personal-001"_s));
    // Three seeded artifacts were in the trash already.
    QCOMPARE(awaitTask(walk(storage, {.view = StorageView::deleted})).size(), 4);
    awaitTask(storage.restoreArtifact(u"personal-001"_s));
    // The artifact was archived when it was deleted, yet restoring makes it active and does not
    // return it to the archive.
    QCOMPARE(awaitTask(storage.loadArtifact(u"personal-001"_s)).lifecycleState, u"active"_s);
    // The result is the number of artifacts purged. The restored one has left the trash, so just
    // the three seeded ones go, and a second call finds nothing and returns 0.
    QCOMPARE(awaitTask(storage.emptyTrash()), 3);
    QVERIFY(awaitTask(walk(storage, {.view = StorageView::deleted})).isEmpty());
    QCOMPARE(awaitTask(storage.emptyTrash()), 0);

    // What the user holds through a grant cannot be changed.
    const StorageArtifact shared = awaitTask(walk(storage, {.view = StorageView::shared})).first();
    QVERIFY(!shared.permissions.manage);
    QCOMPARE(apiFailureOf(storage.renameArtifact(shared, u"Mine now"_s)).statusCode(),
             std::optional<int>(403));
}

void TestStorageDevStore::sharingAndCollections()
{
    StorageService &storage = *m_fixture->storage;
    const StorageShareCreateResult invited = awaitTask(storage.inviteByEmail(
        u"personal-002"_s, true, u"friend@example.com"_s, std::nullopt, u"user"_s));
    // This address gets an invitation with a link to open, while the one below gets a direct
    // grant, which needs no link.
    QVERIFY(!invited.direct);
    QVERIFY(invited.url && invited.url->startsWith(m_fixture->service.baseUrl().toString()));
    const StorageShareCreateResult granted = awaitTask(storage.inviteByEmail(
        u"personal-002"_s, false, u"mira@kestrin.dev"_s, std::nullopt, u"user"_s));
    QVERIFY(granted.direct && !granted.url);
    const StorageShareCreateResult link =
        awaitTask(storage.createShareLink(u"personal-002"_s, true, std::nullopt, 3, u""_s, true));
    // The passcode comes back in the reply to the creation. The overview loaded below is checked
    // only for whether one is required.
    QVERIFY(link.url && link.passcode && !link.passcode->isEmpty());

    StorageShareOverview overview = awaitTask(storage.loadSharing(u"personal-002"_s));
    QCOMPARE(overview.grants.size(), 1);
    // A direct grant is live at once, as the sharing sheet lists it.
    QCOMPARE(overview.grants[0].status, u"accepted"_s);
    QCOMPARE(overview.invitations.size(), 1);
    QCOMPARE(overview.links.size(), 1);
    // This is the 3 passed when the link was created.
    QCOMPARE(overview.links[0].maxAccessCount, std::optional<qint64>(3));
    QVERIFY(overview.links[0].passcodeRequired);
    // Revoking needs the type of share as well as its id. The link stays in the overview with a
    // new status, so index 0 is still valid after the reload.
    awaitTask(storage.revokeShare(u"personal-002"_s, u"link"_s, overview.links[0].id));
    overview = awaitTask(storage.loadSharing(u"personal-002"_s));
    QCOMPARE(overview.links[0].status, u"revoked"_s);

    const StorageCollection created = awaitTask(storage.createCollection(u" Picks "_s, u"user"_s));
    QCOMPARE(created.name, u"Picks"_s);
    QVERIFY(created.canManage);
    // The same call adds and removes, depending on the last argument. Listing by collection before
    // and after shows that the membership really changed.
    awaitTask(storage.setArtifactInCollection(u"personal-003"_s, created.id, true));
    QCOMPARE(awaitTask(walk(storage, {.collectionId = created.id})).size(), 1);
    QList<StorageCollection> collections = awaitTask(storage.loadCollections());
    // Three seeded collections and the new one, which is listed last.
    QCOMPARE(collections.size(), 4);
    QCOMPARE(collections.last().artifactCount, 1);
    awaitTask(storage.setArtifactInCollection(u"personal-003"_s, created.id, false));
    QVERIFY(awaitTask(walk(storage, {.collectionId = created.id})).isEmpty());
    awaitTask(storage.deleteCollection(created.id));
    QCOMPARE(awaitTask(storage.loadCollections()).size(), 3);
    // The organisation's collection is not the user's to remove.
    QCOMPARE(apiFailureOf(storage.deleteCollection(u"col-brand"_s)).statusCode(),
             std::optional<int>(403));
}

void TestStorageDevStore::badListingsAreRefused()
{
    m_fixture->service.clearRequests();
    const ApiRequestException failure =
        apiFailureOf(m_fixture->storage->loadArtifacts(StorageView::all,
                                                       StorageSortField::updated,
                                                       StorageSortDirection::descending,
                                                       24,
                                                       u""_s,
                                                       std::nullopt,
                                                       u"not-a-cursor"_s));
    // A cursor the store cannot read is an error. Falling back to the first page would make a
    // client repeat what it already has.
    QCOMPARE(failure.statusCode(), std::optional<int>(400));
}

void TestStorageDevStore::uploadsAreScannedAfterAFewReads_data()
{
    // Both rows send the same bytes, so the different outcome comes from the file name alone.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("scan");
    QTest::newRow("clean") << u"holiday.png"_s << u"ready"_s;
    QTest::newRow("quarantine trigger") << u"quarantine-sample.zip"_s << u"quarantined"_s;
}

void TestStorageDevStore::uploadsAreScannedAfterAFewReads()
{
    QFETCH(QString, name);
    QFETCH(QString, scan);
    StorageServiceFixture &f = *m_fixture;
    // A file this small goes up in one request. The empty second argument leaves out the progress
    // callback, and the missing id makes this a new artifact, not a new version.
    const StorageUploadResult result =
        awaitTask(f.storage->uploadFile(fileOf(f, name, 3000), {}, std::nullopt));
    QVERIFY(result.scanPending);
    QVERIFY(result.artifact.has_value());
    QCOMPARE(result.artifact->version->status, u"pending"_s);
    QVERIFY(result.artifact->source->isUpload());
    QStringList statuses;
    // The scan moves on with each read and not with time, so the test needs no waiting: two reads
    // still say pending, the third gives the result and the fourth shows that it stays.
    for (int read = 0; read < 4; ++read)
        statuses.append(awaitTask(f.storage->loadArtifact(result.artifactId)).version->status);
    QCOMPARE(statuses, (QStringList{u"pending"_s, u"pending"_s, scan, scan}));
    const StorageArtifact stored = awaitTask(f.storage->loadArtifact(result.artifactId));
    QFile sent(f.filePath(name));
    QVERIFY(sent.open(QIODevice::ReadOnly));
    // Run for both rows, so a quarantined upload still returns its own bytes here.
    QCOMPARE(awaitTask(f.storage->loadContent(stored)), sent.readAll());
    // The upload heads the newest-first listing.
    QCOMPARE(awaitTask(walk(*f.storage, {})).constFirst().id, result.artifactId);
}

void TestStorageDevStore::sessionUploadInMebibyteParts()
{
    StorageServiceFixture &f = *m_fixture;
    // One byte past the limit is enough to make the upload go through a session.
    const qint64 size = StorageService::kSingleUploadLimit + 1;
    QList<double> progress;
    // The callback writes to the local list by reference, so the list has to live until the upload
    // ends, which awaiting the result ensures.
    StorageService::UploadProgress onProgress = [&progress](double value) {
        progress.append(value);
    };
    const StorageUploadResult result = awaitTask(
        f.storage->uploadFile(fileOf(f, u"big.bin"_s, size), std::move(onProgress), std::nullopt),
        30000);
    QVERIFY(result.sessionId.has_value());
    QVERIFY(result.scanPending);
    // 1 MiB parts: nine of them, then the completion.
    QCOMPARE(progress.size(), 10);
    // The tenth report belongs to the completion, so 1.0 means finished and not merely that all
    // bytes were sent.
    QCOMPARE(progress.constLast(), 1.0);
    const StorageArtifact stored = awaitTask(f.storage->loadArtifact(result.artifactId));
    // The listed size and the stored content both have to cover all the parts. A lost or repeated
    // part would change one of them.
    QCOMPARE(stored.version->bytes, size);
    QCOMPARE(awaitTask(f.storage->loadContent(stored)).size(), size);
    const QList<StorageUploadStatus> sessions = awaitTask(f.storage->loadUploadStatuses());
    // The newest session is listed first, ahead of the seeded ones, and points to the artifact it
    // produced.
    QCOMPARE(sessions.constFirst().id, *result.sessionId);
    QCOMPARE(sessions.constFirst().status, u"pending"_s);
    QCOMPARE(sessions.constFirst().artifactId, result.artifactId);
}

void TestStorageDevStore::replacementAddsAVersion()
{
    StorageServiceFixture &f = *m_fixture;
    const QString id = u"personal-001"_s;
    // Counted first, so the test does not depend on how many versions the seed gives this
    // artifact.
    const qsizetype before = awaitTask(f.storage->loadVersions(id)).size();
    const StorageUploadResult result =
        awaitTask(f.storage->uploadFile(fileOf(f, u"new.png"_s, 500), {}, id));
    QCOMPARE(result.artifactId, id);
    const QList<StorageArtifactVersionHistory> versions = awaitTask(f.storage->loadVersions(id));
    QCOMPARE(versions.size(), before + 1);
    QVERIFY(versions.constLast().current);
    // The old version must lose its mark when the new one gains it, so exactly one may be current.
    QCOMPARE(std::count_if(versions.begin(),
                           versions.end(),
                           [](const StorageArtifactVersionHistory &v) { return v.current; }),
             1);
}

void TestStorageDevStore::sessionsAreListedAndRemoved()
{
    StorageServiceFixture &f = *m_fixture;
    const QList<StorageUploadStatus> seeded = awaitTask(f.storage->loadUploadStatuses());
    // At least two, so that the list left after the removal is not empty.
    QVERIFY(seeded.size() >= 2);
    awaitTask(f.storage->cancelUploadSession(seeded.constFirst().id));
    const QList<StorageUploadStatus> after = awaitTask(f.storage->loadUploadStatuses());
    QCOMPARE(after.size(), seeded.size() - 1);
    // Cancelling a session that does not exist is reported as 404 and not treated as done.
    QCOMPARE(apiFailureOf(f.storage->cancelUploadSession(u"no-such"_s)).statusCode(),
             std::optional<int>(404));
}

QTEST_MAIN(TestStorageDevStore)
#include "tst_storage_dev_store.moc"
