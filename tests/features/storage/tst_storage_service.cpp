/*
 * Drives the storage service against a fake HTTP server and checks both directions: the exact
 * request that leaves and the value or exception that comes back. Most operations are table rows,
 * where a Call starts one operation on the fixture, awaits it and flattens the answer to a string
 * that the row can compare. Two shared runners play those rows, one for answers that succeed and
 * one for answers that lack the expected object. Behaviour that needs several requests, a second
 * server or timing has its own test: parallel sharing calls, foreign origins and the download
 * cache. Each test function, and each row, builds its own fixture, so recorded requests and cached
 * files belong to that run.
 */
#include "storage_service_fixture.h"

#include <QFile>
#include <QSemaphore>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// An id that holds every character that could split or end a path.
const QString kId = u"a/b?c#d e"_s;
// Percent-encoded form of kId, where "/" gives %2F, "?" gives %3F, "#" gives %23 and the space
// gives %20. It must change together with kId, because the expected targets are built from it and
// compared byte by byte.
const QByteArray kEncoded = "a%2Fb%3Fc%23d%20e";

using Call = std::function<QCoro::Task<QString>(StorageServiceFixture &)>;

// Builds the smallest artifact that the operations here need. Without a contentUrl the artifact
// has no content to load, which contentUnavailableSendsNothing relies on. The version id and the
// time, down to its 89 milliseconds, are fixed because contentCacheKey compares the text made from
// them.
StorageArtifact artifactWith(const QString &id, std::optional<QString> contentUrl = {})
{
    StorageArtifact artifact;
    artifact.id = id;
    artifact.contentUrl = std::move(contentUrl);
    artifact.version = StorageArtifactVersion{.id = u"v7"_s};
    // Local time is written in ISO form without an offset, so the expected cache key has no zone
    // suffix and does not depend on the zone of the machine.
    artifact.updatedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::LocalTime);
    return artifact;
}

// Returns a marker text when the file cannot be opened, so a comparison can tell a file that was
// never written from one that was written empty.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"<missing>"_s;
}

Json parsed(const char *text)
{
    return Json::parse(text);
}

} // namespace

// Lets these types serve as data columns for QTest::addColumn and QFETCH. The macro has to stand
// at global scope, so it comes after the unnamed namespace, whose names are still visible here.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(FakeResponse)

// Every operation of the storage service against the recording fake: what it sends and what
// it makes of the answer.
class TestStorageService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the rows of a slot through a slot of the same name with "_data" added, and
    // then runs the test once for each row. Both names have to be changed together, or the test
    // runs without its rows and QFETCH finds no data.
    void requests_data();
    void requests();
    void failureCodes_data();
    void failureCodes();
    void serverFailuresPropagate();
    void contentUnavailableSendsNothing();
    void sharingAsksForBothAtOnce();
    void sharingFailsWhenEitherFails_data();
    void sharingFailsWhenEitherFails();
    void otherOriginGetsNoSessionHeaders();
    void contentCacheKey();
};

