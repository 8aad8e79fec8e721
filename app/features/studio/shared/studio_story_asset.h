#pragma once

#include "core/json.h"

#include <QString>

// A character, place or prop of a story, with the definition of its current revision.
struct StudioStoryAsset
{
    QString id;
    QString assetType;
    QString name;
    Json definition = Json::object();

    static StudioStoryAsset fromJson(const Json &json);

    bool operator==(const StudioStoryAsset &) const = default;
};
