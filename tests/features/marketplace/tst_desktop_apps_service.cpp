/*
 * Checks a desktop installer service against a fake host and real files on disk. Each test builds
 * its own DesktopAppsFixture, sets the host's answers or lays out files first, then calls the
 * service and compares results, recorded host calls and what is left on disk. Service calls that
 * talk to the host are coroutines, driven to their end by awaitTask, and failureOf turns their
 * expected exceptions into comparable text. Most tests on kept installers start from kept(), which
 * writes a source file and passes it through keepDownload. Tests that run from a table take their
 * rows from the matching _data slot.
 */
#include "desktop_apps_fixture.h"

#include "features/marketplace/desktop/desktop_type_error.h"

#include "core/file_identity.h"
#include "core/format_exception.h"

#include "support/await_task.h"
#include "support/debug_print_capture.h"
#include "support/file_size_limit.h"
#include "support/json_compare.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>

#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// QTest columns and QFETCH carry their values through Qt's meta-type system, so the type has to be
// declared at global scope before the tables below use it.
Q_DECLARE_METATYPE(EncodableValue)

namespace {

// The scope contains a dot and a hyphen on purpose for the lookups below: tests also ask for
// "user-1.", a strict prefix of it, and must get nothing back. Matching by prefix would make those
// checks fail.
const QString kScope = u"user-1.org-9"_s;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile::open does not create missing parent folders, so they are made first. Callers can then
    // name a file in a folder that does not exist yet.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // A verified installer is read-only; its owner can still change it on purpose.
    if (file.exists())
        file.setPermissions(file.permissions() | QFile::WriteOwner);
    // WriteOnly truncates, so a shorter replacement leaves no tail of the old content. Empty bytes
    // succeed too: 0 bytes written equals a size of 0, and an empty file remains.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which callers cannot tell from an empty file.
    // They compare with non-empty content, so a missing file still fails the check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sets the modification time of path itself (a link, not its target) to age ago.
bool makeOld(const QString &path, const QDateTime &now, std::chrono::seconds age)
{
    // Fractions of a second are dropped. With now at 1000000 s and an age of 72h, which is 259200
    // s, the time set is 740800 s.
    const qint64 seconds = now.toSecsSinceEpoch() - age.count();
    const timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) ==
           0;
}

// Whether the message of what the task threw is text.
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    // Just the two expected exception types are turned into text. Another exception passes through
    // to the caller and fails the test there.
    try {
        awaitTask(std::move(task));
    } catch (const FormatException &error) {
        // The prefix keeps a message apart from the two fixed texts below, so a row can pin both
        // the kind of failure and its wording.
        return u"format: "_s + error.message();
    } catch (const DesktopTypeError &) {
        return u"type error"_s;
    }
    // The task's value is dropped. This text matches no expected failure in this suite, so a task
    // that wrongly succeeds shows up as a mismatch.
    return u"no failure"_s;
}

} // namespace

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// the slot named without that ending. device() therefore runs once for each row of device_data(),
// and renaming one of a pair without the other breaks the link.
class TstDesktopAppsService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void device_data();
    void device();
    void detectAndOpenSendTheIdentifiers();
    void hostAnswersOtherThanTruth_data();
    void hostAnswersOtherThanTruth();

    void installHandsOverTheVerifiedFile();
    void installAnswers_data();
    void installAnswers();
    void alteredFileNeverReachesTheHost_data();
    void alteredFileNeverReachesTheHost();
    void rewrittenDuringTheCheckNeverReachesTheHost();

    void keepDownload();
    void keepAcrossFileSystems();
    void keepFailsWithoutALeftover();
    void savedDownloadsPastBadFolders();
    void deleteAndDiscard();
    void discardLeavesForeignFoldersAlone();
    void clearOldDownloads();

    void installedRecordsRoundTrip();
    void installedRecordsSkipBadOnes();
    void fakeHostHoldsAnswersUntilReleased();

private:
    // A kept installer of bytes for kScope.
    DesktopDownload kept(DesktopAppsFixture &fixture, const QByteArray &bytes);
};