// Fills one row for each request shape. A result string packs several values together: "1c12" from
// loadCollections is a list size of 1, the id "c1" and an artifact count of 2.
void TestStorageService::requests_data()
{
    // Values are streamed into a row in this column order and must have exactly the column's type.
    // That is why literals are wrapped in QByteArray, since a bare char literal would be stored as
    // a QString, and why lambdas are wrapped in Call.
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<FakeResponse>("response");
    // The closure is stored in the row and invoked later by requests(), with the fixture of that
    // row. Nothing is sent while the table is being filled.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");

    const QByteArray artifact = "/api/artifacts/" + kEncoded;
    // Answer for operations that return no value. Their rows yield "done", which shows only that
    // the task finished without throwing; the request checks carry the rest.
    const FakeResponse ok = FakeResponse::json({{"ok", true}});
    // The id "x" differs from kId and the title has blanks around it. A result of "x" therefore
    // proves that the value was read from the answer and not echoed from the argument, and "T"
    // proves that the title was trimmed.
    const FakeResponse mutated =
        FakeResponse::json(parsed(R"({"artifact":{"id":"x","title":" T "}})"));

    // The answer lists three entries, but the one with an empty id and the bare string are
    // dropped, so the page holds 1. The search text "  rep " is trimmed to "rep" before it enters
    // the query. The order of the query parameters is part of the expectation, because the target
    // is compared as raw bytes.
    QTest::newRow("loadArtifacts")
        << QByteArray("GET")
        << FakeResponse::json(
               parsed(R"({"artifacts":[{"id":"x"},{"id":""},"bad"],"nextCursor":"c3"})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               // The temporary strings passed here are destroyed at the end of this statement,
               // before the task is awaited. The operation must not depend on references to them
               // once it has suspended; the same holds for the other rows that pass temporaries.
               auto pending = f.storage->loadArtifacts(StorageView::favorites,
                                                       StorageSortField::size,
                                                       StorageSortDirection::ascending,
                                                       48,
                                                       u"  rep "_s,
                                                       u"col-1"_s,
                                                       u"c2"_s);
               const StorageArtifactPage page = co_await std::move(pending);
               co_return page.artifacts[0].id + u'|' + page.nextCursor.value_or(u"-"_s) + u'|' +
                   QString::number(page.artifacts.size());
           })
        << QByteArray("/api/artifacts?view=favorites&limit=48&sort=size&direction=asc&q=rep&"
                      "collectionId=col-1&cursor=c2")
        << QByteArray() << u"x|c3|1"_s;
    // A search of blanks only, an empty collection id and a missing cursor are left out of the
    // query altogether, not sent as empty parameters. The null answer still gives a usable page:
    // no artifacts and the migration state "ready", hence "0ready".
    QTest::newRow("loadArtifacts without the optional members")
        << QByteArray("GET") << FakeResponse::json(Json())
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->loadArtifacts(StorageView::deleted,
                                                       StorageSortField::updated,
                                                       StorageSortDirection::descending,
                                                       24,
                                                       u"   "_s,
                                                       u""_s,
                                                       std::nullopt);
               const StorageArtifactPage page = co_await std::move(pending);
               co_return QString::number(page.artifacts.size()) + page.migrationState;
           })
        << QByteArray("/api/artifacts?view=deleted&limit=24&sort=updated&direction=desc")
        << QByteArray() << u"0ready"_s;
    QTest::newRow("loadArtifact") << QByteArray("GET") << mutated
                                  << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
                                         auto pending = f.storage->loadArtifact(kId);
                                         const StorageArtifact read = co_await std::move(pending);
                                         co_return read.id + u'|' + read.title;
                                     })
                                  << artifact << QByteArray() << u"x|T"_s;
    QTest::newRow("restoreArtifact")
        << QByteArray("POST") << ok << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->restoreArtifact(kId);
               co_await std::move(pending);
               co_return u"done"_s;
           })
        << artifact + "/restore" << QByteArray() << u"done"_s;
    QTest::newRow("deleteArtifact")
        << QByteArray("DELETE") << ok << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->deleteArtifact(kId);
               co_await std::move(pending);
               co_return u"done"_s;
           })
        << artifact << QByteArray() << u"done"_s;
    // Only the changed field goes into the PATCH body, although a whole artifact is passed in. The
    // artifact serves for its id in the path, and the result is the artifact from the answer.
    QTest::newRow("setLifecycle") << QByteArray("PATCH") << mutated
                                  << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
                                         auto pending = f.storage->setLifecycle(artifactWith(kId),
                                                                                u"archived"_s);
                                         const StorageArtifact read = co_await std::move(pending);
                                         co_return read.id;
                                     })
                                  << artifact << QByteArray(R"({"lifecycleState":"archived"})")
                                  << u"x"_s;
    // The trimmed title is what gets sent, while the returned title is "T" from the answer. The
    // server's version wins over the text that was passed in.
    QTest::newRow("renameArtifact")
        << QByteArray("PATCH") << mutated
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->renameArtifact(artifactWith(kId), u"  New name "_s);
               const StorageArtifact read = co_await std::move(pending);
               co_return read.title;
           })
        << artifact << QByteArray(R"({"title":"New name"})") << u"T"_s;
    // Title and description are trimmed, but tags go out as given: " b" keeps its leading blank. A
    // change that trims tags would have to change this expected body too.
    QTest::newRow("updateArtifactDetails")
        << QByteArray("PATCH") << mutated
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->updateArtifactDetails(
                   artifactWith(kId), u"tenant"_s, u" about "_s, {u"a"_s, u" b"_s}, u" t "_s);
               const StorageArtifact read = co_await std::move(pending);
               co_return read.id;
           })
        << artifact
        << QByteArray(
               R"({"title":"t","description":"about","tags":["a"," b"],"accessScope":"tenant"})")
        << u"x"_s;
    // Any scope other than "tenant" seems plausible to a caller, but "organization" goes out as
    // "owner", the narrower choice. An empty description and an empty tag list are still sent, so
    // that they can clear earlier values.
    QTest::newRow("updateArtifactDetails, any other scope is the owner's")
        << QByteArray("PATCH") << mutated
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->updateArtifactDetails(
                   artifactWith(kId), u"organization"_s, u""_s, {}, u"t"_s);
               const StorageArtifact read = co_await std::move(pending);
               co_return read.id;
           })
        << artifact
        << QByteArray(R"({"title":"t","description":"","tags":[],"accessScope":"owner"})")
        << u"x"_s;
    QTest::newRow("setFavorite") << QByteArray("PUT")
                                 << FakeResponse::json(parsed(R"({"state":{"favorited":true}})"))
                                 << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
                                        auto pending =
                                            f.storage->setFavorite(artifactWith(kId), true);
                                        const StorageArtifactUserState state =
                                            co_await std::move(pending);
                                        co_return state.favorited ? u"on"_s : u"off"_s;
                                    })
                                 << artifact + "/state" << QByteArray(R"({"favorited":true})")
                                 << u"on"_s;
    // The count arrives as the string "2" and is read as the number 2. The entry with an empty id
    // and the number 3 are skipped, which leaves one collection.
    QTest::newRow("loadCollections")
        << QByteArray("GET")
        << FakeResponse::json(parsed(
               R"({"collections":[{"id":"c1","name":"N","artifactCount":"2"},{"id":""},3]})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->loadCollections();
               const QList<StorageCollection> collections = co_await std::move(pending);
               co_return QString::number(collections.size()) + collections[0].id +
                   QString::number(collections[0].artifactCount);
           })
        << QByteArray("/api/artifact-collections") << QByteArray() << u"1c12"_s;
    // The request says "tenant" but the answer names no owner type, and the result reads "user".
    // The returned collection is thus built from the answer alone, with "user" as the default for
    // a missing owner type.
    QTest::newRow("createCollection")
        << QByteArray("POST") << FakeResponse::json(parsed(R"({"collection":{"id":"c2"}})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->createCollection(u" Shared "_s, u"tenant"_s);
               const StorageCollection collection = co_await std::move(pending);
               co_return collection.id + collection.ownerType;
           })
        << QByteArray("/api/artifact-collections")
        << QByteArray(R"({"name":"Shared","ownerType":"tenant"})") << u"c2user"_s;
    // The owner type "team" is not known to the request and goes out as "user", in the same way
    // that an unknown access scope falls back to the owner.
    QTest::newRow("createCollection, any other owner is the user")
        << QByteArray("POST") << FakeResponse::json(parsed(R"({"collection":{"id":"c2"}})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->createCollection(u"Mine"_s, u"team"_s);
               const StorageCollection collection = co_await std::move(pending);
               co_return collection.id;
           })
        << QByteArray("/api/artifact-collections")
        << QByteArray(R"({"name":"Mine","ownerType":"user"})") << u"c2"_s;
    // Collection ids are encoded like artifact ids. Without that, the "/" in "c 1/x" would add a
    // path segment and address something else.
    QTest::newRow("deleteCollection")
        << QByteArray("DELETE") << ok << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->deleteCollection(u"c 1/x"_s);
               co_await std::move(pending);
               co_return u"done"_s;
           })
        << QByteArray("/api/artifact-collections/c%201%2Fx") << QByteArray() << u"done"_s;
    // Membership is expressed by the method on one and the same path, PUT to include and DELETE to
    // leave out, with no body in either case. Both ids are encoded separately, so "c?1" becomes
    // "c%3F1".
    QTest::newRow("setArtifactInCollection, included")
        << QByteArray("PUT") << ok << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->setArtifactInCollection(kId, u"c?1"_s, true);
               co_await std::move(pending);
               co_return u"done"_s;
           })
        << QByteArray("/api/artifact-collections/c%3F1/artifacts/" + kEncoded) << QByteArray()
        << u"done"_s;
    QTest::newRow("setArtifactInCollection, left out")
        << QByteArray("DELETE") << ok << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->setArtifactInCollection(kId, u"c1"_s, false);
               co_await std::move(pending);
               co_return u"done"_s;
           })
        << QByteArray("/api/artifact-collections/c1/artifacts/" + kEncoded) << QByteArray()
        << u"done"_s;
    // The version number is accepted as a string, so "1v12" reads as one version, id "v1", number
    // 2. The entry without an id and the bare string do not count.
    QTest::newRow("loadVersions")
        << QByteArray("GET")
        << FakeResponse::json(
               parsed(R"({"versions":[{"id":"v1","number":"2","current":true},{"id":""},"x"]})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->loadVersions(kId);
               const QList<StorageArtifactVersionHistory> versions = co_await std::move(pending);
               co_return QString::number(versions.size()) + versions[0].id +
                   QString::number(versions[0].number);
           })
        << artifact + "/versions" << QByteArray() << u"1v12"_s;
    // An entry needs both an id and a content URL that is not blank. Here "e2" has no URL, "e3"
    // has only a blank one and the last entry has no id, so only "e1" remains.
    QTest::newRow("loadEntries") << QByteArray("GET")
                                 << FakeResponse::json(parsed(
                                        R"({"entries":[{"id":"e1","contentUrl":"/x"},{"id":"e2"},
               {"id":"e3","contentUrl":" "},{"id":"","contentUrl":"/y"}]})"))
                                 << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
                                        auto pending = f.storage->loadEntries(kId);
                                        const QList<StorageArtifactEntry> entries =
                                            co_await std::move(pending);
                                        co_return QString::number(entries.size()) + entries[0].id;
                                    })
                                 << artifact + "/entries" << QByteArray() << u"1e1"_s;
    // Loading into memory requests the content URL unchanged, with its own query. Only the
    // download operations add "download=1".
    QTest::newRow("loadContent adds no marker")
        << QByteArray("GET") << FakeResponse::bytes("abc")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->loadContent(artifactWith(kId, u"/api/files/one?x=1"_s));
               const QByteArray bytes = co_await std::move(pending);
               co_return QString::fromUtf8(bytes);
           })
        << QByteArray("/api/files/one?x=1") << QByteArray() << u"abc"_s;
    // An empty body is a valid result of 0 bytes and must not be taken for missing content.
    QTest::newRow("loadContent of an empty body")
        << QByteArray("GET") << FakeResponse::bytes("")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->loadContent(artifactWith(kId, u"/api/files/one"_s));
               const QByteArray bytes = co_await std::move(pending);
               co_return QString::number(bytes.size());
           })
        << QByteArray("/api/files/one") << QByteArray() << u"0"_s;
    QTest::newRow("loadUrlBytes") << QByteArray("GET") << FakeResponse::bytes("two")
                                  << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
                                         auto pending =
                                             f.storage->loadUrlBytes(u"/api/files/two"_s);
                                         const QByteArray bytes = co_await std::move(pending);
                                         co_return QString::fromUtf8(bytes);
                                     })
                                  << QByteArray("/api/files/two") << QByteArray() << u"two"_s;
    // The URL already has a query, so the marker is joined with "&". The result is read back from
    // the destination, which proves that the bytes reached the file.
    QTest::newRow("downloadContentToFile appends to a query")
        << QByteArray("GET") << FakeResponse::bytes("content")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               const QString destination = f.filePath(u"out/one.bin"_s);
               auto pending = f.storage->downloadContentToFile(
                   artifactWith(kId, u"/api/files/one?x=1"_s), destination);
               co_await std::move(pending);
               co_return fileText(destination);
           })
        << QByteArray("/api/files/one?x=1&download=1") << QByteArray() << u"content"_s;
    // With no query in the URL, the marker starts one with "?". The third argument does not show
    // up in the request.
    QTest::newRow("downloadUrlToFile starts a query")
        << QByteArray("GET") << FakeResponse::bytes("version")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               const QString destination = f.filePath(u"two.bin"_s);
               auto pending = f.storage->downloadUrlToFile(
                   u"/api/files/two"_s, destination, u"a:version:v1"_s);
               co_await std::move(pending);
               co_return fileText(destination);
           })
        << QByteArray("/api/files/two?download=1") << QByteArray() << u"version"_s;
    // The expiry is converted to UTC and written with milliseconds: 03:04:05 at +02:00 becomes
    // 01:04:05.000Z. The address is trimmed before it is sent. An invitation has no passcode in
    // its answer, so that part of the result is "-".
    QTest::newRow("inviteByEmail")
        << QByteArray("POST")
        << FakeResponse::json(
               parsed(R"({"invitation":{"url":"https://x.invalid/inv"},"grant":{"direct":false}})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               const QDateTime expiry =
                   QDateTime::fromString(u"2026-01-02T03:04:05+02:00"_s, Qt::ISODate);
               auto pending =
                   f.storage->inviteByEmail(kId, true, u" a@b.c "_s, expiry, u"tenant"_s);
               const StorageShareCreateResult result = co_await std::move(pending);
               co_return result.url.value_or(u"-"_s) + u'|' + result.passcode.value_or(u"-"_s) +
                   u'|' + (result.direct ? u"direct"_s : u"invited"_s);
           })
        << artifact + "/grants"
        << QByteArray(R"({"type":"email","email":"a@b.c","scope":"tenant",)"
                      R"("expiresAt":"2026-01-02T01:04:05.000Z","canDownload":true})")
        << u"https://x.invalid/inv|-|invited"_s;
    // A missing expiry is sent as an explicit null, and the scope "org" falls back to "user". The
    // blank URL in the answer reads as no URL, which is no error here because the grant is direct.
    QTest::newRow("inviteByEmail, granted at once and without expiry")
        << QByteArray("POST")
        << FakeResponse::json(parsed(R"({"invitation":{"url":" "},"grant":{"direct":true}})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending =
                   f.storage->inviteByEmail(kId, false, u"a@b.c"_s, std::nullopt, u"org"_s);
               const StorageShareCreateResult result = co_await std::move(pending);
               co_return result.url.value_or(u"-"_s) + u'|' +
                   (result.direct ? u"direct"_s : u"invited"_s);
           })
        << artifact + "/grants"
        << QByteArray(R"({"type":"email","email":"a@b.c","scope":"user","expiresAt":null,)"
                      R"("canDownload":false})")
        << u"-|direct"_s;
    // The passcode is trimmed on the way out and again when it is read from the answer, so both
    // sides show "1234". A link is never reported as direct here, hence the "link" at the end of
    // the result.
    QTest::newRow("createShareLink")
        << QByteArray("POST")
        << FakeResponse::json(
               parsed(R"({"link":{"url":"https://x.invalid/s/1","passcode":" 1234 "}})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending =
                   f.storage->createShareLink(kId, false, std::nullopt, 5, u" 1234 "_s, true);
               const StorageShareCreateResult result = co_await std::move(pending);
               co_return result.url.value_or(u"-"_s) + u'|' + result.passcode.value_or(u"-"_s) +
                   u'|' + (result.direct ? u"direct"_s : u"link"_s);
           })
        << artifact + "/share-links"
        << QByteArray(R"({"requirePasscode":true,"passcode":"1234","expiresAt":null,)"
                      R"("maxAccessCount":5,"canDownload":false})")
        << u"https://x.invalid/s/1|1234|link"_s;
    // No access limit is sent as null, not as zero, and an unused passcode as an empty string
    // beside requirePasscode false. The empty passcode in the answer reads as none, which gives
    // "u|-".
    QTest::newRow("createShareLink with expiry, unlimited, without passcode")
        << QByteArray("POST") << FakeResponse::json(parsed(R"({"link":{"url":"u","passcode":""}})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               const QDateTime expiry(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
               auto pending =
                   f.storage->createShareLink(kId, true, expiry, std::nullopt, u""_s, false);
               const StorageShareCreateResult result = co_await std::move(pending);
               co_return result.url.value_or(u"-"_s) + u'|' + result.passcode.value_or(u"-"_s);
           })
        << artifact + "/share-links"
        << QByteArray(
               R"({"requirePasscode":false,"passcode":"","expiresAt":"2026-07-01T12:00:00.000Z",)"
               R"("maxAccessCount":null,"canDownload":true})")
        << u"u|-"_s;
    // Pairs of share kind and path segment. The last pair fixes the fallback: a kind that is
    // neither "grant" nor "invitation" is treated as a link.
    const std::pair<const char *, const char *> revokes[] = {{"grant", "grants"},
                                                             {"invitation", "invitations"},
                                                             {"link", "share-links"},
                                                             {"anything", "share-links"}};
    for (const auto &[kind, segment] : revokes) {
        // Captured by value because the Call runs long after this loop has ended. A coroutine
        // lambda keeps its captures in the closure, not in the coroutine frame, so the closure
        // must outlive the task; requests() ensures this by holding the Call in a local variable.
        const QString kindText = QString::fromLatin1(kind);
        QTest::addRow("revokeShare %s", kind)
            << QByteArray("DELETE") << ok
            << Call([kindText](StorageServiceFixture &f) -> QCoro::Task<QString> {
                   auto pending = f.storage->revokeShare(kId, kindText, u"s 1"_s);
                   co_await std::move(pending);
                   co_return u"done"_s;
               })
            << artifact + '/' + segment + "/s%201" << QByteArray() << u"done"_s;
    }
    QTest::newRow("loadUsage")
        << QByteArray("GET")
        << FakeResponse::json(parsed(R"({"usage":{"usedBytes":"12","plan":{"name":" Pro "}}})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->loadUsage();
               const StorageUsage usage = co_await std::move(pending);
               co_return QString::number(usage.usedBytes) + u'|' + usage.planName;
           })
        << QByteArray("/api/artifacts/storage-usage") << QByteArray() << u"12|Pro"_s;
    // The purge count may come as a number or as a numeric string. Text that is no number and a
    // missing member both give 0 instead of an exception.
    const std::pair<const char *, const char *> purges[] = {{R"({"purged":3})", "3"},
                                                            {R"({"purged":"3"})", "3"},
                                                            {R"({"purged":"x"})", "0"},
                                                            {"{}", "0"}};
    for (const auto &[answer, purged] : purges) {
        // The answer is passed as an argument to the format and not as the format itself. It makes
        // the row names distinct, so a failure points to the answer that caused it.
        QTest::addRow("emptyTrash %s", answer)
            << QByteArray("DELETE") << FakeResponse::json(parsed(answer))
            << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
                   auto pending = f.storage->emptyTrash();
                   const qint64 count = co_await std::move(pending);
                   co_return QString::number(count);
               })
            << QByteArray("/api/artifacts/trash") << QByteArray() << QString::fromLatin1(purged);
    }
    // Both the entry with an empty id and the nested array are skipped, which leaves "1u1failed":
    // one upload, id "u1", status "failed".
    QTest::newRow("loadUploadStatuses")
        << QByteArray("GET")
        << FakeResponse::json(parsed(R"({"uploads":[{"id":"u1","status":"failed"},{"id":""},[]]})"))
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->loadUploadStatuses();
               const QList<StorageUploadStatus> uploads = co_await std::move(pending);
               co_return QString::number(uploads.size()) + uploads[0].id + uploads[0].status;
           })
        << QByteArray("/api/artifacts/upload-sessions") << QByteArray() << u"1u1failed"_s;
}

