#pragma once

#include "core/api/fake_api_session.h"

#include "features/chat/chat_service.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"

#include "support/await_task.h"
#include "support/fake_service.h"

#include <QList>

#include <chrono>
#include <memory>

// A chat service on a fresh API client against one fake service, with a test clock and a
// reconnect wait that returns at once (recording what it was asked to wait).
struct ChatServiceFixture
{
    ChatServiceFixture()
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        client = std::make_unique<ApiClient>(session, config, transport);
        chat = std::make_unique<ChatService>(*client);
        chat->setClock([this] { return now; });
        ChatService::Wait wait = [this](std::chrono::milliseconds delay) -> QCoro::Task<> {
            waits.append(delay);
            if (onWait)
                onWait();
            co_return;
        };
        chat->setWait(wait);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<ChatService> chat;
    std::chrono::milliseconds now{1'000'000};
    QList<std::chrono::milliseconds> waits;
    std::function<void()> onWait;
};

// What task threw, as an ApiRequestException; fails the test when it did not throw one.
template <typename T> ApiRequestException apiFailureOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task), 20000);
    } catch (const ApiRequestException &error) {
        return error;
    }
    throw std::runtime_error("the call did not fail with an ApiRequestException");
}
