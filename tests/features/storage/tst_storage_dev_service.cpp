/*
 * Runs the storage service against a development service filled from fixture files, and checks
 * that what it parses and downloads matches the known demo data. Qt Test calls init() ahead of
 * each test function, so every test starts with a new service, session and set of fixtures. The
 * tests then go through the storage service, and where a listing carries URLs they fetch the bytes
 * behind some of them too. Ids such as personal-001, the counts and the order of rows all come
 * from the demo data, so changing that data means changing the expectations here.
 */
#include "storage_seed.h"
#include "storage_service_fixture.h"

#include "features/storage/storage_sharing_sheet_state.h"
#include "support/test_paths.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

// The development service's storage, read by the storage service as the app would.
class TestStorageDevService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void listingAndUsage();
    void oneArtifactWithItsPictures();
    void previewsWithoutSchemeOrContent();
    void versions();
    void entries();
    void sharing();
    void uploadSessions();
    void teamOrganisations();

private:
    // Replaced by init() before each test, so nothing a test does to the session or service
    // reaches the next one.
    std::unique_ptr<StorageServiceFixture> m_fixture;
};

void TestStorageDevService::init()
{
    // User and organisation are set before a request is made, because the tests below read the
    // personal organisation unless they switch it themselves.
    m_fixture = std::make_unique<StorageServiceFixture>();
    m_fixture->session.user = DevServiceDemo::kUserId;
    m_fixture->session.currentOrg = demoPersonalOrg();
    DevServiceFixtures fixtures;
    // A failed check returns from init() and Qt Test then skips the test function, so a broken
    // fixture file shows its own error instead of a row of odd mismatches. The local fixtures
    // object dies when init() returns, so the service must not depend on it afterwards.
    QVERIFY2(fixtures.load(TestPaths::source(KESTRIN_DEV_SERVICE_FIXTURES)),
             qPrintable(fixtures.error()));
    fixtures.applyTo(m_fixture->service);
}

void TestStorageDevService::listingAndUsage()
{
    const StorageArtifactPage page =
        awaitTask(m_fixture->storage->loadArtifacts(StorageView::all,
                                                    StorageSortField::updated,
                                                    StorageSortDirection::descending,
                                                    24,
                                                    u""_s,
                                                    std::nullopt,
                                                    std::nullopt));
    // A full page of 24 together with a cursor shows that the listing goes on past the first page.
    QCOMPARE(page.artifacts.size(), 24);
    QVERIFY(page.nextCursor);
    QVERIFY(page.capabilities.upload && page.capabilities.directShare &&
            page.capabilities.linkShare);
    QCOMPARE(page.migrationState, u"ready"_s);
    QVERIFY(page.artifacts[0].updatedAt >= page.artifacts[1].updatedAt);

    QSet<QString> kinds;
    std::optional<QString> cursor;
    QList<StorageArtifact> all;
    // The sort, direction and limit stay the same from page to page and just the cursor moves on.
    // The first request carries no cursor, and the loop ends when a page brings back none.
    do {
        const StorageArtifactPage next =
            awaitTask(m_fixture->storage->loadArtifacts(StorageView::all,
                                                        StorageSortField::name,
                                                        StorageSortDirection::ascending,
                                                        24,
                                                        u""_s,
                                                        std::nullopt,
                                                        cursor));
        all += next.artifacts;
        cursor = next.nextCursor;
    } while (cursor);
    for (const StorageArtifact &artifact : all)
        kinds.insert(artifact.kind);
    // The set has dropped repeats, so this asks for at least one artifact of each kind. The kind
    // is also the failure message, which names the one that is missing.
    for (const QString &kind : {u"image"_s,
                                u"video"_s,
                                u"audio"_s,
                                u"document"_s,
                                u"code"_s,
                                u"code_project"_s,
                                u"dataset"_s,
                                u"bundle"_s,
                                u"cad"_s})
        QVERIFY2(kinds.contains(kind), qPrintable(kind));

    const StorageUsage usage = awaitTask(m_fixture->storage->loadUsage());
    QCOMPARE(usage.planName, u"Creator"_s);
    // The qint64 comes first so that the whole product is computed in 64 bits: 2 GiB is
    // 2147483648, one more than a 32-bit int can hold.
    QCOMPARE(usage.limitBytes, std::optional<qint64>(qint64(2) * 1024 * 1024 * 1024));
    QVERIFY(usage.usedBytes > 0 && !usage.unlimited && !usage.overLimit);
    // The percentage is optional, so it is tested before it is dereferenced.
    QVERIFY(usage.percentage && *usage.percentage > 0);

    const QList<StorageCollection> collections = awaitTask(m_fixture->storage->loadCollections());
    QCOMPARE(collections.size(), 3);
    QCOMPARE(collections[0].name, u"Moodboard"_s);
    QCOMPARE(collections[0].artifactCount, 2);
    // The third collection belongs to the organisation, and this user can see it but not manage
    // it.
    QCOMPARE(collections[2].ownerType, u"tenant"_s);
    QVERIFY(!collections[2].canManage);
}