// Runs one row: serves the row's answer, awaits the Call and then compares the single recorded
// request with the expected one. The fixture is declared before the task is started and outlives
// it, which the Call needs because it holds the fixture by reference.
void TestStorageService::requests()
{
    QFETCH(QByteArray, method);
    QFETCH(FakeResponse, response);
    QFETCH(Call, call);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);

    StorageServiceFixture fixture;
    // The wildcard answers any path under /api/ for this method. A wrong path therefore still gets
    // its answer and shows up as a clear mismatch in the target comparison below.
    fixture.service.route(method, "/api/*", response);
    QCOMPARE(awaitTask(call(fixture)), result);
    const QList<RecordedRequest> requests = fixture.service.requests();
    // QCOMPARE leaves the function when it fails, so the accesses to requests[0] below are reached
    // only with exactly one request. It also catches an operation that retries or asks twice.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method.toLatin1(), method);
    QCOMPARE(requests[0].target, target);
    QCOMPARE(requests[0].body, body);
    // A request without a body must not announce a content type.
    if (body.isEmpty())
        QVERIFY(!requests[0].hasHeader("content-type"));
    QCOMPARE(requests[0].header("x-org-id"), QByteArray("org-current"));
}

// Rows whose answer is no error response but lacks the object that the operation needs. The
// closing co_return of each Call is reached only if the operation does not throw.
void TestStorageService::failureCodes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<Json>("answer");
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("code");

    // The member is present but holds a string. Presence alone is not enough; it has to be a map.
    QTest::newRow("artifact without its map")
        << QByteArray("GET") << parsed(R"({"artifact":"x"})")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->loadArtifact(u"a"_s);
               co_await std::move(pending);
               co_return QString();
           })
        << u"artifact_not_found"_s;
    QTest::newRow("mutation without an artifact")
        << QByteArray("PATCH") << parsed(R"({"ok":true})")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->renameArtifact(artifactWith(u"a"_s), u"t"_s);
               co_await std::move(pending);
               co_return QString();
           })
        << u"artifact_update_failed"_s;
    // The answer is a JSON null, so this row also requires that the exception carries a null body
    // as a value and not as an absent one.
    QTest::newRow("lifecycle without an artifact")
        << QByteArray("PATCH") << Json()
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->setLifecycle(artifactWith(u"a"_s), u"active"_s);
               co_await std::move(pending);
               co_return QString();
           })
        << u"artifact_update_failed"_s;
    // An array in place of the map is refused as well. Rename, lifecycle and details share one
    // code for this failure.
    QTest::newRow("details without an artifact")
        << QByteArray("PATCH") << parsed(R"({"artifact":[]})")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->updateArtifactDetails(
                   artifactWith(u"a"_s), u"owner"_s, u""_s, {}, u"t"_s);
               co_await std::move(pending);
               co_return QString();
           })
        << u"artifact_update_failed"_s;
    QTest::newRow("favourite without a state")
        << QByteArray("PUT") << parsed(R"({"state":true})")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->setFavorite(artifactWith(u"a"_s), true);
               co_await std::move(pending);
               co_return QString();
           })
        << u"artifact_state_update_failed"_s;
    // An id at the top level is not accepted in place of the "collection" object.
    QTest::newRow("collection not created")
        << QByteArray("POST") << parsed(R"({"id":"c"})")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->createCollection(u"n"_s, u"user"_s);
               co_await std::move(pending);
               co_return QString();
           })
        << u"artifact_collection_create_failed"_s;
    QTest::newRow("usage missing") << QByteArray("GET") << parsed(R"({"usage":[1]})")
                                   << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
                                          auto pending = f.storage->loadUsage();
                                          co_await std::move(pending);
                                          co_return QString();
                                      })
                                   << u"artifact_storage_usage_unavailable"_s;
    // A blank URL counts as missing, and for a link that is fatal, since the result would be of no
    // use. The same blank URL in an invitation is tolerated.
    QTest::newRow("link without url")
        << QByteArray("POST") << parsed(R"({"link":{"url":"  ","passcode":"1"}})")
        << Call([](StorageServiceFixture &f) -> QCoro::Task<QString> {
               auto pending = f.storage->createShareLink(
                   u"a"_s, true, std::nullopt, std::nullopt, u""_s, false);
               co_await std::move(pending);
               co_return QString();
           })
        << u"share_link_create_failed"_s;
}

