#pragma once

#include "core/api/fake_api_session.h"

#include "features/storage/storage_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/media/media_file_cache.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QTemporaryDir>

#include <memory>

// A storage service on a fresh API client against one fake service, with a media cache of
// its own for the cached downloads.
struct StorageServiceFixture
{
    StorageServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport, &cache);
        storage = std::make_unique<StorageService>(*client);
    }

    // A file under the fixture's own folder.
    QString filePath(const QString &name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    MediaFileCache cache{folder.filePath(QStringLiteral("cache"))};
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<StorageService> storage;
};
