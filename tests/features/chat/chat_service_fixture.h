#pragma once

#include "core/api/fake_api_session.h"

#include "features/chat/chat_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"

#include "support/api_failure_of.h"
#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/manual_clock.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A chat service on a fresh API client against one fake service, on a manual clock whose
// waits end at once: each one is recorded, and the clock is moved past it as soon as the
// event loop runs.
struct ChatServiceFixture
{
    ChatServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        chat = std::make_unique<ChatService>(*client, clock);
        clock.setTimerStartedHook([this](std::chrono::milliseconds delay) {
            waits.append(delay);
            if (onWait)
                onWait();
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
    std::unique_ptr<ChatService> chat;
    QList<std::chrono::milliseconds> waits;
    std::function<void()> onWait;
};
