#pragma once

#include "features/chat/chat_message.h"

#include "core/json.h"

// The answer message of a finished (or growing) turn.
struct ChatSendResponse
{
    ChatMessage message;

    // The "message" object; without one an empty assistant message made now.
    static ChatSendResponse fromJson(const Json &json);

    bool operator==(const ChatSendResponse &) const = default;
};
