/*
 * Creates the two marketplace services and registers one app area that describes the marketplace:
 * its title, its page and its entry on the rail. The area holds callbacks rather than finished
 * objects, so texts and pages are made when the callbacks are run. Each page borrows the services
 * owned here, and so the module has to outlive the pages it makes.
 */
#include "features/marketplace/marketplace_module.h"

#include "core/app_config.h"
#include "core/app_services.h"
#include "core/strings/app_strings.h"
#include "features/marketplace/catalog/marketplace_service.h"
#include "features/marketplace/desktop/desktop_apps_service.h"
#include "features/marketplace/page/marketplace_page.h"
#include "features/marketplace/texts/marketplace_texts.h"
#include "platform/navigation/app_router.h"

using namespace Qt::StringLiterals;

// Both services exist before the area is registered, since its page callback dereferences them.
MarketplaceModule::MarketplaceModule(AppServices &services, AppAreaRegistry &registry)
    : m_marketplace(std::make_unique<MarketplaceService>(services.api))
    , m_desktopApps(std::make_unique<DesktopAppsService>(
          services.messenger, services.preferences, services.clock))
{
    AppArea area;
    area.id = u"marketplace"_s;
    area.title = [](const AppStrings &strings) {
        return strings.marketplaceTitle();
    };
    // Captures the module and the app services by reference, so both must stay alive and in place
    // for as long as the registry can run this callback. Each run makes a new page, with no parent
    // passed here.
    area.page = [this, &services](const AppAreaContext &) -> QWidget * {
        return new MarketplacePage(MarketplacePage::Services{.session = services.session,
                                                             .marketplace = *m_marketplace,
                                                             .desktopApps = *m_desktopApps,
                                                             .imageCache = &services.imageCache},
                                   services.config.apiBaseUrl,
                                   [](QWidget *origin) {
                                       // Untagged: the sign-in page opened from here carries no
                                       // rail destination.
                                       if (AppRouter *router = AppRouter::of(origin))
                                           router->open(u"login"_s);
                                   });
    };
    area.railDestination = DesktopRailDestination::marketplace;
    area.rail = AppArea::Rail{.key = u"marketplace"_s,
                              .glyph = ShellGlyphs::Glyph::marketplace,
                              .order = 50,
                              .label = [](const AppStrings &strings) {
                                  // The texts are built from the strings handed in at each call,
                                  // so no language is fixed at registration.
                                  return MarketplaceTexts(strings).marketplaceRailLabel();
                              }};
    // The area is moved away, so it must be complete by this point.
    registry.add(std::move(area));
}

// Defined here, where both service types are complete; the header just declares them.
MarketplaceModule::~MarketplaceModule() = default;