// Uses the same source path for each call, which works because the file is written anew every
// time. A failed write gives back an empty DesktopDownload, since QVERIFY leaves with a plain
// return and cannot be used in a function that returns a value.
DesktopDownload TstDesktopAppsService::kept(DesktopAppsFixture &fixture, const QByteArray &bytes)
{
    const QString source = fixture.root.filePath(u"incoming/installer.dmg"_s);
    if (!writeFile(source, bytes))
        return {};
    return fixture.service->keepDownload(kScope, source, DesktopInstaller(installerFor(bytes)));
}

void TstDesktopAppsService::device_data()
{
    QTest::addColumn<EncodableValue>("answer");
    // An empty failure marks a row that must succeed. device() branches on it.
    QTest::addColumn<QString>("failure");
    // Rows must stream exactly the type the column was declared with, so the entries are wrapped
    // in an EncodableValue here.
    const auto map = [](std::initializer_list<EncodableMap::Entry> entries) {
        return EncodableValue(EncodableMap(entries));
    };
    QTest::newRow("macos arm64") << map({{"platform", u"macos"_s},
                                         {"arch", u"arm64"_s},
                                         {"version", u"14.5.0"_s}})
                                 << QString();
    QTest::newRow("windows x64") << map({{"platform", u"windows"_s},
                                         {"arch", u"x64"_s},
                                         {"version", u"10.0.22631"_s}})
                                 << QString();
    QTest::newRow("linux") << map({{"platform", u"linux"_s},
                                   {"arch", u"x64"_s},
                                   {"version", u"6.1.0"_s}})
                           << u"format: Unsupported desktop device"_s;
    QTest::newRow("universal is no device arch")
        << map({{"platform", u"macos"_s}, {"arch", u"universal"_s}, {"version", u"14"_s}})
        << u"format: Unsupported desktop device"_s;
    // The version is present but a number, which ends as a format failure. The last row leaves the
    // key out altogether and ends as a type error instead, so the two cases must stay distinct.
    QTest::newRow("a number inside")
        << map({{"platform", u"macos"_s}, {"arch", u"arm64"_s}, {"version", 14}})
        << u"format: Unsupported desktop device"_s;
    QTest::newRow("not a map") << EncodableValue(u"macos"_s)
                               << u"format: Unsupported desktop device"_s;
    QTest::newRow("null") << EncodableValue() << u"format: Unsupported desktop device"_s;
    QTest::newRow("no version") << map({{"platform", u"macos"_s}, {"arch", u"arm64"_s}})
                                << u"type error"_s;
}

void TstDesktopAppsService::device()
{
    QFETCH(EncodableValue, answer);
    QFETCH(QString, failure);
    DesktopAppsFixture fixture;
    fixture.host.device = answer;
    // Failing rows stop here, because the code below dereferences the map and its three texts
    // without a check. Only rows that succeed are known to hold them.
    if (!failure.isEmpty()) {
        QCOMPARE(failureOf(fixture.service->device()), failure);
        return;
    }
    const DesktopDevice device = awaitTask(fixture.service->device());
    const EncodableMap &sent = *answer.as<EncodableMap>();
    QCOMPARE(device.platform, *sent.find("platform")->as<QString>());
    QCOMPARE(device.arch, *sent.find("arch")->as<QString>());
    QCOMPARE(device.version, *sent.find("version")->as<QString>());
    // Compared before the second request, because the recorded list grows with each call that
    // reaches the host.
    QCOMPARE(fixture.host.methods(), QStringList({u"device"_s}));

    // A host without the channel's method counts as no answer.
    fixture.host.notImplemented.insert(u"device"_s);
    // The valid answer is still set on the host, so the failure can only come from the method
    // being reported as not implemented.
    QCOMPARE(failureOf(fixture.service->device()), u"format: Unsupported desktop device"_s);
}

void TstDesktopAppsService::detectAndOpenSendTheIdentifiers()
{
    DesktopAppsFixture fixture;
    fixture.host.installedIds = {u"org.example.App"_s};
    Json object = installerFor("x");
    object["upgrade_code"] = "{U}";
    // A number where the other identifiers are text. It is absent from the expected arguments
    // below, so an identifier that is not text must be left out and must not make the call fail.
    object["component_code"] = 3;
    const DesktopInstaller installer(object);
    QVERIFY(awaitTask(fixture.service->detect(installer)));
    QVERIFY(awaitTask(fixture.service->open(installer)));
    // The bundle id comes from installerFor, the upgrade code from the line set above. Both calls
    // must send this same map, so that the app opened is the one that was detected.
    const EncodableValue expected(
        EncodableMap{{"bundle_id", u"org.example.App"_s}, {"upgrade_code", u"{U}"_s}});
    QCOMPARE(fixture.host.methods(), QStringList({u"detect"_s, u"open"_s}));
    QCOMPARE(fixture.host.calls().at(0).arguments, expected);
    QCOMPARE(fixture.host.calls().at(1).arguments, expected);

    // The host's answers are changed only after the recorded calls were compared, as the next two
    // calls add to that list.
    fixture.host.openSucceeds = false;
    QVERIFY(!awaitTask(fixture.service->open(installer)));
    fixture.host.installedIds.clear();
    QVERIFY(!awaitTask(fixture.service->detect(installer)));
}

