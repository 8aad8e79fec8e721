/*
 * Keeps downloaded images as files named by their key and lets simultaneous requests for one
 * identity share a single download. A request first looks for a pending download to wait on;
 * otherwise it registers its own, returns a non-empty file already on disk or fetches the bytes,
 * writes them to a temporary file and renames that into place. The outcome, a path or an error, is
 * then passed to the waiters. Coroutines can outlive the cache, so they test a weak pointer after
 * waiting before they touch its members.
 */
#include "core/images/image_file_cache.h"

#include "core/images/image_cache_exception.h"

#include "core/async_wakeup.h"
#include "core/http/http_client.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QStandardPaths>

#include <chrono>
#include <exception>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// The one download of an identity, awaited by every later caller.
struct ImageFileCache::Download
{
    bool finished = false;
    QString path;
    std::exception_ptr error;
    // Weak, because a wakeup lives in the frame of the coroutine that waits and goes when that
    // frame is destroyed.
    QList<QPointer<AsyncWakeup>> waiters;

    void finish()
    {
        // Set before the waking, since a waiter tests this flag when it resumes and would
        // otherwise wait again.
        finished = true;
        for (const QPointer<AsyncWakeup> &waiter : std::as_const(waiters)) {
            if (waiter)
                waiter->wake();
        }
    }
};

namespace {

int effectivePort(const QUrl &url)
{
    return url.port(url.scheme() == u"https"_s ? 443 : 80);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // A URL without a host matches nothing; a missing port counts as the scheme's own, so https
    // with and without 443 are the same origin.
    return !a.host().isEmpty() && a.scheme() == b.scheme() &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           effectivePort(a) == effectivePort(b);
}

bool syncToDisk(QFile &file)
{
    // The flush only hands Qt's buffer to the system; on Unix fsync then asks for the data to
    // reach the disk before the rename makes the entry visible.
    if (!file.flush())
        return false;
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    return true;
#endif
}

QString temporaryPath(const QString &directory, const ImageDiskCacheKey &key)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return directory + u"/."_s + key.fileName().left(48) + u'-' + QString::number(micros) +
           u".part"_s;
}

// Writes bytes to a fresh ".part" file and renames it into place. When another writer got
// there first its entry is kept.
QString storeEntry(const QString &directory, const ImageDiskCacheKey &key, const QByteArray &bytes)
{
    // clear() may have deleted the directory while the download ran.
    QDir().mkpath(directory);
    const QString entry = directory + u'/' + key.fileName();
    const QString part = temporaryPath(directory, key);
    QFile file(part);
    // The reason is built as an argument, before close() resets the file's error text.
    const auto fail = [&](const QString &what, const QString &reason) {
        file.close();
        QFile::remove(part);
        return ImageCacheException(what + u' ' + key.identity() + u": "_s + reason);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw fail(u"Could not create the download file of"_s, file.errorString());
    if (file.write(bytes) != bytes.size() || !syncToDisk(file))
        throw fail(u"Could not write the image"_s, file.errorString());
    file.close();
    if (QFileInfo::exists(entry)) {
        QFile::remove(part);
        return entry;
    }
    // QFile::rename() does not overwrite, so an entry that appeared since the check above makes it
    // fail; the second check then returns that entry.
    if (!file.rename(entry)) {
        const QString reason = file.errorString();
        QFile::remove(part);
        if (QFileInfo::exists(entry))
            return entry;
        throw ImageCacheException(u"Could not store the image "_s + key.identity() + u": "_s +
                                  reason);
    }
    return entry;
}

} // namespace

QString ImageFileCache::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u'/' + kFolderName;
}

ImageFileCache::ImageFileCache(QString directory, QObject *parent)
    : ImageFileCache(std::move(directory), std::make_unique<HttpClient>(), parent)
{}

