#pragma once

#include "features/studio/shared/studio_canvas.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

// One page of canvases and the cursor of the next one.
struct StudioCanvasPage
{
    QList<StudioCanvas> canvases;
    std::optional<QString> nextCursor;

    static StudioCanvasPage fromJson(const Json &json);

    bool operator==(const StudioCanvasPage &) const = default;
};
