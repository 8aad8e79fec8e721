#pragma once

#include "core/images/image_disk_cache_key.h"
#include "core/images/image_memory_cache.h"

#include "core/http/http_headers.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class HttpClient;

// Every remote picture, fetched once and kept on disk: one file per entry, named by the
// key's file name and holding the response bytes as received. Entries never expire; one
// stays until a failed decode removes it or the whole cache is cleared.
//
// Downloads go to a ".part" file that is renamed into place when fully written, so readers
// never see a partial entry. One download per identity at a time, whoever asks.
class ImageFileCache : public QObject
{
    Q_OBJECT

public:
    static inline const QString kFolderName = QStringLiteral("vantle-images");

    // The images' folder under the application's cache folder, where the composition root
    // makes the one cache of the application.
    static QString defaultDirectory();

    // With its own plain client: no session headers, no time-outs.
    explicit ImageFileCache(QString directory, QObject *parent = nullptr);
    ImageFileCache(QString directory,
                   std::unique_ptr<HttpClient> client,
                   QObject *parent = nullptr);
    ~ImageFileCache() override;

    const QString &directory() const { return m_directory; }
    ImageMemoryCache &memoryImages() { return m_memoryImages; }

    // Session headers a caller passes ("authorization", "x-org-id", "cookie") go only to
    // this origin (scheme, host and port); with none set they are never sent. References
    // without a scheme ("/files/a.png", "//host/a.png") are resolved against it.
    void setApiOrigin(const QUrl &origin);
    const QUrl &apiOrigin() const { return m_apiOrigin; }

    // The path of the entry, downloading it first when missing or empty. Concurrent calls
    // for one identity share the first caller's download and headers. Throws HttpException
    // for transport failures and statuses outside 200 to 299, ImageCacheException for an
    // empty answer or an entry that cannot be written.
    QCoro::Task<QString> getFile(QString url, HttpHeaders headers = {});
    // The entry's path, whether or not the file exists.
    QString fileForUrl(const QString &url) const;
    // False when an entry stays because it could not be deleted.
    bool remove(const QString &url);
    bool isDownloading(const QString &url) const;

    // Every plain file under the directory, temporary downloads included; 0 without one.
    QCoro::Task<qint64> sizeInBytes() const;
    // Drops the in-memory images, then the directory. Downloads in flight go on. Throws
    // ImageCacheException when the directory cannot be deleted.
    QCoro::Task<> clear();

private:
    struct Download;

    static QCoro::Task<QString> awaitDownload(std::shared_ptr<Download> download);

    QCoro::Task<QString> loadOrDownload(QString url, ImageDiskCacheKey key, HttpHeaders headers);
    QString entryPath(const ImageDiskCacheKey &key) const;
    QUrl requestUrl(const QString &url) const;
    HttpHeaders headersFor(const QUrl &target, HttpHeaders headers) const;

    QString m_directory;
    std::unique_ptr<HttpClient> m_client;
    QUrl m_apiOrigin;
    ImageMemoryCache m_memoryImages;
    QHash<QString, std::shared_ptr<Download>> m_inFlight;
};
