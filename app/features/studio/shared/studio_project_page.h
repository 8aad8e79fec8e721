#pragma once

#include "features/studio/shared/studio_project.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// One page of story projects and the cursor of the next one.
struct StudioProjectPage
{
    QList<StudioProject> projects;
    std::optional<QString> nextCursor;

    // Every entry of "projects", unfiltered, and "nextCursor".
    static StudioProjectPage fromJson(const Json &json);

    bool operator==(const StudioProjectPage &) const = default;
};
