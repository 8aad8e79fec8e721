/*
 * Reads a creation mode from JSON, taking its texts as they come, with a release status that is
 * not checked here, and version 1 when none is given.
 */
#include "features/studio/shared/studio_creation_mode.h"

#include "features/studio/shared/studio_json.h"

StudioCreationMode StudioCreationMode::fromJson(const Json &json)
{
    StudioCreationMode mode;
    mode.key = JsonRead::string(json, "key");
    mode.displayName = JsonRead::string(json, "displayName");
    mode.description = JsonRead::string(json, "description");
    mode.releaseStatus = JsonRead::string(json, "releaseStatus");
    mode.modeVersion = StudioJson::integer(json, "modeVersion", 1);
    return mode;
}
