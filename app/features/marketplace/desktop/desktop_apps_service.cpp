/*
 * Fetches desktop installers, checks them, keeps them per scope and hands them to the host through
 * a method channel. A download lands in its own folder inside a private area and is returned only
 * after verification; keepDownload can then move it into the scope's cache, where savedDownloads
 * finds it again. install verifies the file once more before the host is asked to open it. Cleanup
 * goes by folder location and name prefix, so the code that creates folders and the code that
 * deletes them must agree on both. Installed records are separate and live in the preferences.
 */
#include "features/marketplace/desktop/desktop_apps_service.h"

#include "features/marketplace/desktop/desktop_file_check.h"
#include "features/marketplace/desktop/desktop_platform_not_offered.h"
#include "features/marketplace/desktop/desktop_type_error.h"

#include "core/app_clock.h"
#include "core/atomic_file.h"
#include "core/debug_printer.h"
#include "core/format_exception.h"
#include "core/http/http_exception.h"
#include "core/missing_handler_exception.h"
#include "core/preferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

const QString DesktopAppsService::kChannel = u"vantle/desktop_apps"_s;
// discard and clearOldDownloads recognise download folders by this prefix; folders created under a
// different one would no longer be cleaned up.
const QString DesktopAppsService::kDownloadFolderPrefix = u"vantle-desktop-installer-"_s;

namespace {

// keepDownload names its folders with this prefix, and discard refuses to delete a cache folder
// without it.
const QString kKeptFolderPrefix = u"installer-"_s;
// Bounds how much of a kept installer's metadata is read into memory; a larger file makes
// savedDownloadIn skip the folder.
constexpr qint64 kMaxMetadataBytes = 1024 * 1024;

QString defaultApplicationSupport()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString defaultDownloadArea()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           u"/desktop-downloads"_s;
}

// The answer as a map from text to text, or none.
std::optional<QHash<QString, QString>> textMap(const EncodableValue &value)
{
    const EncodableMap *map = value.as<EncodableMap>();
    if (!map)
        return std::nullopt;
    // One key or value that is not text rejects the whole map, so callers never work with a
    // partial answer.
    QHash<QString, QString> texts;
    for (const auto &[key, entry] : *map) {
        const QString *keyText = key.as<QString>();
        const QString *entryText = entry.as<QString>();
        if (!keyText || !entryText)
            return std::nullopt;
        texts.insert(*keyText, *entryText);
    }
    return texts;
}

// Carries the status and headers of the refused answer. Its body is not read, so the response data
// stays empty.
HttpException refusedStatus(const QUrl &url, DesktopDownloadTransport::Answer &answer)
{
    HttpResponse response;
    response.statusCode = answer.status;
    response.headers = answer.headers;
    response.data = QByteArray();
    response.method = "GET";
    response.url = url;
    return HttpException(HttpFailureKind::badResponse,
                         "GET",
                         url,
                         u"The request returned the status %1"_s.arg(answer.status),
                         {},
                         std::move(response));
}

HttpException cancelled(const QUrl &url, const CancelToken &token)
{
    return HttpException(HttpFailureKind::cancel,
                         "GET",
                         url,
                         token.reason().isEmpty() ? u"The request was cancelled"_s
                                                  : token.reason());
}

// A release asset may be redirected once, to an https asset host of the code-hosting service
// without a port or user information.
QUrl assetRedirect(const HttpHeaders &headers, const DesktopCodeHosts &hosts)
{
    // A missing header becomes an empty URL, which is not valid, and a relative location has no
    // scheme, so both are refused. port() is -1 only when no port is written, so even an explicit
    // :443 fails.
    const QUrl location(headers.value(u"location"_s).value_or(QString()), QUrl::StrictMode);
    if (!location.isValid() || location.scheme() != u"https" || location.port() != -1 ||
        !location.userInfo().isEmpty() || !hosts.assetHosts.contains(location.host()))
        throw FormatException(u"Invalid installer redirect"_s);
    return location;
}

