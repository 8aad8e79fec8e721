/*
 * Fetches an SVG through the file cache and returns its raw bytes, undecoded. The public call
 * hands a copy of the loader to a static coroutine, which gets the file's path, then reads the
 * file whole.
 */
#include "core/images/cached_svg_network_loader.h"

#include "core/images/image_cache_exception.h"
#include "core/images/image_file_cache.h"

#include <QFile>

using namespace Qt::StringLiterals;

CachedSvgNetworkLoader::CachedSvgNetworkLoader(ImageFileCache &cache, QString url)
    : m_url(std::move(url)), m_cache(&cache), m_key(ImageDiskCacheKey::fromUrl(m_url))
{}

QString CachedSvgNetworkLoader::toString() const
{
    return u"CachedSvgNetworkLoader("_s + m_key.identity() + u')';
}

QCoro::Task<QByteArray> CachedSvgNetworkLoader::prepareMessage() const
{
    return readAsync(*this);
}

// The loader is a by-value parameter, so its URL and key stay valid across the wait even if the
// caller's object is gone.
QCoro::Task<QByteArray> CachedSvgNetworkLoader::readAsync(CachedSvgNetworkLoader loader)
{
    if (!loader.m_cache)
        throw ImageCacheException(u"The image cache of "_s + loader.m_key.identity() +
                                  u" is gone."_s);
    const QString path = co_await loader.m_cache->getFile(loader.m_url);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ImageCacheException(u"The SVG image "_s + loader.m_key.identity() +
                                  u" could not be read: "_s + file.errorString());
    }
    co_return file.readAll();
}
