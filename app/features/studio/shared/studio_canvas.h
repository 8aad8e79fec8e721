#pragma once

#include "features/studio/shared/studio_canvas_template.h"
#include "features/studio/shared/studio_canvas_viewport.h"

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A creative canvas, without its nodes and edges. Its lock version guards graph saves.
struct StudioCanvas
{
    QString id;
    std::optional<QString> projectId;
    QString title;
    QString status;
    qint64 lockVersion = 0;
    // From "template" inside "metadata".
    StudioCanvasTemplate canvasTemplate = StudioCanvasTemplate::blank;
    bool canDelete = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    StudioCanvasViewport viewport;

    static StudioCanvas fromJson(const Json &json);

    bool operator==(const StudioCanvas &) const = default;
};
