/*
 * Reads a canvas together with its nodes and edges, and makes changed copies of such a graph.
 */
#include "features/studio/shared/studio_canvas_graph.h"

#include "features/studio/shared/studio_json.h"

StudioCanvasGraph StudioCanvasGraph::fromJson(const Json &json)
{
    StudioCanvasGraph graph;
    graph.canvas = StudioCanvas::fromJson(JsonRead::object(json, "canvas"));
    graph.nodes = StudioJson::records<StudioCanvasNode>(json, "nodes");
    graph.edges = StudioJson::records<StudioCanvasEdge>(json, "edges");
    return graph;
}

// Leaves this graph untouched. No list keeps the current one, while an empty list is a value and
// clears it: passing {} wrapped in an optional for the nodes removes them all.
StudioCanvasGraph StudioCanvasGraph::copyWith(std::optional<QList<StudioCanvasNode>> newNodes,
                                              std::optional<QList<StudioCanvasEdge>> newEdges) const
{
    StudioCanvasGraph graph = *this;
    if (newNodes)
        graph.nodes = std::move(*newNodes);
    if (newEdges)
        graph.edges = std::move(*newEdges);
    return graph;
}
