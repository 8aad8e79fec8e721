/*
 * Builds one guide from its JSON object, reading the recordings array into nested HelpRecording
 * values.
 */
#include "features/developer/support/help_guide.h"

HelpGuide HelpGuide::fromJson(const Json &json)
{
    return {JsonRead::string(json, "id"),
            JsonRead::string(json, "title"),
            JsonRead::string(json, "summary"),
            JsonRead::records<HelpRecording>(JsonRead::array(json, "recordings"))};
}