void TstDesktopAppsService::hostAnswersOtherThanTruth_data()
{
    QTest::addColumn<bool>("notImplemented");
    QTest::addColumn<EncodableValue>("answer");
    QTest::newRow("not implemented") << true << EncodableValue();
    QTest::newRow("null") << false << EncodableValue();
    // The text "true" and the number 1 are near misses: a loose conversion would read either as
    // yes. Only a real boolean may count as a confirmation.
    QTest::newRow("a text") << false << EncodableValue(u"true"_s);
    QTest::newRow("a number") << false << EncodableValue(1);
}

void TstDesktopAppsService::hostAnswersOtherThanTruth()
{
    QFETCH(bool, notImplemented);
    QFETCH(EncodableValue, answer);
    DesktopAppsFixture fixture;
    // Both methods get the odd answer before either is called, so one row covers detect and open
    // alike.
    for (const QString &method : {u"detect"_s, u"open"_s}) {
        if (notImplemented)
            fixture.host.notImplemented.insert(method);
        else
            fixture.host.answers.insert(method, answer);
    }
    const DesktopInstaller installer(installerFor("x"));
    QVERIFY(!awaitTask(fixture.service->detect(installer)));
    QVERIFY(!awaitTask(fixture.service->open(installer)));
}

void TstDesktopAppsService::installHandsOverTheVerifiedFile()
{
    DesktopAppsFixture fixture;
    const QByteArray bytes(300 * 1024, 'i');
    const DesktopDownload download = kept(fixture, bytes);
    QByteArray seenByTheHost;
    // The file is read at the moment the host is asked to install, so the comparison covers what
    // the host would open and not just what remains afterwards.
    fixture.host.onInstall = [&seenByTheHost](const QString &path) {
        seenByTheHost = readFile(path);
    };
    QVERIFY(awaitTask(fixture.service->install(download.file, download.installer)));
    QCOMPARE(fixture.host.methods(), QStringList({u"install"_s}));
    // With the identity the file was verified with, which the host compares before it opens.
    const std::optional<FileIdentity> identity = FileIdentity::ofPath(download.file);
    QVERIFY(identity);
    // The identity was read from the path after the install ended. It equals the one sent only if
    // nothing that counts towards it changed between the service's check and now.
    QCOMPARE(fixture.host.calls().first().arguments,
             EncodableValue(EncodableMap{{"path", QFileInfo(download.file).absoluteFilePath()},
                                         {"identity", identity->toText()}}));
    QCOMPARE(seenByTheHost, bytes);
    // The mask keeps the three write bits. An empty result means that neither the owner, the group
    // nor others may write to the file that was handed over.
    QCOMPARE(QFileInfo(download.file).permissions() &
                 (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
}

void TstDesktopAppsService::rewrittenDuringTheCheckNeverReachesTheHost()
{
    DesktopAppsFixture fixture;
    // Several chunks, so the check gives the event loop turns in which another process runs.
    const QByteArray bytes(6 * 1024 * 1024, 'i');
    const DesktopDownload download = kept(fixture, bytes);
    struct stat before
    {};
    // The times are taken before the install starts, so they can be put back after the rewrite.
    QCOMPARE(::stat(QFile::encodeName(download.file).constData(), &before), 0);
    // A QCoro task starts running at once and goes on until it first has to wait. The timer below
    // fires only when the event loop turns, by which time the check is already under way.
    QCoro::Task<bool> installing = fixture.service->install(download.file, download.installer);
    // The part already hashed is rewritten in place and the modification time put back: size,
    // inode and modification time are all as they were.
    QTimer::singleShot(0, [&] {
        // utimensat cannot set a file's status change time; the system stamps it with the current
        // time. The pause moves that stamp clearly past the earlier one, since file times may
        // advance in steps of some milliseconds.
        std::this_thread::sleep_for(20ms);
        QFile file(download.file);
        file.setPermissions(file.permissions() | QFile::WriteOwner);
        // ReadWrite does not truncate, so the 16 bytes replace the first 16 and the size stays at
        // 6 MiB. A failed check in here leaves only the lambda, not the test function.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(QByteArray(16, 'X')), 16);
        // Closed before the times are put back, because writing out buffered data later would
        // stamp a new modification time.
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(download.file).constData(), times, 0), 0);
    });
    // failureOf runs the event loop while it waits, which is what lets the timer fire in the
    // middle of the check.
    QCOMPARE(failureOf(std::move(installing)), u"format: Installer checksum mismatch"_s);
    QVERIFY(fixture.host.calls().isEmpty());
}

