#pragma once

#include "platform/navigation/app_module.h"

// The coding agent that works on a local project: its page on the rail.
class DevAgentModule : public AppModule
{
public:
    DevAgentModule(AppServices &services, AppAreaRegistry &registry);
    ~DevAgentModule() override;
};