// Checks that a malformed answer is told apart from an HTTP error: the exception has a fixed code
// as its message and no status, but keeps the full answer as its body.
void TestStorageService::failureCodes()
{
    QFETCH(QByteArray, method);
    QFETCH(Json, answer);
    QFETCH(Call, call);
    QFETCH(QString, code);

    StorageServiceFixture fixture;
    fixture.service.route(method, "/api/*", FakeResponse::json(answer));
    const ApiRequestException failure = apiFailureOf(call(fixture));
    QCOMPARE(failure.message(), code);
    QVERIFY(!failure.statusCode());
    QVERIFY(failure.body().has_value());
    QVERIFY(*failure.body() == answer);
}

// An error response reaches the caller with its status and with the server's text "Not yours" as
// the message, not the short code "forbidden". The operation must not replace it with one of its
// own codes.
void TestStorageService::serverFailuresPropagate()
{
    StorageServiceFixture fixture;
    fixture.service.route(
        "GET", "/api/artifacts", FakeResponse::error(403, u"forbidden"_s, u"Not yours"_s));
    const ApiRequestException failure =
        apiFailureOf(fixture.storage->loadArtifacts(StorageView::all,
                                                    StorageSortField::name,
                                                    StorageSortDirection::ascending,
                                                    24,
                                                    u""_s,
                                                    std::nullopt,
                                                    std::nullopt));
    QCOMPARE(failure.statusCode(), std::optional<int>(403));
    QCOMPARE(failure.message(), u"Not yours"_s);
}

