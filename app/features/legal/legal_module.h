#pragma once

#include "platform/navigation/app_module.h"

// The legal documents: a document's page, opened with "documentKey" ("terms" or "privacy").
class LegalModule : public AppModule
{
public:
    LegalModule(AppServices &services, AppAreaRegistry &registry);
    ~LegalModule() override;
};
