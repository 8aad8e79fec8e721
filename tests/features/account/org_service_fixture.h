/*
 * Wires an organisation service to an API client whose base URL points at a fake service, so a
 * test needs no real backend.
 */
#pragma once

#include "core/api/fake_api_session.h"

#include "features/account/org_management_service.h"

#include "core/api/api_client.h"
#include "core/app_config.h"
#include "core/http/http_client.h"

#include "support/fake_service.h"

#include <memory>

// An organisation service on a fresh API client against one fake service.
struct OrgServiceFixture
{
    OrgServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        organizations = std::make_unique<OrgManagementService>(*client);
    }

    // Members are destroyed in reverse order, so organizations goes before the client it uses, and
    // client before session and transport.
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<OrgManagementService> organizations;
};