// Both ways to fetch content have to fail before any request when the artifact has no content URL.
// Unlike the failures of a malformed answer, this one carries no body, as there was no answer.
void TestStorageService::contentUnavailableSendsNothing()
{
    StorageServiceFixture fixture;
    // The route would answer any GET under /api/, so a request sent by mistake would succeed and
    // be counted. The zero count below then means that nothing was asked, not that nothing
    // matched.
    fixture.service.route("GET", "/api/*", FakeResponse::bytes("x"));
    const StorageArtifact artifact = artifactWith(u"a"_s);
    // The list is built in full before the loop body runs, so both operations have already failed
    // when the first check is made.
    for (ApiRequestException failure : {apiFailureOf(fixture.storage->loadContent(artifact)),
                                        apiFailureOf(fixture.storage->downloadContentToFile(
                                            artifact, fixture.filePath(u"x"_s)))}) {
        QCOMPARE(failure.message(), u"artifact_content_unavailable"_s);
        QVERIFY(!failure.statusCode());
        QVERIFY(!failure.body());
    }
    QCOMPARE(fixture.service.requestCount(), 0);
    // The refused download must not leave an empty or partial file behind.
    QVERIFY(!QFile::exists(fixture.filePath(u"x"_s)));
}

void TestStorageService::sharingAsksForBothAtOnce()
{
    StorageServiceFixture fixture;
    // The grants answer waits for the links request: a service that asked one after the other
    // would get a failure instead.
    const auto linksArrived = std::make_shared<QSemaphore>();
    // The route has a plain space although a request target cannot carry one, so it is matched
    // against the decoded path. The handlers share ownership of the semaphore, which keeps it
    // alive as long as either of them exists.
    fixture.service.route(
        "GET", "/api/artifacts/a b/grants", [linksArrived](const RecordedRequest &) {
            // The wait is limited to 5 seconds, so that sequential requests end in a failed test
            // and not in a hang. If the links request arrives first, its release stays counted and
            // this returns at once.
            if (!linksArrived->tryAcquire(1, 5000))
                return FakeResponse::error(500, u"sequential"_s, u"links never came"_s);
            return FakeResponse::json(parsed(
                R"({"grants":[{"id":"g1","status":"active"},{"id":""}],
                    "invitations":[{"id":"i1","email":"x@y.z"}],"links":[{"id":"ignored"}]})"));
        });
    fixture.service.route(
        "GET", "/api/artifacts/a b/share-links", [linksArrived](const RecordedRequest &) {
            linksArrived->release();
            return FakeResponse::json(parsed(R"({"links":[{"id":"l1","access_count":"2"},"x"]})"));
        });
    // Merges two answers into one overview: grants and invitations come from the first answer,
    // links only from the second.
    const StorageShareOverview overview = awaitTask(fixture.storage->loadSharing(u"a b"_s));
    QCOMPARE(overview.grants.size(), 1);
    QCOMPARE(overview.grants[0].id, u"g1"_s);
    QCOMPARE(overview.invitations.size(), 1);
    QCOMPARE(overview.invitations[0].email, u"x@y.z"_s);
    // The grants answer also holds a link with the id "ignored". A size of 1 shows that it was not
    // merged in, and that the bare string "x" in the links answer was dropped.
    QCOMPARE(overview.links.size(), 1);
    // The count was sent as "access_count" with the string "2", so the snake case name and the
    // numeric string are both understood.
    QCOMPARE(overview.links[0].accessCount, 2);
    QCOMPARE(fixture.service.requestCount(), 2);
}

