#pragma once

#include "features/chat/chat_message.h"

#include <exception>
#include <optional>

// One item of a conversation's resume stream: a run's message, or the failure of one run's
// watch (the stream goes on with the next run after it).
struct ChatWatchItem
{
    std::optional<ChatMessage> message;
    std::exception_ptr error;
};
