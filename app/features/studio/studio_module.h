#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class StudioService;

// The short-drama studio: its service and its page on the rail.
class StudioModule : public AppModule
{
public:
    StudioModule(AppServices &services, AppAreaRegistry &registry);
    ~StudioModule() override;

    StudioService &studio() const { return *m_studio; }

private:
    std::unique_ptr<StudioService> m_studio;
};