void TestStorageDevService::oneArtifactWithItsPictures()
{
    const StorageArtifact artifact = awaitTask(m_fixture->storage->loadArtifact(u"personal-001"_s));
    QCOMPARE(artifact.title, u"Harbor at dawn"_s);
    QVERIFY(artifact.isImage());
    QVERIFY(artifact.userState.favorited);
    QCOMPARE(artifact.previewWidth, std::optional<qint64>(1600));
    const QString base = m_fixture->service.baseUrl().toString();
    // The card preview has to be an absolute URL on the local service, so fetching it below does
    // not leave the machine.
    QVERIFY(artifact.cardPreviewUrl && artifact.cardPreviewUrl->startsWith(base));
    QVERIFY(artifact.listPreviewUrl && artifact.previewUrl);

    QImage content;
    QVERIFY(content.loadFromData(awaitTask(m_fixture->storage->loadContent(artifact)), "PNG"));
    // The ratio is compared rather than the size, so the served picture may be scaled down: 800 by
    // 450 would pass as well as 1600 by 900. QCOMPARE allows doubles a small tolerance.
    QCOMPARE(double(content.width()) / content.height(), 1600.0 / 900.0);
    QImage thumbnail;
    // No format is named here, unlike for the content above, so the loader works it out from the
    // bytes.
    QVERIFY(thumbnail.loadFromData(
        awaitTask(m_fixture->storage->loadUrlBytes(*artifact.cardPreviewUrl))));
    QVERIFY(thumbnail.width() < content.width());

    const QString destination = m_fixture->filePath(u"downloads/harbor.png"_s);
    awaitTask(m_fixture->storage->downloadContentToFile(artifact, destination));
    // A missing or unreadable file would load as a null image of size 0 by 0, which cannot equal
    // the decoded content, so this covers both the write and the picture.
    QVERIFY(QImage(destination).size() == content.size());

    const StorageArtifact video = awaitTask(m_fixture->storage->loadArtifact(u"personal-012"_s));
    QVERIFY(video.isVideo());
    QCOMPARE(video.playbackUrl, video.contentUrl);
    // The sum is 48783300 bytes.
    QCOMPARE(video.version->bytes, 48734112 + 12 * 4099);
}

void TestStorageDevService::previewsWithoutSchemeOrContent()
{
    const StorageArtifact bare = awaitTask(m_fixture->storage->loadArtifact(u"personal-011"_s));
    // A preview path without a scheme is kept exactly as it was given, and no card preview is
    // derived from it.
    QCOMPARE(bare.previewUrl, std::optional<QString>(u"previews/bare-path-preview.png"_s));
    QVERIFY(!bare.cardPreviewUrl);

    const StorageArtifact noDimensions =
        awaitTask(m_fixture->storage->loadArtifact(u"personal-007"_s));
    QVERIFY(!noDimensions.previewWidth);
    // With no width to divide, the aspect ratio falls back to a square.
    QCOMPARE(noDimensions.previewAspectRatio(), 1.0);
    QVERIFY(noDimensions.cardPreviewUrl);

    const StorageArtifact missing = awaitTask(m_fixture->storage->loadArtifact(u"personal-034"_s));
    QVERIFY(!missing.contentUrl);
    // Taken before the failing call so that the comparison at the end proves the error was raised
    // without a request being sent.
    const qsizetype before = m_fixture->service.requestCount();
    QCOMPARE(apiFailureOf(m_fixture->storage->loadContent(missing)).message(),
             u"artifact_content_unavailable"_s);
    QCOMPARE(m_fixture->service.requestCount(), before);
}