// Closes the transport forcibly however the download ends.
struct ClosingTransport
{
    std::unique_ptr<DesktopDownloadTransport> transport;
    ~ClosingTransport()
    {
        if (transport)
            transport->close();
    }
};

// lstat describes the path itself, so a link to a directory does not count as one. The caller's
// status is filled in for further checks such as the owner.
bool isDirectoryNotLink(const QString &path, struct stat *status)
{
    return ::lstat(QFile::encodeName(path).constData(), status) == 0 && S_ISDIR(status->st_mode);
}

// Writes bytes to path and flushes them to the disk, checking the count: an unbuffered write
// shows a short write that Qt 6.4's buffered one would report as whole.
void writeDurably(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // NewOnly makes the open fail if the path already exists, so nothing is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        throw AppException(u"Cannot write "_s + path + u": "_s + file.errorString());
    if (file.write(bytes) != bytes.size())
        throw AppException(u"Write failed for "_s + path + u": "_s + file.errorString());
    // The data must be on disk before the caller renames the file; otherwise a crash could leave
    // the final name on incomplete contents.
    if (::fsync(file.handle()) != 0)
        throw AppException(u"Cannot flush "_s + path);
    file.close();
}

// Unlike QFile::rename, this replaces an existing target file. The error_code form reports failure
// as a value, which is turned into the AppException used elsewhere here.
void renameOrThrow(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(
        QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        throw AppException(u"Cannot rename "_s + from + u": "_s +
                           QString::fromStdString(error.message()));
}

// Returns none for a folder without usable metadata or without its installer file. The installer's
// bytes are not hashed here; install does that before use. A DesktopTypeError raised by malformed
// metadata is left to savedDownloads.
std::optional<DesktopDownload> savedDownloadIn(const QString &folder)
{
    QFile metadata(folder + u"/installer.json"_s);
    if (!metadata.open(QIODevice::ReadOnly) || metadata.size() > kMaxMetadataBytes)
        return std::nullopt;
    const std::optional<Json> json = parseJson(metadata.read(kMaxMetadataBytes));
    if (!json || !json->is_object())
        return std::nullopt;
    DesktopInstaller installer(*json);
    if (!installer.canInstall())
        return std::nullopt;
    const QString file = folder + u"/installer."_s + installer.extension();
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    return DesktopDownload{std::move(installer), file};
}

} // namespace

DesktopAppsService::DesktopAppsService(BinaryMessenger &messenger,
                                       Preferences &preferences,
                                       AppClock &clock,
                                       Options options)
    : m_channel(messenger, kChannel)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_options(std::move(options))
{
    if (m_options.applicationSupportPath.isEmpty())
        m_options.applicationSupportPath = defaultApplicationSupport();
    if (m_options.downloadAreaPath.isEmpty())
        m_options.downloadAreaPath = defaultDownloadArea();
    // Stored absolute and cleaned because discard compares it as text with a path cleaned the same
    // way; a trailing slash or ".." would break the match.
    m_downloadArea = QDir::cleanPath(QDir(m_options.downloadAreaPath).absolutePath());
}

QString DesktopAppsService::installedRecordsKey(const QString &scope)
{
    return u"desktop_apps.installed."_s + scope;
}

QString DesktopAppsService::installersRoot() const
{
    return QDir::cleanPath(QDir(m_options.applicationSupportPath).absolutePath() +
                           u"/desktop-installers"_s);
}

