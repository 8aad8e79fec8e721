/*
 * Gives a test both documentation services on one shared API client that is pointed at the fake
 * service's base URL.
 */
#pragma once

#include "core/api/fake_api_session.h"

#include "features/developer/developer_docs_guide_service.h"
#include "features/developer/developer_docs_service.h"

#include "core/api/api_client.h"

#include "support/fake_service.h"

#include <memory>

// The documentation services on a fresh API client against one fake service.
struct DeveloperDocsFixture
{
    DeveloperDocsFixture()
    {
        config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        // The base URL has to be in config by now, as the client is built from it; both services
        // below are in turn built on this client.
        client = std::make_unique<ApiClient>(session, config, transport);
        docs = std::make_unique<DeveloperDocsService>(*client);
        guide = std::make_unique<DeveloperDocsGuideService>(*client);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    AppConfig config;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<DeveloperDocsService> docs;
    std::unique_ptr<DeveloperDocsGuideService> guide;
};
