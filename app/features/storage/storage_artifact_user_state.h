#pragma once

#include "core/json.h"

// What the current user has marked on an artifact.
struct StorageArtifactUserState
{
    bool favorited = false;

    static StorageArtifactUserState fromJson(const Json &json);

    bool operator==(const StorageArtifactUserState &) const = default;
};
