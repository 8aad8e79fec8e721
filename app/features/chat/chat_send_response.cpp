/*
 * Reads the answer message out of a reply; a missing or non-object message still yields a message
 * with a fallback id.
 */
#include "features/chat/chat_send_response.h"

#include <QDateTime>

ChatSendResponse ChatSendResponse::fromJson(const Json &json)
{
    if (const Json *message = JsonRead::find(json, "message"); message && message->is_object())
        return {ChatMessage::fromJson(*message)};
    ChatMessage empty;
    empty.id = ChatMessage::fallbackId();
    empty.role = ChatMessageRole::assistant;
    empty.createdAt = QDateTime::currentDateTime();
    return {empty};
}
