/*
 * Creates the image service on the shared API client and image cache, and registers the image
 * studio's rail entry.
 */
#include "features/image/image_module.h"
#include "features/image/image_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/image/image_service.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

ImageModule::ImageModule(AppServices &services, AppAreaRegistry &registry)
    : m_images(std::make_unique<ImageService>(services.api, services.imageCache))
{
    registry.add(unavailableRailArea(
        u"image"_s,
        [](const AppStrings &strings) { return ImageTexts(strings).generateImagesLabel(); },
        DesktopRailDestination::image,
        AppArea::Rail{.key = u"image"_s, .glyph = ShellGlyphs::Glyph::image, .order = 10}));
}

// Defined here because the header only forward-declares ImageService, and unique_ptr needs the
// complete type to delete it.
ImageModule::~ImageModule() = default;
