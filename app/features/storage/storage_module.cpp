#include "features/storage/storage_module.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/storage/storage_service.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

StorageModule::StorageModule(AppServices &services, AppAreaRegistry &registry)
    : m_storage(std::make_unique<StorageService>(services.api))
{
    registry.add(unavailableRailArea(
        u"storage"_s,
        [](const AppStrings &strings) { return strings.storageTitle(); },
        DesktopRailDestination::storage,
        AppArea::Rail{.key = u"storage"_s, .glyph = ShellGlyphs::Glyph::storage, .order = 40}));
}

StorageModule::~StorageModule() = default;
