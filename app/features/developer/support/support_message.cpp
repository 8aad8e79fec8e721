/*
 * Reads one message from JSON, reducing the author's kind to a flag for operators.
 */
#include "features/developer/support/support_message.h"

SupportMessage SupportMessage::fromJson(const Json &json)
{
    return {JsonRead::string(json, "author_kind") == QLatin1String("operator"),
            JsonRead::string(json, "body"),
            JsonRead::string(json, "created_at")};
}
