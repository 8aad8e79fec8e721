/*
 * Builds one article step from the text of its JSON object.
 */
#include "features/developer/support/help_step.h"

HelpStep HelpStep::fromJson(const Json &json)
{
    return {JsonRead::string(json, "text")};
}