void TstDesktopAppsService::installAnswers_data()
{
    QTest::addColumn<bool>("notImplemented");
    QTest::addColumn<EncodableValue>("answer");
    QTest::addColumn<bool>("installed");
    QTest::newRow("true") << false << EncodableValue(true) << true;
    QTest::newRow("false") << false << EncodableValue(false) << false;
    QTest::newRow("nothing") << false << EncodableValue() << false;
    // The answer in this row is true, so a result of false can only come from the missing method.
    QTest::newRow("not implemented") << true << EncodableValue(true) << false;
}

void TstDesktopAppsService::installAnswers()
{
    QFETCH(bool, notImplemented);
    QFETCH(EncodableValue, answer);
    QFETCH(bool, installed);
    DesktopAppsFixture fixture;
    fixture.host.installAnswer = answer;
    if (notImplemented)
        fixture.host.notImplemented.insert(u"install"_s);
    const DesktopDownload download = kept(fixture, "installer bytes");
    QCOMPARE(awaitTask(fixture.service->install(download.file, download.installer)), installed);
    // A refusal by the host keeps the verified file for another try.
    QVERIFY(QFile::exists(download.file));
}

void TstDesktopAppsService::alteredFileNeverReachesTheHost_data()
{
    QTest::addColumn<QByteArray>("replacement");
    // Both texts are 15 bytes long, so comparing sizes cannot catch this row and the digest has
    // to. The next rows have 9, 24 and 0 bytes.
    QTest::newRow("same size, other bytes") << QByteArray("INSTALLER BYTES");
    QTest::newRow("shorter") << QByteArray("installer");
    QTest::newRow("longer") << QByteArray("installer bytes and more");
    QTest::newRow("empty") << QByteArray();
}

void TstDesktopAppsService::alteredFileNeverReachesTheHost()
{
    QFETCH(QByteArray, replacement);
    DesktopAppsFixture fixture;
    const DesktopDownload download = kept(fixture, "installer bytes");
    // writeFile first gives the owner write permission back, as the kept file is read-only.
    QVERIFY(writeFile(download.file, replacement));
    QCOMPARE(failureOf(fixture.service->install(download.file, download.installer)),
             u"format: Installer checksum mismatch"_s);
    QVERIFY(fixture.host.calls().isEmpty());
    // The altered copy is gone with its folder, so a retry downloads afresh.
    QVERIFY(!QFileInfo::exists(QFileInfo(download.file).absolutePath()));
    QVERIFY(fixture.service->savedDownloads(kScope).isEmpty());
    // A file that is no longer there fails the same way.
    QCOMPARE(failureOf(fixture.service->install(download.file, download.installer)),
             u"format: Installer checksum mismatch"_s);
    QVERIFY(fixture.host.calls().isEmpty());
}

