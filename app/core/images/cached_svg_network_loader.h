#pragma once

#include "core/images/image_disk_cache_key.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>

class ImageFileCache;

// The bytes of a remote SVG for an SVG renderer, through the image file cache. Equal when
// cache and key are equal.
class CachedSvgNetworkLoader
{
public:
    CachedSvgNetworkLoader(ImageFileCache &cache, QString url);

    const QString &url() const { return m_url; }
    ImageFileCache *cache() const { return m_cache.data(); }
    const ImageDiskCacheKey &key() const { return m_key; }

    bool operator==(const CachedSvgNetworkLoader &other) const
    {
        return m_cache.data() == other.m_cache.data() && m_key == other.m_key;
    }

    // "CachedSvgNetworkLoader(<identity>)"
    QString toString() const;

    // The cached file's bytes, downloaded without headers when missing. Throws what
    // ImageFileCache::getFile throws, or ImageCacheException when the file cannot be read.
    QCoro::Task<QByteArray> prepareMessage() const;

private:
    static QCoro::Task<QByteArray> readAsync(CachedSvgNetworkLoader loader);

    QString m_url;
    QPointer<ImageFileCache> m_cache;
    ImageDiskCacheKey m_key;
};

inline size_t qHash(const CachedSvgNetworkLoader &loader, size_t seed = 0) noexcept
{
    return qHashMulti(seed, loader.cache(), loader.key());
}
