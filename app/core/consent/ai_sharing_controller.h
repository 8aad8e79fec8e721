#pragma once

#include "core/json.h"
#include "core/shared_task.h"
#include "core/task_owner.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class ApiClient;
class ApiSession;

// The user's consent to share AI request data with the service's listed recipients. The
// consent lives on the server and nothing of it is cached: every authorisation fetches it and
// asks in a dialog only while it is missing. Concurrent authorisations share one fetch and one
// dialog. A controller made without an overlay host can load and withdraw but cannot ask.
class AiSharingController
{
public:
    // overlayHost is a widget inside the window's root navigator (the window's content); the
    // consent dialog opens over that navigator. The client and the session outlive this.
    AiSharingController(ApiClient &api, ApiSession &session, QWidget *overlayHost = nullptr);
    ~AiSharingController();

    AiSharingController(const AiSharingController &) = delete;
    AiSharingController &operator=(const AiSharingController &) = delete;

    ApiClient &api() const { return m_api; }
    ApiSession &session() const { return m_session; }
    void setOverlayHost(QWidget *overlayHost) { m_overlayHost = overlayHost; }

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
    QPointer<QWidget> m_overlayHost;
    SharedTask<void> m_inFlight;
    TaskOwner m_tasks;
};

// Makes client wait for controller's authorisation before every request that needs consent.
void installAiSharingAuthorizer(ApiClient &client, AiSharingController &controller);
