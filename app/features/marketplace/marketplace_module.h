#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class MarketplaceService;

// The app marketplace: its service and its page on the rail.
class MarketplaceModule : public AppModule
{
public:
    MarketplaceModule(AppServices &services, AppAreaRegistry &registry);
    ~MarketplaceModule() override;

    MarketplaceService &marketplace() const { return *m_marketplace; }

private:
    std::unique_ptr<MarketplaceService> m_marketplace;
};
