#pragma once

#include <QString>

#include <optional>

// What the conversation screen opens a live voice conversation with.
struct VoiceConversationRequest
{
    // The conversation the call belongs to; none for a new chat.
    std::optional<QString> conversationSessionId;
    // Language and region joined by "-".
    QString locale;
    std::optional<QString> model;
};
