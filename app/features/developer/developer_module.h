#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class ApiKeyService;
class DeveloperDocsGuideService;
class DeveloperDocsService;
class DeveloperService;
class SupportService;

// The developer platform, its documentation and the help centre: their services and their
// settings pages. The documentation takes "slug" (text), the page to open first.
class DeveloperModule : public AppModule
{
public:
    DeveloperModule(AppServices &services, AppAreaRegistry &registry);
    ~DeveloperModule() override;

    SupportService &support() const { return *m_support; }
    ApiKeyService &apiKeys() const { return *m_apiKeys; }
    DeveloperDocsService &docs() const { return *m_docs; }
    DeveloperDocsGuideService &docsGuide() const { return *m_docsGuide; }
    DeveloperService &developer() const { return *m_developer; }

private:
    std::unique_ptr<SupportService> m_support;
    std::unique_ptr<ApiKeyService> m_apiKeys;
    std::unique_ptr<DeveloperDocsService> m_docs;
    std::unique_ptr<DeveloperDocsGuideService> m_docsGuide;
    std::unique_ptr<DeveloperService> m_developer;
};
