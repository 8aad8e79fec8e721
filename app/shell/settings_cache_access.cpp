/*
 * Wraps the size and clear calls of both caches in closures that hold the caches by reference, so
 * no cache is touched until a closure is called.
 */
#include "shell/settings_cache_access.h"

#include "core/images/image_file_cache.h"
#include "core/media/media_file_cache.h"

SettingsCacheAccess SettingsCacheAccess::of(ImageFileCache &images, MediaFileCache &media)
{
    SettingsCacheAccess access;
    access.sizes = {[&images] { return images.sizeInBytes(); },
                    [&media] {
                        return media.sizeInBytes();
                    }};
    access.clears = {[&images] { return images.clear(); },
                     [&media] {
                         return media.clear();
                     }};
    return access;
}
