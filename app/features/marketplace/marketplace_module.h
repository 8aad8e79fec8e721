#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class DesktopAppsService;
class MarketplaceService;

// The app marketplace: its services and its page on the rail.
class MarketplaceModule : public AppModule
{
public:
    MarketplaceModule(AppServices &services, AppAreaRegistry &registry);
    ~MarketplaceModule() override;

    MarketplaceService &marketplace() const { return *m_marketplace; }
    DesktopAppsService &desktopApps() const { return *m_desktopApps; }

private:
    std::unique_ptr<MarketplaceService> m_marketplace;
    std::unique_ptr<DesktopAppsService> m_desktopApps;
};
