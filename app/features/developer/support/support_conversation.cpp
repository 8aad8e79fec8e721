/*
 * Splits one JSON answer into its ticket object and its message and attachment arrays, and builds
 * typed records from them.
 */
#include "features/developer/support/support_conversation.h"

SupportConversation SupportConversation::fromJson(const Json &json)
{
    return {SupportTicket::fromJson(JsonRead::object(json, "ticket")),
            JsonRead::records<SupportMessage>(JsonRead::array(json, "messages")),
            JsonRead::records<SupportAttachment>(JsonRead::array(json, "attachments"))};
}
