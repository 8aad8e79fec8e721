#pragma once

#include "features/chat/chat_message.h"

#include "core/json.h"

#include <QString>

#include <optional>

// What a rating or a report is about, on the wire "chat_message", "image_generation" and
// "agentic_run".
enum class ChatFeedbackTargetType { chatMessage, imageGeneration, agenticRun };

QString chatFeedbackTargetTypeName(ChatFeedbackTargetType type);
// An agent run's answer, an image job's own message, else a plain answer.
ChatFeedbackTargetType chatFeedbackTargetTypeOf(const ChatMessage &message);

// Which feedback request of an answer is in flight.
enum class ChatFeedbackSubmission { ratingUp, ratingDown, report };

// The feedback endpoint's answer for one message.
struct ChatFeedbackResult
{
    std::optional<ChatFeedbackRating> rating;
    bool reported = false;

    // "rating" "up" or "down" (else none); "reported" a boolean, or a text that reads "true"
    // in any case.
    static ChatFeedbackResult fromJson(const Json &json);
};
