/*
 * Reads the current user's favourite mark on an artifact from its JSON.
 */
#include "features/storage/storage_artifact_user_state.h"

#include "features/storage/storage_json.h"

StorageArtifactUserState StorageArtifactUserState::fromJson(const Json &json)
{
    return {.favorited = StorageJson::boolValue(StorageJson::at(json, "favorited"))};
}
