/*
 * Collects the gallery's pages as they register themselves and hands out a copy sorted by name.
 */
#include "gallery_registry.h"

#include <algorithm>

namespace {

// The list is created on first use, so a registration made during another file's static
// initialisation never meets an unconstructed vector.
std::vector<GalleryPage> &registry()
{
    static std::vector<GalleryPage> pages;
    return pages;
}

} // namespace

bool registerGalleryPage(const QString &name, GalleryPageBuilder build)
{
    registry().push_back({name, std::move(build)});
    return true;
}

std::vector<GalleryPage> galleryPages()
{
    std::vector<GalleryPage> pages = registry();
    std::sort(pages.begin(), pages.end(), [](const GalleryPage &a, const GalleryPage &b) {
        return a.name < b.name;
    });
    return pages;
}