void TstDesktopAppsService::keepDownload()
{
    DesktopAppsFixture fixture;
    const QByteArray bytes = "verified installer";
    const QString source = fixture.root.filePath(u"incoming/installer.dmg"_s);
    QVERIFY(writeFile(source, bytes));
    // The capital suffix shows how the stored name is formed: the file must be kept as
    // installer.dmg, with a fixed stem and a lower-case suffix, while the metadata keeps the
    // original name.
    Json object = installerFor(bytes, u"Example 1.0.DMG"_s);
    const DesktopDownload download =
        fixture.service->keepDownload(kScope, source, DesktopInstaller(object));

    // The account folder is named by the SHA-256 of the scope in hex, 64 characters, so characters
    // of the scope itself do not end up in the path.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(kScope.toUtf8(), QCryptographicHash::Sha256).toHex());
    const QFileInfo file(download.file);
    QCOMPARE(file.fileName(), u"installer.dmg"_s);
    QVERIFY(file.dir().dirName().startsWith(u"installer-"_s));
    QCOMPARE(QDir::cleanPath(file.dir().absolutePath() + u"/.."_s),
             fixture.root.filePath(u"support/desktop-installers/"_s + digest));
    QCOMPARE(fixture.service->cacheFolder(kScope),
             fixture.root.filePath(u"support/desktop-installers/"_s + digest));
    QCOMPARE(readFile(download.file), bytes);
    // Source and cache share a file system here, and the source must be gone afterwards.
    // keepAcrossFileSystems covers the case where it stays.
    QVERIFY(!QFile::exists(source));
    // Metadata that is missing or does not parse becomes a null Json, which differs from the
    // object and fails the comparison.
    QCOMPARE_JSON(parseJson(readFile(file.dir().filePath(u"installer.json"_s))).value_or(Json()),
                  object);
    QCOMPARE(file.dir().entryList(QDir::Files),
             QStringList({u"installer.dmg"_s, u"installer.json"_s}));
    QVERIFY(download.installer == DesktopInstaller(object));

    const QList<DesktopDownload> saved = fixture.service->savedDownloads(kScope);
    // A failed comparison returns from the test, so first() below is not reached with an empty
    // list.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().file, download.file);
    QVERIFY(fixture.service->savedDownloads(u"user-1."_s).isEmpty());
}

void TstDesktopAppsService::keepAcrossFileSystems()
{
    // The download area on a RAM disk, the cache on the test folder's disk.
    QTemporaryDir ramDisk(u"/dev/shm/kestrin-desktop-XXXXXX"_s);
    if (!ramDisk.isValid())
        QSKIP("no /dev/shm here");
    DesktopAppsFixture fixture;
    // The folder must exist before stat can tell which file system it is on.
    QDir().mkpath(fixture.root.filePath(u"support"_s));
    struct stat ram
    {
    }, disk{};
    QCOMPARE(::stat(QFile::encodeName(ramDisk.path()).constData(), &ram), 0);
    QCOMPARE(::stat(QFile::encodeName(fixture.root.filePath(u"support"_s)).constData(), &disk), 0);
    // Equal device numbers would mean that a plain rename works, and the copying path this test is
    // for would not run.
    if (ram.st_dev == disk.st_dev)
        QSKIP("/dev/shm is on the same file system as the test folder");

    // 2097169 bytes, an odd number, so a copy made in blocks of an even size ends with a partly
    // filled block. Losing that tail would show in the comparison.
    const QByteArray bytes(2 * 1024 * 1024 + 17, 'x');
    const QString source = ramDisk.filePath(u"installer.dmg"_s);
    QVERIFY(writeFile(source, bytes));
    const DesktopDownload download =
        fixture.service->keepDownload(kScope, source, DesktopInstaller(installerFor(bytes)));
    QCOMPARE(readFile(download.file), bytes);
    // Copied, not moved: the caller discards the download.
    QVERIFY(QFile::exists(source));
    QCOMPARE(fixture.service->savedDownloads(kScope).size(), 1);
    // Installing checks the file against its installer record again, so the copy must hold up just
    // as a moved file does.
    QVERIFY(awaitTask(fixture.service->install(download.file, download.installer)));
}

