#pragma once

#include "features/studio/shared/studio_canvas.h"
#include "features/studio/shared/studio_project.h"

#include <QMetaType>

#include <optional>

// What the creation dialog made: exactly one of project and canvas. scopeKept is false when
// the account changed while the request ran: the item belongs to the other account.
struct StudioCreatedItem
{
    std::optional<StudioProject> project;
    std::optional<StudioCanvas> canvas;
    bool scopeKept = true;
};

Q_DECLARE_METATYPE(StudioCreatedItem)
