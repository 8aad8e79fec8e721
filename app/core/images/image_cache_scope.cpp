/*
 * Stores a cache pointer in a widget and finds it from a descendant by looking up the nearest such
 * scope.
 */
#include "core/images/image_cache_scope.h"

#include "core/images/image_file_cache.h"
#include "core/inherited_scope.h"

ImageCacheScope::ImageCacheScope(ImageFileCache *cache, QWidget *parent)
    : SingleChildWidget(parent), m_cache(cache)
{}

ImageFileCache *ImageCacheScope::of(const QWidget *widget)
{
    const ImageCacheScope *scope = nearestScope<ImageCacheScope>(widget);
    return scope ? scope->cache() : nullptr;
}