void TstDesktopAppsService::keepFailsWithoutALeftover()
{
    DesktopAppsFixture fixture;
    const QByteArray bytes = "verified installer";
    const QString source = fixture.root.filePath(u"incoming/installer.dmg"_s);
    QVERIFY(writeFile(source, bytes));
    Json object = installerFor(bytes);
    // The padding alone takes the metadata past the limit of 1024 bytes set below, while the
    // installer has just 18 bytes. The failure therefore comes after the installer itself could be
    // stored.
    object["padding"] = std::string(4096, 'p');
    {
        // The metadata cannot be written whole.
        const FileSizeLimit limit(1024);
        QVERIFY_THROWS_EXCEPTION(
            AppException, fixture.service->keepDownload(kScope, source, DesktopInstaller(object)));
    }
    // The account's folder may exist, but no half-made download folder may stay in it, or it would
    // pile up with each failed attempt.
    QVERIFY(QDir(fixture.service->cacheFolder(kScope))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                .isEmpty());
    QVERIFY(fixture.service->savedDownloads(kScope).isEmpty());

    // An installer without a file name fails before anything is made.
    QVERIFY(writeFile(source, bytes));
    // The source was written again just above because the failed attempt may already have moved it
    // away.
    Json nameless = installerFor(bytes);
    nameless.erase("filename");
    QVERIFY_THROWS_EXCEPTION(
        DesktopTypeError,
        fixture.service->keepDownload(kScope, source, DesktopInstaller(nameless)));
    // The source still being in place shows that the missing name was noticed before the file was
    // touched.
    QVERIFY(QFile::exists(source));
}

void TstDesktopAppsService::savedDownloadsPastBadFolders()
{
    DesktopAppsFixture fixture;
    const DesktopDownload good = kept(fixture, "good bytes");
    const QDir cache(fixture.service->cacheFolder(kScope));
    // A null metadata array means that no installer.json is written. The installer file is always
    // written, so the flaw of each folder lies in its metadata or in what that metadata points to.
    const auto folder = [&cache](const QString &name, const QByteArray &metadata) {
        QVERIFY(cache.mkpath(name));
        if (!metadata.isNull())
            QVERIFY(writeFile(cache.filePath(name + u"/installer.json"_s), metadata));
        QVERIFY(writeFile(cache.filePath(name + u"/installer.dmg"_s), "bytes"));
    };
    Json noDigest = installerFor("bytes");
    noDigest.erase("sha256");
    Json textSize = installerFor("bytes");
    // The number is right, as "bytes" has 5 bytes, but it is stored as text. A record with a
    // wrongly typed size must be skipped, not converted.
    textSize["size_bytes"] = "5";
    Json exe = installerFor("bytes", u"setup.exe"_s);
    // The folder holds only installer.dmg, so the .pkg file this record calls for is missing.
    Json noFile = installerFor("bytes", u"Other.pkg"_s);
    folder(u"installer-no-metadata"_s, QByteArray());
    folder(u"installer-not-json"_s, "{not json");
    folder(u"installer-an-array"_s, "[1,2]");
    folder(u"installer-no-digest"_s, toJsonBytes(noDigest));
    folder(u"installer-size-as-text"_s, toJsonBytes(textSize));
    folder(u"installer-exe"_s, toJsonBytes(exe));
    folder(u"installer-file-missing"_s, toJsonBytes(noFile));
    // A plain file with valid metadata as its content and a name like a download folder. The name
    // alone must not be enough.
    QVERIFY(writeFile(cache.filePath(u"installer-a-file"_s), toJsonBytes(installerFor("bytes"))));
    // A link to a good folder is no folder of the cache.
    QVERIFY(QFile::link(QFileInfo(good.file).absolutePath(), cache.filePath(u"installer-link"_s)));

    const QList<DesktopDownload> saved = fixture.service->savedDownloads(kScope);
    // Seven bad folders, one plain file and one link sit beside the good folder. Following the
    // link would list the good installer twice and give 2.
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().file, good.file);
    QVERIFY(saved.first().installer == good.installer);
}

void TstDesktopAppsService::deleteAndDiscard()
{
    DesktopAppsFixture fixture;
    // Both installers come from the same source path and have the same stored name, so each needs
    // a folder of its own for the count of 2 below.
    const DesktopDownload first = kept(fixture, "first");
    const DesktopDownload second = kept(fixture, "second");
    QCOMPARE(fixture.service->savedDownloads(kScope).size(), 2);
    fixture.service->deleteDownload(first);
    QVERIFY(!QFileInfo::exists(QFileInfo(first.file).absolutePath()));
    QCOMPARE(fixture.service->savedDownloads(kScope).size(), 1);
    // Deleting twice is harmless.
    fixture.service->deleteDownload(first);
    // discard takes the path of the file and removes the folder around it. The account's folder
    // must outlive its last installer, as the check at the end shows.
    fixture.service->discard(second.file);
    QVERIFY(fixture.service->savedDownloads(kScope).isEmpty());
    QVERIFY(QFileInfo(fixture.service->cacheFolder(kScope)).isDir());
}

