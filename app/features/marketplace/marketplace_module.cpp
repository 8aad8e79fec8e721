#include "features/marketplace/marketplace_module.h"
#include "features/marketplace/texts/marketplace_texts.h"

#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/marketplace/catalog/marketplace_service.h"
#include "features/marketplace/desktop/desktop_apps_service.h"
#include "platform/desktop/unavailable_area_page.h"

using namespace Qt::StringLiterals;

MarketplaceModule::MarketplaceModule(AppServices &services, AppAreaRegistry &registry)
    : m_marketplace(std::make_unique<MarketplaceService>(services.api))
    , m_desktopApps(std::make_unique<DesktopAppsService>(
          services.messenger, services.preferences, services.clock))
{
    registry.add(unavailableRailArea(
        u"marketplace"_s,
        [](const AppStrings &strings) { return strings.marketplaceTitle(); },
        DesktopRailDestination::marketplace,
        AppArea::Rail{.key = u"marketplace"_s,
                      .glyph = ShellGlyphs::Glyph::marketplace,
                      .order = 50,
                      .label = [](const AppStrings &strings) {
                          return MarketplaceTexts(strings).marketplaceRailLabel();
                      }}));
}

MarketplaceModule::~MarketplaceModule() = default;
