#pragma once

#include "core/json.h"

#include <QString>

// The room of one live voice conversation, as the service hands it out.
struct LiveKitSessionCredentials
{
    static inline const QString kDefaultAgentName = QStringLiteral("kestrin-voice");

    QString serverUrl;
    QString participantToken;
    QString participantName;
    QString roomName;
    QString agentName;

    // Each field from its snake-case key, else its camel-case one, whichever first holds a
    // text that is not blank (trimmed). Throws FormatException "LiveKit session response is
    // invalid." without a server URL or a participant token; no agent name is the default.
    static LiveKitSessionCredentials fromJson(const Json &json);
};
