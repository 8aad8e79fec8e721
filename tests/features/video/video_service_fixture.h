#pragma once

#include "core/api/fake_api_session.h"

#include "features/video/video_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QList>

#include <memory>

// A video service on a fresh API client against one fake service. Every request the transport
// sends is kept with its merged options, time-outs included.
struct VideoServiceFixture
{
    VideoServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        transport.addHooks(
            {.onRequest = [this](const HttpRequestOptions &options) { sent.append(options); },
             .onResponse = {},
             .onError = {}});
        client = std::make_unique<ApiClient>(session, config, transport);
        videos = std::make_unique<VideoService>(*client);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    QList<HttpRequestOptions> sent;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<VideoService> videos;
};