// The flag names the request that gets the error; the other one gets the late success.
void TestStorageService::sharingFailsWhenEitherFails_data()
{
    QTest::addColumn<bool>("grantsFail");
    QTest::newRow("grants fail") << true;
    QTest::newRow("links fail") << false;
}

// Runs the failure once on each side, because a service that awaits the two answers in a fixed
// order could handle one side correctly and the other not. The error has to surface with its own
// status and message in both cases.
void TestStorageService::sharingFailsWhenEitherFails()
{
    QFETCH(bool, grantsFail);
    StorageServiceFixture fixture;
    const FakeResponse failure = FakeResponse::error(500, u"broken"_s, u"Broken"_s);
    // The answer that succeeds comes late: the call still waits for it before failing.
    const FakeResponse late =
        FakeResponse::json(parsed(R"({"grants":[],"links":[]})")).withDelay(300);
    // One late answer can stand in for either side, as it holds both an empty grants list and an
    // empty links list.
    fixture.service.route("GET", "/api/artifacts/a/grants", grantsFail ? failure : late);
    fixture.service.route("GET", "/api/artifacts/a/share-links", grantsFail ? late : failure);
    const ApiRequestException error = apiFailureOf(fixture.storage->loadSharing(u"a"_s));
    QCOMPARE(error.statusCode(), std::optional<int>(500));
    QCOMPARE(error.message(), u"Broken"_s);
    // Both requests are sent even though one of them fails.
    QCOMPARE(fixture.service.requestCount(), 2);
}

