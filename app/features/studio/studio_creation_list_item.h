/*
 * Wraps a project or a canvas in one type, so that a single list can hold both. The factories set
 * one side and lift its time to the top.
 */
#pragma once

#include "features/studio/shared/studio_canvas.h"
#include "features/studio/shared/studio_project.h"

#include <QDateTime>

#include <optional>

// One entry of the recent creations: exactly one of project and canvas is set.
struct StudioCreationListItem
{
    std::optional<StudioProject> project;
    std::optional<StudioCanvas> canvas;
    std::optional<QDateTime> updatedAt;

    static StudioCreationListItem ofProject(const StudioProject &project)
    {
        return {.project = project, .canvas = std::nullopt, .updatedAt = project.updatedAt};
    }
    static StudioCreationListItem ofCanvas(const StudioCanvas &canvas)
    {
        return {.project = std::nullopt, .canvas = canvas, .updatedAt = canvas.updatedAt};
    }
    // Reads canvas unchecked when project is empty, so it must not be called on a
    // default-constructed entry.
    QString id() const { return project ? project->id : canvas->id; }
};
