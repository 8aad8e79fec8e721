#pragma once

#include "core/api/fake_api_session.h"

#include "features/marketplace/catalog/marketplace_service.h"

#include "core/api/api_client.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QStringList>

#include <memory>

// A marketplace service on a fresh API client against one fake service; the consent hook
// records the path of every request it was asked about.
struct MarketplaceServiceFixture
{
    MarketplaceServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        client->setAiSharingAuthorizer([this]() -> QCoro::Task<> {
            ++consentAsked;
            co_return;
        });
        marketplace = std::make_unique<MarketplaceService>(*client);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<MarketplaceService> marketplace;
    int consentAsked = 0;
};