ImageFileCache::ImageFileCache(QString directory,
                               std::unique_ptr<HttpClient> client,
                               QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_client(client ? std::move(client) : std::make_unique<HttpClient>())
{}

ImageFileCache::~ImageFileCache() = default;

void ImageFileCache::setApiOrigin(const QUrl &origin)
{
    // Cleared first, so an unusable origin leaves none set rather than the previous one.
    m_apiOrigin = {};
    if (!origin.isValid() || origin.host().isEmpty())
        return;
    m_apiOrigin.setScheme(origin.scheme());
    m_apiOrigin.setHost(origin.host());
    m_apiOrigin.setPort(origin.port());
}

QString ImageFileCache::entryPath(const ImageDiskCacheKey &key) const
{
    QDir().mkpath(m_directory);
    return m_directory + u'/' + key.fileName();
}

QString ImageFileCache::fileForUrl(const QString &url) const
{
    return entryPath(ImageDiskCacheKey::fromUrl(url));
}

bool ImageFileCache::remove(const QString &url)
{
    const QString path = fileForUrl(url);
    // An entry that does not exist counts as removed.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool ImageFileCache::isDownloading(const QString &url) const
{
    return m_inFlight.contains(ImageDiskCacheKey::fromUrl(url).identity());
}

QUrl ImageFileCache::requestUrl(const QString &url) const
{
    const QUrl given(url.trimmed());
    if (given.isRelative() && m_apiOrigin.isValid())
        return m_apiOrigin.resolved(given);
    return given;
}

HttpHeaders ImageFileCache::headersFor(const QUrl &target, HttpHeaders headers) const
{
    // Session headers stay only on requests to the API origin; while no origin is set, they are
    // taken off every request.
    if (m_apiOrigin.isValid() && !target.isRelative() && sameOrigin(target, m_apiOrigin))
        return headers;
    for (const QString &name : HttpClient::sessionHeaderNames())
        headers.remove(name);
    return headers;
}

QCoro::Task<QString> ImageFileCache::awaitDownload(std::shared_ptr<Download> download)
{
    AsyncWakeup wakeup;
    download->waiters.append(&wakeup);
    while (!download->finished)
        co_await wakeup.wait();
    if (download->error)
        std::rethrow_exception(download->error);
    co_return QString(download->path);
}

QCoro::Task<QString> ImageFileCache::getFile(QString url, HttpHeaders headers)
{
    const ImageDiskCacheKey key = ImageDiskCacheKey::fromUrl(url);
    // A caller that joins a pending download gets its result, and its own headers are not used.
    if (const std::shared_ptr<Download> pending = m_inFlight.value(key.identity()))
        co_return co_await awaitDownload(pending);

    const auto download = std::make_shared<Download>();
    // Registered before the first suspension, so a second caller cannot slip in and start the same
    // download.
    m_inFlight.insert(key.identity(), download);
    const QPointer<ImageFileCache> self(this);
    try {
        download->path = co_await loadOrDownload(std::move(url), key, std::move(headers));
    } catch (...) {
        download->error = std::current_exception();
    }
    // clear() does not stop downloads, and a later one may have taken the slot since.
    if (self && m_inFlight.value(key.identity()) == download)
        m_inFlight.remove(key.identity());
    // This download has left its slot by now, so a woken waiter that asks again after a failure
    // does not join it once more.
    download->finish();
    if (download->error)
        std::rethrow_exception(download->error);
    // A copy: QCoro's return_value moves from a non-const lvalue, and waiters still read it.
    co_return QString(download->path);
}

QCoro::Task<QString>
ImageFileCache::loadOrDownload(QString url, ImageDiskCacheKey key, HttpHeaders headers)
{
    const QString entry = entryPath(key);
    if (const QFileInfo existing(entry); existing.exists()) {
        if (existing.size() > 0)
            co_return entry;
        // An empty file must go, or storeEntry() would find it there and keep it in place of the
        // new bytes.
        QFile::remove(entry);
    }

    const QUrl target = requestUrl(url);
    HttpRequestOptions options;
    options.path = target.isValid() ? target.toString(QUrl::FullyEncoded) : url.trimmed();
    options.headers = headersFor(target, std::move(headers));
    options.responseType = HttpResponseType::bytes;
    const QString directory = m_directory;
    const QPointer<ImageFileCache> self(this);
    const HttpResponse response = co_await m_client->request(std::move(options));
    // If the cache went away during the wait, nothing is stored.
    if (!self)
        throw ImageCacheException(u"The image cache closed during the download of "_s +
                                  key.identity());
    const QByteArray bytes = response.bytes();
    if (bytes.isEmpty())
        throw ImageCacheException(u"The image response for "_s + key.identity() + u" was empty."_s);
    co_return storeEntry(directory, key, bytes);
}

QCoro::Task<qint64> ImageFileCache::sizeInBytes() const
{
    qint64 total = 0;
    // A missing directory counts as empty; hidden files are included below, so unfinished
    // downloads add to the total.
    if (!QFileInfo(m_directory).isDir())
        co_return total;
    QDirIterator files(
        m_directory, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += std::max<qint64>(0, files.fileInfo().size());
    }
    co_return total;
}

QCoro::Task<> ImageFileCache::clear()
{
    // The memory images go first, so they are dropped even when the directory cannot be deleted.
    m_memoryImages.clear();
    QDir directory(m_directory);
    if (directory.exists() && !directory.removeRecursively())
        throw ImageCacheException(u"Could not delete the image cache at "_s + m_directory);
    co_return;
}
