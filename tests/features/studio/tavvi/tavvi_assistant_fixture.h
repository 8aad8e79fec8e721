#pragma once

#include "tavvi_service_fixture.h"
#include "tavvi_test_support.h"

#include "features/studio/tavvi/tavvi_assistant_page_state.h"

#include "core/format_exception.h"

#include <QList>

// The writing assistant's routes at the fake service and the inputs the workspace would give
// it: org-1, user u1, project p1 and one chat model "dev-chat".
namespace TavviAssistantFixture {

inline const QString kChat = QStringLiteral("/api/assistant/chat");

inline QByteArray sse(const char *name, const char *data)
{
    return FakeResponse::sseEvent(name, data);
}

inline void history(FakeService &service, const char *messages)
{
    Json answer = Json::object();
    answer["messages"] = TavviTestSupport::j(messages);
    service.route("GET", kChat, FakeResponse::json(answer));
}

inline void stream(FakeService &service, const QList<QByteArray> &chunks, int delayMs = 0)
{
    service.route("POST", kChat, FakeResponse::eventStream(chunks, delayMs));
}

// onApply records "<target JSON> <answer>" in applied, then fails with *failure when that is
// given and not empty.
inline TavviAssistantPageState::Inputs inputs(Json document,
                                              std::function<bool()> canAuthor,
                                              QList<QByteArray> &applied,
                                              const QString *failure = nullptr)
{
    TavviAssistantPageState::Inputs inputs;
    inputs.document = std::move(document);
    inputs.orgId = QStringLiteral("org-1");
    inputs.userId = QStringLiteral("u1");
    inputs.projectId = QStringLiteral("p1");
    inputs.chatModels = {TavviModel{QStringLiteral("dev-chat"), QStringLiteral("Dev Chat")}};
    inputs.canAuthor = std::move(canAuthor);
    inputs.onApply = [&applied, failure](Json target, QString answer) -> QCoro::Task<> {
        applied.append(TavviTestSupport::text(target) + ' ' + answer.toUtf8());
        if (failure && !failure->isEmpty())
            throw FormatException(*failure);
        co_return;
    };
    return inputs;
}

} // namespace TavviAssistantFixture
