/*
 * Reads a ticket from one JSON object, taking the last activity from last_reply_at and falling
 * back to created_at when that key is missing or null.
 */
#include "features/developer/support/support_ticket.h"

SupportTicket SupportTicket::fromJson(const Json &json)
{
    const Json *lastReply = JsonRead::find(json, "last_reply_at");
    const bool hasLastReply = lastReply && !lastReply->is_null();
    // Values fill the struct by position, so their order must match its fields.
    return {JsonRead::string(json, "id"),
            JsonRead::string(json, "category"),
            JsonRead::string(json, "subject"),
            JsonRead::string(json, "status"),
            hasLastReply ? JsonRead::string(json, "last_reply_at")
                         : JsonRead::string(json, "created_at")};
}
