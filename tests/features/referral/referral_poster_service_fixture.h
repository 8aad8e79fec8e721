#pragma once

#include "core/api/fake_api_session.h"

#include "features/referral/poster/referral_poster_service.h"

#include "core/api/api_client.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/manual_clock.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <memory>

// A poster service on a fresh API client against one fake service, on a manual clock whose
// waits (the pause before a repeated GET) end as soon as the event loop runs.
struct ReferralPosterServiceFixture
{
    ReferralPosterServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport, nullptr, clock);
        posters = std::make_unique<ReferralPosterService>(*client);
        clock.setTimerStartedHook([this](std::chrono::milliseconds delay) {
            QMetaObject::invokeMethod(
                &context, [this, delay] { clock.advance(delay); }, Qt::QueuedConnection);
        });
    }

    ManualClock clock;
    QObject context;
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ReferralPosterService> posters;
};