void TestStorageDevService::versions()
{
    const QList<StorageArtifactVersionHistory> versions =
        awaitTask(m_fixture->storage->loadVersions(u"personal-019"_s));
    QCOMPARE(versions.size(), 3);
    QCOMPARE(versions[1].number, 2);
    // The middle version leaves out its file name and finalisation time, and both must come
    // through as empty without spoiling the rest of the list.
    QVERIFY(!versions[1].filename);
    QVERIFY(!versions[1].finalizedAt);
    // Versions run from oldest to newest here, so the current one is last and carries the same id
    // as the version on the artifact itself.
    QVERIFY(versions[2].current && !versions[0].current);
    const StorageArtifact artifact = awaitTask(m_fixture->storage->loadArtifact(u"personal-019"_s));
    QCOMPARE(artifact.version->id, versions[2].id);
    const QByteArray first = awaitTask(m_fixture->storage->loadUrlBytes(*versions[0].contentUrl));
    QVERIFY(first.contains("First draft"));
    // The size in the listing must be the size of the body that is really served.
    QCOMPARE(versions[0].bytes, first.size());

    const QString destination = m_fixture->filePath(u"v2.md"_s);
    // The last argument joins the artifact and version ids, so two versions of one artifact get
    // different values.
    awaitTask(m_fixture->storage->downloadUrlToFile(
        *versions[1].contentUrl, destination, artifact.id + u":version:"_s + versions[1].id));
    QFile file(destination);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Second draft"));
}

void TestStorageDevService::entries()
{
    const QList<StorageArtifactEntry> project =
        awaitTask(m_fixture->storage->loadEntries(u"personal-024"_s));
    // Comparing whole lists checks the order as well as the names. The order is not alphabetical,
    // and the indexes used further down rely on it: 0 is the readme, 3 the package file, 4 the
    // logo and 5 the font.
    QStringList paths;
    for (const StorageArtifactEntry &entry : project)
        paths.append(entry.path);
    // The entry without content is not listed.
    QCOMPARE(paths,
             (QStringList{u"README.md"_s,
                          u"src/index.html"_s,
                          u"src/app.js"_s,
                          u"package.json"_s,
                          u"assets/logo.png"_s,
                          u"assets/display.woff2"_s}));
    const QByteArray readme = awaitTask(m_fixture->storage->loadUrlBytes(project[0].contentUrl));
    QVERIFY(readme.startsWith("# Landing page"));
    QCOMPARE(project[0].bytes, readme.size());
    const QByteArray package = awaitTask(m_fixture->storage->loadUrlBytes(project[3].contentUrl));
    QVERIFY(Json::parse(package.toStdString()).at("name") == "landing-page");
    QImage logo;
    QVERIFY(logo.loadFromData(awaitTask(m_fixture->storage->loadUrlBytes(project[4].contentUrl))));
    // The font is listed with its size although it cannot be previewed.
    QCOMPARE(project[5].bytes, 2048);
    QVERIFY(!project[5].previewable);

    const QList<StorageArtifactEntry> dataset =
        awaitTask(m_fixture->storage->loadEntries(u"personal-025"_s));
    QCOMPARE(dataset.size(), 5);
    QCOMPARE(dataset[4].mimeType, u"application/octet-stream"_s);
    // The length is that of the downloaded body, not a figure from the listing.
    QCOMPARE(awaitTask(m_fixture->storage->loadUrlBytes(dataset[4].contentUrl)).size(), 4096);
}

