#pragma once

#include "core/api/fake_api_session.h"

#include "features/developer/support/support_service.h"

#include "core/api/api_client.h"
#include "core/app_exception.h"

#include "support/await_task.h"
#include "support/fake_service.h"

#include <QString>

#include <memory>

// The support service on a fresh API client against one fake service.
struct SupportServiceFixture
{
    SupportServiceFixture()
    {
        config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        support = std::make_unique<SupportService>(*client, config);
    }

    // The message of the AppException the task threw; empty when it did not throw one.
    template <typename T> static QString formatFailureOf(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const AppException &error) {
            return error.message();
        }
        return {};
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    AppConfig config;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<SupportService> support;
};
