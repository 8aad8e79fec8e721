/*
 * A QCache owns heap copies of the images, each charged by its byte size.
 */
#include "core/images/image_memory_cache.h"

ImageMemoryCache::ImageMemoryCache(qsizetype maximumBytes) : m_images(maximumBytes)
{}

std::optional<QImage> ImageMemoryCache::find(const QString &key)
{
    if (const QImage *image = m_images.object(key))
        return *image;
    return std::nullopt;
}

void ImageMemoryCache::insert(const QString &key, const QImage &image)
{
    // A null image has zero bytes; charging at least 1 makes it count against the limit too.
    m_images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

bool ImageMemoryCache::evict(const QString &key)
{
    return m_images.remove(key);
}

void ImageMemoryCache::clear()
{
    m_images.clear();
}