void TstDesktopAppsService::discardLeavesForeignFoldersAlone()
{
    DesktopAppsFixture fixture;
    const QString foreign = fixture.root.filePath(u"documents/report.dmg"_s);
    QVERIFY(writeFile(foreign, "mine"));
    fixture.service->discard(foreign);
    QVERIFY(QFile::exists(foreign));
    // Named like a download folder, but not in the download area.
    const QString lookalike =
        fixture.root.filePath(u"documents/vantle-desktop-installer-x/installer.dmg"_s);
    QVERIFY(writeFile(lookalike, "mine"));
    fixture.service->discard(lookalike);
    QVERIFY(QFile::exists(lookalike));
    // The cache folder of an account is no kept installer's folder.
    const DesktopDownload download = kept(fixture, "bytes");
    // The path given is the download's folder, so its parent is the account's folder. Removing the
    // parent without checking what it is would wipe out the account's other kept installers as
    // well.
    fixture.service->discard(QFileInfo(download.file).absolutePath());
    QVERIFY(QFile::exists(download.file));
}

void TstDesktopAppsService::clearOldDownloads()
{
    using namespace std::chrono_literals;
    DesktopAppsFixture fixture;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The clock is pinned to the same moment the folder ages are counted from, so the cases a
    // minute either side of the limit do not depend on how fast the test runs.
    fixture.clock.setWallTime(now);
    const QDir area(fixture.service->downloadArea());
    QVERIFY(area.mkpath(u"."_s));
    const QString prefix = DesktopAppsService::kDownloadFolderPrefix;
    // What a link must not take along.
    const QString outside = fixture.root.filePath(u"outside"_s);
    QVERIFY(writeFile(outside + u"/keep.txt"_s, "keep"));

    // The file is written before the folder is aged, because adding an entry sets the folder's
    // modification time to the present.
    const auto folder = [&](const QString &name, std::chrono::seconds age) {
        QVERIFY(writeFile(area.filePath(name + u"/installer.dmg"_s), "x"));
        QVERIFY(makeOld(area.filePath(name), now, age));
    };
    folder(prefix + u"fresh"_s, 23h);
    // The limit is 24h, or 86400 s. At 86340 s this folder stays, while the next one, at 86460 s,
    // goes.
    folder(prefix + u"just-inside"_s, 24h - 60s);
    folder(prefix + u"just-past"_s, 24h + 60s);
    folder(prefix + u"old"_s, 72h);
    folder(u"other-old"_s, 72h);
    // An old folder holding a link: the link goes, what it points to stays.
    QVERIFY(QFile::link(outside + u"/keep.txt"_s, area.filePath(prefix + u"old/link"_s)));
    // Adding the link made the folder look new again, so it has to be aged a second time.
    QVERIFY(makeOld(area.filePath(prefix + u"old"_s), now, 72h));
    // An old link named like a download folder: removed as a link.
    QVERIFY(QFile::link(outside, area.filePath(prefix + u"link"_s)));
    QVERIFY(makeOld(area.filePath(prefix + u"link"_s), now, 72h));
    // A plain old file of that name is no download folder.
    QVERIFY(writeFile(area.filePath(prefix + u"file"_s), "x"));
    QVERIFY(makeOld(area.filePath(prefix + u"file"_s), now, 72h));

    fixture.service->clearOldDownloads();
    // QDir::System also lists links whose target is gone, which would otherwise be left behind
    // unnoticed.
    QStringList left = area.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Sorted by plain string order to match the expected list, which relies on the download prefix
    // sorting after "other-old".
    left.sort();
    QCOMPARE(
        left,
        QStringList(
            {u"other-old"_s, prefix + u"file"_s, prefix + u"fresh"_s, prefix + u"just-inside"_s}));
    QCOMPARE(readFile(outside + u"/keep.txt"_s), QByteArray("keep"));

    // A day later the rest goes too.
    fixture.clock.setWallTime(now.addDays(2));
    // The clock is now 48 hours on, so the two folders that stayed are 71h and 71h 59min old and
    // must go. The plain file and the folder without the prefix stay at whatever age.
    fixture.service->clearOldDownloads();
    left = area.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left, QStringList({u"other-old"_s, prefix + u"file"_s}));
}

