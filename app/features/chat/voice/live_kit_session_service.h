#pragma once

#include "features/chat/voice/live_kit_session_credentials.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ApiClient;

// The client that opens and closes live voice rooms. Created once by the root; pages borrow it.
class LiveKitSessionService
{
public:
    static inline const QString kPath = QStringLiteral("/api/livekit/session");

    explicit LiveKitSessionService(ApiClient &apiClient);

    // The room for a conversation; only the values present and not empty are sent.
    QCoro::Task<LiveKitSessionCredentials>
    createSession(std::optional<QString> conversationSessionId,
                  std::optional<QString> locale,
                  std::optional<QString> model);
    // Closes the room on the service; the answer is not read.
    QCoro::Task<> endSession(QString roomName);

private:
    ApiClient &m_apiClient;
};
