/*
 * Reads one ticket attachment, its id and its name, from a JSON object.
 */
#include "features/developer/support/support_attachment.h"

SupportAttachment SupportAttachment::fromJson(const Json &json)
{
    return {JsonRead::string(json, "id"), JsonRead::string(json, "name")};
}
