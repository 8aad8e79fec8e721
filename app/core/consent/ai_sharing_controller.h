#pragma once

#include "core/json.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class ApiSession;

// Asks the user for consent given the server's consent state: true allows, false or none
// refuses. It throws when it cannot ask at all. The consent dialog is one; tests use others.
using AiSharingPrompt = std::function<QCoro::Task<std::optional<bool>>(const Json &state)>;

// The user's consent to share AI request data with the service's listed recipients. The
// consent lives on the server and nothing of it is cached: every authorisation fetches it and
// asks in a dialog only while it is missing. Concurrent authorisations share one fetch and one
// dialog. A controller made without a prompt can load and withdraw but cannot ask.
class AiSharingController
{
public:
    // The client and the session outlive this.
    AiSharingController(ApiClient &api, ApiSession &session, AiSharingPrompt prompt = {});
    ~AiSharingController();

    AiSharingController(const AiSharingController &) = delete;
    AiSharingController &operator=(const AiSharingController &) = delete;

    ApiClient &api() const { return m_api; }
    ApiSession &session() const { return m_session; }
    void setPrompt(AiSharingPrompt prompt) { m_prompt = std::move(prompt); }

    // GET "/api/legal/ai-sharing"; an answer without a body fails.
    QCoro::Task<Json> load();
    // Completes when an AI request may be sent and throws (an ApiRequestException) when it
    // may not. Callers while one runs share it.
    QCoro::Task<> authorize();
    // Records that the user withdrew consent.
    QCoro::Task<> revoke();

private:
    QCoro::Task<> runAuthorize();

    ApiClient &m_api;
    ApiSession &m_session;
    AiSharingPrompt m_prompt;
    SharedTask<void> m_inFlight;
    TaskOwner m_tasks;
};

// Makes client wait for controller's authorisation before every request that needs consent.
void installAiSharingAuthorizer(ApiClient &client, AiSharingController &controller);
