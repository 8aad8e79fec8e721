#pragma once

#include "core/json.h"

// What deleting a project takes with it, shown before the user confirms.
struct StudioProjectDeletionSummary
{
    qint64 assetCount = 0;
    qint64 storyboardGroupCount = 0;
    qint64 videoCount = 0;
    qint64 filmCount = 0;
    bool canDelete = false;

    static StudioProjectDeletionSummary fromJson(const Json &json);

    bool operator==(const StudioProjectDeletionSummary &) const = default;
};
