/*
 * Serves decoded images from memory first, then through the file cache. A resolve looks in the
 * cache's memory images under the key's identity, and a miss runs a coroutine that gets a file
 * path, decodes that file and stores the result under the same identity. A failed load clears both
 * the memory image and the file. The cache is held weakly, so it is tested again after the
 * download wait.
 */
#include "core/images/cached_network_image_provider.h"

#include "core/images/image_cache_exception.h"
#include "core/images/image_decoder.h"
#include "core/images/image_file_cache.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void throwCacheGone(const ImageDiskCacheKey &key)
{
    throw ImageCacheException(u"The image cache of "_s + key.identity() + u" is gone."_s);
}

} // namespace

CachedNetworkImageProvider::CachedNetworkImageProvider(ImageFileCache &cache,
                                                       QString url,
                                                       HttpHeaders headers)
    : m_url(std::move(url))
    , m_headers(std::move(headers))
    , m_cache(&cache)
    , m_key(ImageDiskCacheKey::fromUrl(m_url))
{}

QString CachedNetworkImageProvider::toString() const
{
    return u"CachedNetworkImageProvider("_s + m_key.identity() + u", scale: 1.0)"_s;
}

std::optional<QImage> CachedNetworkImageProvider::cachedImage() const
{
    if (!m_cache)
        return std::nullopt;
    return m_cache->memoryImages().find(m_key.identity());
}

bool CachedNetworkImageProvider::evict() const
{
    return m_cache && m_cache->memoryImages().evict(m_key.identity());
}

QCoro::Task<QImage> CachedNetworkImageProvider::resolve() const
{
    // The image is passed as a parameter so that it lives in the coroutine's frame; a capture
    // would die with the temporary lambda.
    if (std::optional<QImage> image = cachedImage())
        return [](QImage ready) -> QCoro::Task<QImage> {
            co_return ready;
        }(*std::move(image));
    return load();
}

QCoro::Task<QImage> CachedNetworkImageProvider::load() const
{
    // The coroutine works on a copy: a view may drop its provider while the load runs.
    return loadAsync(*this);
}

QCoro::Task<QImage> CachedNetworkImageProvider::loadAsync(CachedNetworkImageProvider provider)
{
    const QPointer<ImageFileCache> cache = provider.m_cache;
    const QString identity = provider.m_key.identity();
    if (!cache)
        throwCacheGone(provider.m_key);
    QImage image;
    std::exception_ptr failure;
    try {
        const QString path = co_await cache->getFile(provider.m_url, provider.m_headers);
        // The wait may have outlived the cache, which clears this pointer.
        if (!cache)
            throwCacheGone(provider.m_key);
        image = ImageDecoder::decodeFile(path, identity);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (cache) {
            cache->memoryImages().evict(identity);
            cache->remove(provider.m_url);
        }
        std::rethrow_exception(failure);
    }
    // No suspension lies between the check after the download and here, so the cache pointer still
    // holds.
    cache->memoryImages().insert(identity, image);
    co_return image;
}
