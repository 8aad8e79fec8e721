#pragma once

#include "core/api/fake_api_session.h"

#include "features/image/image_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/images/image_file_cache.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QTemporaryDir>

#include <memory>

// An image service on a fresh API client against one fake service, with an image cache of its
// own in a temporary folder.
struct ImageServiceFixture
{
    ImageServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        cache = std::make_unique<ImageFileCache>(cacheFolder.path());
        cache->setApiOrigin(service.baseUrl());
        images = std::make_unique<ImageService>(*client, *cache);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    QTemporaryDir cacheFolder;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ImageFileCache> cache;
    std::unique_ptr<ImageService> images;
};