// Hashing turns any scope into a fixed name of 64 hex digits, so slashes or dots in it cannot
// change the path. The same scope leads to the same folder each time.
QString DesktopAppsService::cacheFolder(const QString &scope) const
{
    return installersRoot() + u'/' +
           QString::fromLatin1(
               QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A missing handler on the host side becomes a default value instead of an exception, which the
// callers treat as an unusable answer or as false. Other exceptions pass through.
QCoro::Task<EncodableValue> DesktopAppsService::call(QString method, EncodableValue arguments) const
{
    // Named before awaiting: g++ 12 destroys temporaries inside co_await twice.
    QCoro::Task<EncodableValue> reply =
        m_channel.invokeMethod(std::move(method), std::move(arguments));
    try {
        co_return co_await std::move(reply);
    } catch (const MissingHandlerException &) {
        // "Not implemented" is no answer.
    }
    co_return EncodableValue();
}

// Linux gets its own exception type, so callers can tell a platform that is not offered from a
// malformed answer.
QCoro::Task<DesktopDevice> DesktopAppsService::device() const
{
    QString method = u"device"_s;
    EncodableValue arguments;
    const EncodableValue answer = co_await call(std::move(method), std::move(arguments));
    const std::optional<QHash<QString, QString>> texts = textMap(answer);
    const QString platform = texts ? texts->value(u"platform"_s) : QString();
    const QString arch = texts ? texts->value(u"arch"_s) : QString();
    if (platform == u"linux")
        throw DesktopPlatformNotOffered(u"Unsupported desktop device"_s);
    // No answer leaves both texts empty and fails here, so texts is known to hold a map from this
    // point on.
    if ((platform != u"macos" && platform != u"windows") || (arch != u"arm64" && arch != u"x64"))
        throw FormatException(u"Unsupported desktop device"_s);
    if (!texts->contains(u"version"_s))
        throw DesktopTypeError(u"The device answer has no \"version\""_s);
    co_return DesktopDevice{platform, arch, texts->value(u"version"_s)};
}

// Shared by detect and open, which differ only in the method name. Only a boolean true counts; a
// missing handler or an answer of another type gives false.
QCoro::Task<bool> DesktopAppsService::answersTrue(QString method, DesktopInstaller installer) const
{
    EncodableMap identifiers;
    for (const auto &[key, value] : installer.identifiers())
        identifiers.insert(key, value);
    EncodableValue arguments(std::move(identifiers));
    const EncodableValue answer = co_await call(std::move(method), std::move(arguments));
    const bool *truth = answer.as<bool>();
    co_return truth &&*truth;
}

QCoro::Task<bool> DesktopAppsService::detect(DesktopInstaller installer) const
{
    QString method = u"detect"_s;
    co_return co_await answersTrue(std::move(method), std::move(installer));
}

QCoro::Task<bool> DesktopAppsService::open(DesktopInstaller installer) const
{
    QString method = u"open"_s;
    co_return co_await answersTrue(std::move(method), std::move(installer));
}

QString DesktopAppsService::ensureDownloadArea() const
{
    const QString &area = m_downloadArea;
    // mkpath also succeeds when the folder already exists, possibly made by someone else, so
    // ownership and type still have to be checked below.
    if (!QDir().mkpath(area))
        throw AppException(u"Cannot create the download folder "_s + area);
    // Only this user may see into it, and it must be the folder itself, not a link elsewhere.
    struct stat status
    {};
    // The order matters: chmod follows links, so it runs only once lstat has shown a real
    // directory owned by this user. It then leaves access to the owner alone (0700).
    if (!isDirectoryNotLink(area, &status) || status.st_uid != ::getuid() ||
        ::chmod(QFile::encodeName(area).constData(), S_IRWXU) != 0)
        throw AppException(u"The download folder is not private: "_s + area);
    return area;
}

// Streams the installer into a fresh folder and returns its path after verification. Parameters
// are taken by value because the coroutine can outlive the caller's arguments. On success the
// folder passes to the caller, who ends its life through keepDownload, deleteDownload or discard;
// otherwise clearOldDownloads removes it once stale.
QCoro::Task<QString> DesktopAppsService::download(QUrl url,
                                                  DesktopInstaller installer,
                                                  std::shared_ptr<CancelToken> cancelToken,
                                                  Progress progress) const
{
    if (!installer.canInstall() || !url.isValid() || url.scheme() != u"https" ||
        !url.userInfo().isEmpty() || url.host().isEmpty())
        throw FormatException(u"Invalid installer"_s);
    const QString area = ensureDownloadArea();
    // Removed with everything in it unless the download succeeds, also when this coroutine
    // is destroyed half-way. Declared first, so the file and the transport close before.
    QTemporaryDir folder(area + u'/' + kDownloadFolderPrefix + u"XXXXXX"_s);
    if (!folder.isValid())
        throw AppException(u"Cannot create a download folder in "_s + area);
    const ClosingTransport closing{m_options.transportFactory
                                       ? m_options.transportFactory()
                                       : DesktopDownloadTransport::network()};
    DesktopDownloadTransport &transport = *closing.transport;

    const std::optional<QUrl> releaseUrl = installer.githubUrl(m_options.hosts);
    // Only the installer's own release URL may redirect. Any other URL has to answer 200 directly.
    const bool fromRelease = releaseUrl && *releaseUrl == url;
    DesktopDownloadTransport::Answer answer = co_await transport.get(url, cancelToken);
    if (answer.status != 200) {
        if (!fromRelease || (answer.status != 302 && answer.status != 307))
            throw refusedStatus(url, answer);
        const QUrl location = assetRedirect(answer.headers, m_options.hosts);
        // Drops the first answer and its body before the second request starts on the same
        // transport.
        answer = {};
        answer = co_await transport.get(location, cancelToken);
        // A further redirect falls outside this range and is refused, so at most one hop is
        // followed.
        if (answer.status < 200 || answer.status > 299)
            throw refusedStatus(location, answer);
    }
    if (!answer.body)
        throw FormatException(u"Missing installer"_s);

    const QString target = folder.path() + u"/installer."_s + installer.extension();
    const qint64 expected = installer.sizeBytes();
    qint64 received = 0;
    {
        QFile file(target);
        // Unbuffered, so a short write (full disk) shows in the count.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            throw AppException(u"Cannot write "_s + target + u": "_s + file.errorString());
        while (true) {
            // An empty optional marks the end of the body.
            std::optional<QByteArray> chunk = co_await answer.body->next();
            if (!chunk)
                break;
            if (cancelToken && cancelToken->isCancelled())
                throw cancelled(url, *cancelToken);
            // No byte past the expected size reaches the disk.
            if (chunk->size() > expected - received)
                throw FormatException(u"Installer exceeds expected size"_s);
            if (file.write(*chunk) != chunk->size())
                throw AppException(u"Write failed for "_s + target + u": "_s + file.errorString());
            received += chunk->size();
            // The share of the expected size, so 250 of 1000 bytes reports 0.25. It can reach 1
            // before the checksum has been verified.
            if (progress)
                progress(double(received) / double(expected));
        }
    }
    answer.body.reset();
    const QString digest = installer.sha256Hex();
    // The loop only stops a body that is too long. A short one ends it normally, so the expected
    // size is passed on here along with the digest. The file was closed at the end of the block
    // above.
    const std::optional<FileIdentity> verified =
        co_await desktopVerifiedFile(target, expected, digest, cancelToken);
    // Tested before the result, so a cancel during hashing is reported as a cancel and not as a
    // checksum mismatch.
    if (cancelToken && cancelToken->isCancelled())
        throw cancelled(url, *cancelToken);
    if (!verified)
        throw FormatException(u"Installer checksum mismatch"_s);
    // From here the folder outlives this call; every earlier exit deletes it.
    folder.setAutoRemove(false);
    co_return target;
}

// Moves a downloaded installer into a new folder of the scope's cache and writes its metadata
// beside it. Each call makes its own folder, so keeping the same installer twice yields two
// entries in savedDownloads. The emptied download folder is not removed here.
DesktopDownload DesktopAppsService::keepDownload(const QString &scope,
                                                 const QString &file,
                                                 const DesktopInstaller &installer) const
{
    const QString extension = installer.extension();
    const QString root = cacheFolder(scope);
    if (!QDir().mkpath(root))
        throw AppException(u"Cannot create "_s + root);
    // Deletes itself if a later step throws, so a half-filled folder does not stay in the cache.
    QTemporaryDir folder(root + u'/' + kKeptFolderPrefix + u"XXXXXX"_s);
    if (!folder.isValid())
        throw AppException(u"Cannot create a folder in "_s + root);
    const QString target = folder.path() + u"/installer."_s + extension;
    std::error_code moveError;
    // A rename avoids copying a large file but works only within one file system.
    std::filesystem::rename(
        QFile::encodeName(file).toStdString(), QFile::encodeName(target).toStdString(), moveError);
    if (moveError) {
        // Another file system: copy, and leave the source to the caller.
        QString copyError;
        if (!copyFileAtomically(file, target, &copyError))
            throw AppException(copyError);
    }
    // The metadata comes last, under a temporary name, and is renamed once flushed.
    // savedDownloadIn needs installer.json, so its presence means the installer was already in
    // place and the JSON is whole.
    const QString metadata = folder.path() + u"/metadata.tmp"_s;
    writeDurably(metadata, toJsonBytes(installer.json()));
    renameOrThrow(metadata, folder.path() + u"/installer.json"_s);
    folder.setAutoRemove(false);
    return {installer, target};
}

// A missing cache folder simply gives an empty list. The order is whatever the file system
// returns, so callers should not rely on it.
QList<DesktopDownload> DesktopAppsService::savedDownloads(const QString &scope) const
{
    QList<DesktopDownload> downloads;
    const QDir root(cacheFolder(scope));
    const QFileInfoList folders = root.entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::NoSort);
    for (const QFileInfo &folder : folders) {
        // The try sits inside the loop so that one malformed entry is logged and skipped while the
        // others are still listed.
        try {
            if (std::optional<DesktopDownload> download = savedDownloadIn(folder.filePath()))
                downloads.append(*std::move(download));
        } catch (const DesktopTypeError &error) {
            debugPrint(u"[desktop] skipped a kept installer: "_s + error.message());
        }
    }
    return downloads;
}

void DesktopAppsService::deleteDownload(const DesktopDownload &download) const
{
    // Removed on its own first, because discard leaves the file in place when its folder is not
    // one it recognises.
    QFile::remove(download.file);
    discard(download.file);
}

void DesktopAppsService::discard(const QString &file) const
{
    // Only a folder this service made: a download folder in the area, or a kept installer's
    // folder in an account's cache. Any other path is left alone.
    const QFileInfo parent(QFileInfo(file).absolutePath());
    const QString name = parent.fileName();
    const QString container = QDir::cleanPath(parent.absolutePath());
    const bool download = container == m_downloadArea && name.startsWith(kDownloadFolderPrefix);
    // A kept file lies two levels below the root, as in root/<scope
    // hash>/installer-AbC123/installer.ext, so the container's parent must be the root. A download
    // folder sits directly in the area.
    const bool kept = QDir::cleanPath(QFileInfo(container).absolutePath()) == installersRoot() &&
                      name.startsWith(kKeptFolderPrefix);
    struct stat status
    {};
    // A link bearing a matching name is not followed, so the directory it points to keeps its
    // contents.
    if ((!download && !kept) || !isDirectoryNotLink(parent.filePath(), &status))
        return;
    // A link inside is removed as a link (QDir never follows one while removing).
    QDir(parent.filePath()).removeRecursively();
}

// Removes download folders left behind, for instance by a process that ended before its cleanup
// ran. Only names with the download prefix are touched; kept installers lie elsewhere and are
// unaffected.
void DesktopAppsService::clearOldDownloads() const
{
    // With an age of one hour, at 12:00 an entry modified at 11:00 exactly stays and one from
    // 10:59 goes. The clock is injected, so the limit follows its time.
    const qint64 limitMs =
        m_clock.wallTime().toMSecsSinceEpoch() -
        std::chrono::duration_cast<std::chrono::milliseconds>(kStaleDownloadAge).count();
    const QStringList names =
        QDir(m_downloadArea)
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDir::NoSort);
    for (const QString &name : names) {
        if (!name.startsWith(kDownloadFolderPrefix))
            continue;
        const QString path = m_downloadArea + u'/' + name;
        const QByteArray native = QFile::encodeName(path);
        struct stat status
        {};
        // lstat reads the entry's own time and type, not those of a link's target. An entry that
        // has vanished since the listing is skipped.
        if (::lstat(native.constData(), &status) != 0)
            continue;
        // Brings seconds and nanoseconds to the limit's unit: 12 s and 345,678,900 ns become 12345
        // ms.
        const qint64 modifiedMs =
            qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
        if (modifiedMs >= limitMs)
            continue;
        // A link is unlinked and its target left alone. Entries that are neither links nor
        // directories stay.
        if (S_ISLNK(status.st_mode))
            ::unlink(native.constData());
        else if (S_ISDIR(status.st_mode))
            QDir(path).removeRecursively();
    }
}

