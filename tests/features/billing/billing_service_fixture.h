/*
 * Sets up a billing service whose requests end at a local fake; the base URL is put into the
 * config before the client is built from it.
 */
#pragma once

#include "core/api/fake_api_session.h"

#include "features/billing/billing_service.h"

#include "core/api/api_client.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <memory>

// A billing service on a fresh API client against one fake service.
struct BillingServiceFixture
{
    BillingServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        billing = std::make_unique<BillingService>(*client);
    }

    // Members are destroyed in reverse order, so the billing service goes before its client.
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<BillingService> billing;
};
