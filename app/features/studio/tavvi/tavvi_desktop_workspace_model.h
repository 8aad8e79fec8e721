#pragma once

#include "features/studio/shared/tavvi/tavvi_job.h"
#include "features/studio/tavvi/tavvi_desktop_section.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One entry of the workspace's navigation column: an empty open disables it.
struct TavviNavigationItem
{
    QString label;
    std::optional<qint64> count;
    char32_t icon = 0;
    bool selected = false;
    std::function<void()> open;
};

// What the desktop layout of the workspace shows, worked out from the state alone: the
// section, the workflow steps, the materials, the episodes and the commands that may run now
// (an empty callback disables its command).
struct TavviDesktopWorkspaceModel
{
    TavviDesktopSection section = TavviDesktopSection::episodes;
    QList<TavviNavigationItem> steps;
    QList<TavviNavigationItem> materials;
    // The document with the working copy written into its episode, and its episodes.
    Json document = Json::object();
    Json episodes = Json::array();
    std::optional<qint64> selectedEpisode;
    std::function<void()> onAddEpisode;
    // Opens an episode, at a stage when one is given.
    std::function<void(qint64, std::optional<int>)> onOpenEpisode;
    // The project's jobs that nothing hides.
    QList<TavviJob> jobs;
    bool tasksOpen = false;
};