void TstDesktopAppsService::installedRecordsRoundTrip()
{
    DesktopAppsFixture fixture;
    QVERIFY(fixture.service->installedRecords(kScope).isEmpty());
    // The explicit null for github_releases must survive the round trip, as the record is later
    // compared with this object as a whole.
    const Json first{{"id", "a"},
                     {"name", "A"},
                     {"summary", "s"},
                     {"description", "d"},
                     {"publisher", "p"},
                     {"github_releases", nullptr},
                     {"packages", Json::array({installerFor("x")})}};
    Json second = first;
    second["id"] = "b";
    QVERIFY(fixture.service->saveInstalledRecords(kScope, {first, second}));
    // The key is spelled out here instead of asking installedRecordsKey, so a change to its form
    // fails the test. Records saved under the old key would no longer be found.
    QCOMPARE(fixture.preferences->stringList(u"desktop_apps.installed.user-1.org-9"_s)->size(), 2);
    const QList<DesktopCatalogApp> records = fixture.service->installedRecords(kScope);
    QCOMPARE(records.size(), 2);
    QCOMPARE_JSON(records.at(0).json(), first);
    QCOMPARE(records.at(1).id(), u"b"_s);
    QCOMPARE(records.at(0).installers().size(), 1);
    // Accounts do not share records; a save replaces the list.
    QVERIFY(fixture.service->installedRecords(u"user-1."_s).isEmpty());
    QVERIFY(fixture.service->saveInstalledRecords(kScope, {second}));
    QCOMPARE(fixture.service->installedRecords(kScope).size(), 1);
}

void TstDesktopAppsService::installedRecordsSkipBadOnes()
{
    DesktopAppsFixture fixture;
    // An empty package list and an absent github_releases are both acceptable. The bad records
    // below differ from this one in a single field.
    const Json good{{"id", "good"},
                    {"name", "A"},
                    {"summary", "s"},
                    {"description", "d"},
                    {"publisher", "p"},
                    {"packages", Json::array()}};
    Json noPackages = good;
    noPackages.erase("packages");
    Json numericId = good;
    numericId["id"] = 5;
    // The list is stored past the service, since it has to hold entries that the service itself
    // would not write: five bad ones around two good ones.
    QVERIFY(fixture.preferences->setStringList(DesktopAppsService::installedRecordsKey(kScope),
                                               {u"{broken"_s,
                                                QString::fromUtf8(toJsonBytes(good)),
                                                u"[1]"_s,
                                                u"\"text\""_s,
                                                QString::fromUtf8(toJsonBytes(noPackages)),
                                                QString::fromUtf8(toJsonBytes(numericId)),
                                                QString::fromUtf8(toJsonBytes(good))}));
    // The capture has to exist before the records are read, because the lines are printed during
    // that call.
    const DebugPrintCapture capture;
    const QList<DesktopCatalogApp> records = fixture.service->installedRecords(kScope);
    // The two good records are identical and both come back, so duplicates are not merged and a
    // bad entry between them does not end the reading.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).id(), u"good"_s);
    QCOMPARE(records.at(1).id(), u"good"_s);
    // One line for each record skipped.
    QCOMPARE(capture.lines().size(), 5);
    for (const QString &line : capture.lines())
        QVERIFY2(line.startsWith(u"[desktop] skipped an installed record"_s), qPrintable(line));
}

void TstDesktopAppsService::fakeHostHoldsAnswersUntilReleased()
{
    DesktopAppsFixture fixture;
    fixture.host.installedIds = {u"org.example.App"_s};
    fixture.host.setHolding(true);
    QCoro::Task<bool> detect = fixture.service->detect(DesktopInstaller(installerFor("x")));
    // The call may reach the host only after some turns of the event loop, so this keeps the loop
    // running until the host holds it.
    QTRY_COMPARE(fixture.host.heldCount(), 1);
    // Gives an answer that slipped out too early time to arrive. Without the wait, the check below
    // could pass merely because the loop had not turned yet.
    QTest::qWait(20);
    QVERIFY(!detect.isReady());
    fixture.host.release();
    QVERIFY(awaitTask(std::move(detect)));
    QCOMPARE(fixture.host.heldCount(), 0);
}

// Provides a core application without a window system. The tasks and timers above need its event
// loop, but no display.
QTEST_GUILESS_MAIN(TstDesktopAppsService)
#include "tst_desktop_apps_service.moc"
