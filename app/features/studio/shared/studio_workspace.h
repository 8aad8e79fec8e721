#pragma once

#include "features/studio/shared/studio_canvas.h"
#include "features/studio/shared/studio_creation_mode.h"
#include "features/studio/shared/studio_project.h"

#include <QList>
#include <QString>

#include <optional>

// What the studio home shows: the creation modes and the first pages of projects and
// canvases.
struct StudioWorkspace
{
    QList<StudioCreationMode> modes;
    QList<StudioProject> projects;
    QList<StudioCanvas> canvases;
    std::optional<QString> nextProjectCursor;
    std::optional<QString> nextCanvasCursor;

    bool operator==(const StudioWorkspace &) const = default;
};
