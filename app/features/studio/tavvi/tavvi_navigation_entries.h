#pragma once

#include "features/studio/desktop/tavvi_desktop_workspace.h"
#include "features/studio/tavvi/tavvi_desktop_workspace_model.h"

#include <QList>

#include <functional>

class TavviStrings;

// The commands of the navigation column that the model leaves to the page.
struct TavviNavigationCommands
{
    std::function<void(TavviDesktopSection)> section;
    std::function<void()> tasks;
};

// The rows of the workspace's navigation column, from the top: the overview and the episode
// manager, the workflow steps under their heading, the materials, the episodes with their add
// entry, and the project's tasks.
QList<TavviDesktopWorkspace::Entry> tavviNavigationEntries(const TavviDesktopWorkspaceModel &model,
                                                           const TavviStrings &texts,
                                                           const TavviNavigationCommands &commands);