// Verifies the file again, since it may have lain on disk since its download, then asks the host
// to install it. False means the host did not confirm, while a failed check throws.
QCoro::Task<bool> DesktopAppsService::install(QString file, DesktopInstaller installer) const
{
    const QString path = QFileInfo(file).absoluteFilePath();
    const qint64 size = installer.sizeBytes();
    const QString digest = installer.sha256Hex();
    // A null token means this check cannot be cancelled, so an empty result never stems from a
    // cancel.
    const std::shared_ptr<CancelToken> noToken;
    const std::optional<FileIdentity> verified =
        co_await desktopVerifiedFile(path, size, digest, noToken);
    if (!verified) {
        // Offering the same altered bytes again would fail again.
        discard(path);
        throw FormatException(u"Installer checksum mismatch"_s);
    }
    // The host opens the file only while it still has the identity that was verified.
    QString method = u"install"_s;
    EncodableMap arguments;
    arguments.insert(u"path"_s, path);
    arguments.insert(u"identity"_s, verified->toText());
    EncodableValue message(std::move(arguments));
    const EncodableValue answer = co_await call(std::move(method), std::move(message));
    const bool *truth = answer.as<bool>();
    co_return truth &&*truth;
}

// Reads the scope's records in stored order. An entry that does not parse or has the wrong types
// is logged and skipped, so one bad record does not hide the rest; no stored list gives an empty
// result.
QList<DesktopCatalogApp> DesktopAppsService::installedRecords(const QString &scope) const
{
    QList<DesktopCatalogApp> records;
    const QStringList texts =
        m_preferences.stringList(installedRecordsKey(scope)).value_or(QStringList());
    for (const QString &text : texts) {
        const std::optional<Json> json = parseJson(text.toUtf8());
        if (!json || !json->is_object()) {
            debugPrint(u"[desktop] skipped an installed record that is no JSON object"_s);
            continue;
        }
        try {
            records.append(DesktopCatalogApp::fromJson(*json));
        } catch (const DesktopTypeError &error) {
            debugPrint(u"[desktop] skipped an installed record: "_s + error.message());
        }
    }
    return records;
}

// Replaces the scope's whole list, so callers must pass the entries to keep along with new ones.
// Each entry is stored as one JSON text, the form installedRecords parses, and the result tells
// whether the preferences accepted it.
bool DesktopAppsService::saveInstalledRecords(const QString &scope,
                                              const QList<Json> &entries) const
{
    QStringList texts;
    texts.reserve(entries.size());
    for (const Json &entry : entries)
        texts.append(QString::fromUtf8(toJsonBytes(entry)));
    return m_preferences.setStringList(installedRecordsKey(scope), texts);
}