// Content URLs may be absolute and point to another server. Such a server gets the request but
// must not see the session's authorization or organisation header, which would hand the session to
// a stranger.
void TestStorageService::otherOriginGetsNoSessionHeaders()
{
    StorageServiceFixture fixture;
    FakeService elsewhere;
    elsewhere.route("GET", "/files/x", FakeResponse::bytes("elsewhere"));
    // The absolute URL of the second server is what makes the origin differ; the relative URLs in
    // the other tests go to the fixture's own service.
    const StorageArtifact artifact = artifactWith(u"a"_s, elsewhere.url(u"/files/x").toString());
    QCOMPARE(awaitTask(fixture.storage->loadContent(artifact)), QByteArray("elsewhere"));
    awaitTask(fixture.storage->downloadContentToFile(artifact, fixture.filePath(u"x.bin"_s)));
    QCOMPARE(fileText(fixture.filePath(u"x.bin"_s)), u"elsewhere"_s);
    QCOMPARE(awaitTask(fixture.storage->loadUrlBytes(elsewhere.url(u"/files/x").toString())),
             QByteArray("elsewhere"));

    const QList<RecordedRequest> requests = elsewhere.requests();
    // Three operations give three requests, so neither loadContent nor the download spares the
    // later ones a request for the same address.
    QCOMPARE(requests.size(), 3);
    // Index 1 is the download, since each call is awaited before the next one starts. The marker
    // is added for other origins too.
    QCOMPARE(requests[1].target, QByteArray("/files/x?download=1"));
    for (const RecordedRequest &request : requests) {
        QVERIFY(!request.hasHeader("authorization"));
        QVERIFY(!request.hasHeader("x-org-id"));
    }
    // The fixture's own service stays untouched, so the content was not fetched through it or
    // asked for there first.
    QCOMPARE(fixture.service.requestCount(), 0);
}

