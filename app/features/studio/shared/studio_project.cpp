/*
 * Turns one project object of the server's JSON into a StudioProject, key by key, with no checks
 * across fields.
 */
#include "features/studio/shared/studio_project.h"

#include "features/studio/shared/studio_json.h"

StudioProject StudioProject::fromJson(const Json &json)
{
    StudioProject project;
    project.id = JsonRead::string(json, "id");
    project.creationMode = JsonRead::string(json, "creationMode");
    project.status = JsonRead::string(json, "status");
    project.title = JsonRead::string(json, "title");
    project.lastStageKey = JsonRead::string(json, "lastStageKey");
    project.lastSubstageKey = StudioJson::nonEmptyString(json, "lastSubstageKey");
    // updateProjectStage sends this number back as expectedLockVersion, so it must stay as the
    // server gave it.
    project.lockVersion = JsonRead::integer(json, "lockVersion");
    project.canDelete = JsonRead::boolean(json, "canDelete");
    project.createdAt = StudioJson::dateTime(json, "createdAt");
    project.updatedAt = StudioJson::dateTime(json, "updatedAt");
    // The 1 passed here matches the member's own default.
    project.modeVersion = StudioJson::integer(json, "modeVersion", 1);
    project.metadata = StudioJson::map(json, "metadata");
    return project;
}
