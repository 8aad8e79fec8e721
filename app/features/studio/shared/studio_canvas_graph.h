#pragma once

#include "features/studio/shared/studio_canvas.h"
#include "features/studio/shared/studio_canvas_edge.h"
#include "features/studio/shared/studio_canvas_node.h"

#include "core/json.h"

#include <QList>

#include <optional>

// A canvas with its nodes and edges, as loaded and as saved.
struct StudioCanvasGraph
{
    StudioCanvas canvas;
    QList<StudioCanvasNode> nodes;
    QList<StudioCanvasEdge> edges;

    static StudioCanvasGraph fromJson(const Json &json);

    // The same canvas with the lists that are given replaced.
    StudioCanvasGraph copyWith(std::optional<QList<StudioCanvasNode>> newNodes,
                               std::optional<QList<StudioCanvasEdge>> newEdges = {}) const;

    bool operator==(const StudioCanvasGraph &) const = default;
};