// Checks the key's text first and then its effect. The key joins the artifact id, version id and
// update time with colons, so a change in any of the three gives a different key.
void TestStorageService::contentCacheKey()
{
    StorageArtifact artifact = artifactWith(u"a"_s, u"/c"_s);
    QCOMPARE(StorageService::contentCacheKey(artifact), u"a:v7:2026-03-04T05:06:07.089"_s);
    // Without a version the key has the word "null" in its place, so the number of parts stays the
    // same.
    artifact.version.reset();
    QCOMPARE(StorageService::contentCacheKey(artifact), u"a:null:2026-03-04T05:06:07.089"_s);
    QCOMPARE(StorageService::withDownloadMarker(u"/x?y=1"_s), u"/x?y=1&download=1"_s);
    QCOMPARE(StorageService::withDownloadMarker(u"/x"_s), u"/x?download=1"_s);

    // A changed artifact is fetched again; an unchanged one comes from the cache.
    StorageServiceFixture fixture;
    // The two answers differ on purpose: the text of a file tells whether it came from the first
    // fetch or from a new one.
    fixture.service.routeSequence(
        "GET", "/api/files/c", {FakeResponse::bytes("first"), FakeResponse::bytes("second")});
    StorageArtifact cached = artifactWith(u"a"_s, u"/api/files/c"_s);
    awaitTask(fixture.storage->downloadContentToFile(cached, fixture.filePath(u"1"_s)));
    awaitTask(fixture.storage->downloadContentToFile(cached, fixture.filePath(u"2"_s)));
    // Two downloads to different destinations made one request. The second file was filled from
    // the cache, so it holds "first".
    QCOMPARE(fixture.service.requestCount(), 1);
    QCOMPARE(fileText(fixture.filePath(u"2"_s)), u"first"_s);
    // One second is enough to change the key. The id, version and URL stay the same, so the new
    // fetch can only be due to the update time.
    cached.updatedAt = cached.updatedAt.addSecs(1);
    awaitTask(fixture.storage->downloadContentToFile(cached, fixture.filePath(u"3"_s)));
    QCOMPARE(fixture.service.requestCount(), 2);
    QCOMPARE(fileText(fixture.filePath(u"3"_s)), u"second"_s);
}

// Supplies main() with a QCoreApplication, which the awaited tasks need for their event loop, and
// requires no display. The include after it is needed because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestStorageService)
#include "tst_storage_service.moc"
