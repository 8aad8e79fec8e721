#pragma once

#include "platform/navigation/app_module.h"

// The consent to share AI request data: its page, listing the recipients and the choice.
class ConsentModule : public AppModule
{
public:
    ConsentModule(AppServices &services, AppAreaRegistry &registry);
    ~ConsentModule() override;
};
