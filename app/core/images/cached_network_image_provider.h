#pragma once

#include "core/images/image_disk_cache_key.h"

#include "core/http/http_headers.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>

#include <optional>

class ImageFileCache;

// Turns a URL into a decoded image through the image file cache, keeping the result in the
// cache's in-memory images. Two providers are equal when they use the same cache and their
// keys are equal; headers and scale do not count. A value: copy it freely; the cache must
// outlive the loads it starts.
class CachedNetworkImageProvider
{
public:
    CachedNetworkImageProvider(ImageFileCache &cache, QString url, HttpHeaders headers = {});

    const QString &url() const { return m_url; }
    const HttpHeaders &headers() const { return m_headers; }
    double scale() const { return 1.0; }
    ImageFileCache *cache() const { return m_cache.data(); }
    const ImageDiskCacheKey &key() const { return m_key; }

    bool operator==(const CachedNetworkImageProvider &other) const
    {
        return m_cache.data() == other.m_cache.data() && m_key == other.m_key;
    }

    // "CachedNetworkImageProvider(<identity>, scale: 1.0)"
    QString toString() const;

    // The decoded image when it is in memory.
    std::optional<QImage> cachedImage() const;
    // From memory when there, else through load().
    QCoro::Task<QImage> resolve() const;
    // Downloads when needed and decodes at full size. On any failure the image is dropped
    // from memory and the entry deleted, so the next load fetches it again; the failure is
    // then rethrown (HttpException or ImageCacheException).
    QCoro::Task<QImage> load() const;
    bool evict() const;

private:
    static QCoro::Task<QImage> loadAsync(CachedNetworkImageProvider provider);

    QString m_url;
    HttpHeaders m_headers;
    QPointer<ImageFileCache> m_cache;
    ImageDiskCacheKey m_key;
};

inline size_t qHash(const CachedNetworkImageProvider &provider, size_t seed = 0) noexcept
{
    return qHashMulti(seed, provider.cache(), provider.key());
}
