#pragma once

#include "core/api/fake_api_session.h"

#include "features/studio/shared/tavvi/tavvi_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/media/media_file_cache.h"
#include "core/preferences.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// A Tavvi service on a fresh API client against one fake service, with in-memory preferences
// and a media cache in a folder of its own.
struct TavviServiceFixture
{
    TavviServiceFixture()
        : preferences(Preferences::inMemory()), cache(folder.filePath(QStringLiteral("media")))
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport, &cache);
        tavvi = std::make_unique<TavviService>(*client, *preferences);
    }

    // What the task threw, as message; empty when it did not throw an AppException.
    template <typename T> static QString failureOf(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const AppException &failure) {
            return failure.message();
        }
        return {};
    }

    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    MediaFileCache cache;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<TavviService> tavvi;
};
