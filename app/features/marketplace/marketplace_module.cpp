#include "features/marketplace/marketplace_module.h"
#include "features/marketplace/marketplace_texts.h"

#include "core/app_services.h"
#include "platform/desktop/unavailable_area_page.h"
#include "core/strings/app_strings.h"
#include "features/marketplace/marketplace_service.h"

using namespace Qt::StringLiterals;

MarketplaceModule::MarketplaceModule(AppServices &services, AppAreaRegistry &registry)
    : m_marketplace(std::make_unique<MarketplaceService>(services.api))
{
    AppArea area;
    area.id = u"marketplace"_s;
    area.title = [](const AppStrings &strings) { return strings.marketplaceTitle(); };
    area.page = unavailableAreaPage(area.title);
    area.railDestination = DesktopRailDestination::marketplace;
    area.rail = AppArea::Rail{.key = u"marketplace"_s, .glyph = ShellGlyphs::Glyph::marketplace, .order = 50};
    area.rail->label = [](const AppStrings &strings) { return MarketplaceTexts(strings).marketplaceRailLabel(); };
    registry.add(std::move(area));
}

MarketplaceModule::~MarketplaceModule() = default;