void TestStorageDevService::sharing()
{
    const StorageShareOverview overview =
        awaitTask(m_fixture->storage->loadSharing(u"personal-001"_s));
    // The service returns ended access too: revoked grants, expired invitations and dead links
    // stay in the overview with their status.
    QCOMPARE(overview.grants.size(), 3);
    QCOMPARE(overview.grants[1].scope, u"tenant"_s);
    QCOMPARE(overview.grants[1].recipientTenantName, std::optional<QString>(u"Kestrel Team"_s));
    QVERIFY(overview.grants[1].expiresAt);
    QCOMPARE(overview.grants[0].status, u"accepted"_s);
    QCOMPARE(overview.grants[2].status, u"revoked"_s);
    QCOMPARE(overview.invitations.size(), 2);
    QCOMPARE(overview.invitations[1].status, u"expired"_s);
    QStringList statuses;
    for (const StorageShareLink &link : overview.links)
        statuses.append(link.status);
    QCOMPARE(statuses, (QStringList{u"active"_s, u"active"_s, u"revoked"_s, u"expired"_s}));
    // An empty maximum means the link has no access limit.
    QVERIFY(!overview.links[0].maxAccessCount);
    QVERIFY(overview.links[1].passcodeRequired);
    QCOMPARE(overview.links[1].accessCount, 5);

    // What the sharing sheet of the seeded artifact lists: its live access and links.
    StorageArtifact seeded;
    // Only the id and the share permission are filled in, so what the sheet lists has to come from
    // the service.
    seeded.id = u"personal-001"_s;
    seeded.permissions.share = true;
    StorageSharingSheetState sheet(
        seeded,
        StorageCapabilities::fromJson({{"upload", true}, {"share", true}}),
        *m_fixture->storage,
        AppClock::system(),
        {},
        false);
    // The sheet loads on its own once constructed. QTRY_VERIFY keeps the event loop running until
    // loading ends or its timeout passes.
    QTRY_VERIFY(!sheet.loading());
    // Three grants less the revoked one leave 2, two invitations less the expired one leave 1, and
    // four links less the revoked and the expired one leave 2.
    QCOMPARE(sheet.acceptedGrants().size(), 2);
    QCOMPARE(sheet.pendingInvitations().size(), 1);
    QCOMPARE(sheet.activeLinks().size(), 2);
    QVERIFY(sheet.showsLinkSection() && sheet.showsInviteSection());
}

void TestStorageDevService::uploadSessions()
{
    const QList<StorageUploadStatus> uploads = awaitTask(m_fixture->storage->loadUploadStatuses());
    QCOMPARE(uploads.size(), 2);
    QCOMPARE(uploads[0].status, u"pending"_s);
    QCOMPARE(uploads[0].artifactId, u"personal-032"_s);
    QCOMPARE(uploads[1].status, u"failed"_s);
    // A failed upload must say why.
    QVERIFY(uploads[1].reason);
}

void TestStorageDevService::teamOrganisations()
{
    for (const QString &org : {u"org-kestrel-team"_s, u"org-harbor-studio"_s}) {
        // The listing call takes no organisation, so switching the session is what selects whose
        // artifacts come back.
        m_fixture->session.currentOrg = org;
        const StorageArtifactPage page =
            awaitTask(m_fixture->storage->loadArtifacts(StorageView::all,
                                                        StorageSortField::updated,
                                                        StorageSortDirection::descending,
                                                        24,
                                                        u""_s,
                                                        std::nullopt,
                                                        std::nullopt));
        // Without this check an empty page would pass the loop below without testing anything.
        QVERIFY(!page.artifacts.isEmpty());
        for (const StorageArtifact &artifact : page.artifacts)
            QVERIFY(artifact.id.startsWith(org));
    }
    // The loop has left org-harbor-studio as the current organisation, so this is its usage. Being
    // unlimited goes with having no byte limit at all.
    const StorageUsage unlimited = awaitTask(m_fixture->storage->loadUsage());
    QVERIFY(unlimited.unlimited && !unlimited.limitBytes);
    QCOMPARE(unlimited.planName, u"Studio"_s);
}

// The class is declared in a source file, so the generated moc file has to be included after it
// for Q_OBJECT to link.
QTEST_MAIN(TestStorageDevService)
#include "tst_storage_dev_service.moc"
