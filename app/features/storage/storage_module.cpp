#include "features/storage/storage_module.h"

#include "core/app_services.h"
#include "platform/desktop/unavailable_area_page.h"
#include "core/strings/app_strings.h"
#include "features/storage/storage_service.h"

using namespace Qt::StringLiterals;

StorageModule::StorageModule(AppServices &services, AppAreaRegistry &registry)
    : m_storage(std::make_unique<StorageService>(services.api))
{
    AppArea area;
    area.id = u"storage"_s;
    area.title = [](const AppStrings &strings) { return strings.storageTitle(); };
    area.page = unavailableAreaPage(area.title);
    area.railDestination = DesktopRailDestination::storage;
    area.rail = AppArea::Rail{.key = u"storage"_s, .glyph = ShellGlyphs::Glyph::storage, .order = 40};
    registry.add(std::move(area));
}

StorageModule::~StorageModule() = default;
