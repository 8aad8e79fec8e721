// Times reading a canvas graph and writing its save body as text, and reading a story
// workspace, at two sizes, and prints the cost per node or entry and the ratio between the
// sizes (linear work keeps it near 1).

#include "bench_per_entry.h"

#include "features/studio/shared/studio_canvas_graph.h"
#include "features/studio/shared/studio_service.h"
#include "features/studio/shared/studio_story_workspace.h"

#include <chrono>
#include <cstdio>
#include <functional>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

// Builds a ring: every node has one edge to the next and the last points back to node-0, so there
// are as many edges as nodes and each edge has both its ends in the graph. For count 200, edge-199
// runs from node-199 to node-0.
Json graphJson(int count)
{
    Json nodes = Json::array();
    Json edges = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string id = "node-" + std::to_string(i);
        Json node = Json::object();
        node["id"] = id;
        node["type"] = i % 3 == 0 ? "image" : "text";
        node["position"] = {{"x", i * 40}, {"y", (i % 17) * 25.5}};
        // Only even nodes have a width, so reading meets the key both present and absent.
        if (i % 2 == 0)
            node["width"] = 320;
        node["data"] = {{"title", "Block " + std::to_string(i)},
                        {"content", "Some words of the block's text, long enough to copy."}};
        // Moving avoids a deep copy of the node. The edge below still needs the id, which is a
        // string of its own and not part of the moved value.
        nodes.push_back(std::move(node));
        Json edge = Json::object();
        edge["id"] = "edge-" + std::to_string(i);
        edge["source"] = id;
        edge["target"] = "node-" + std::to_string((i + 1) % count);
        // The role key is there on every edge but is an empty string on three out of four.
        edge["data"] = {{"role", i % 4 == 0 ? "reference" : ""}};
        edges.push_back(std::move(edge));
    }
    Json json = Json::object();
    json["canvas"] = {{"id", "canvas-1"},
                      {"lockVersion", 12},
                      {"metadata", {{"template", "story_project"}}},
                      {"viewport", {{"x", 10}, {"y", 20}, {"zoom", 1.25}}}};
    json["nodes"] = std::move(nodes);
    json["edges"] = std::move(edges);
    return json;
}

// Makes count scenes and also count assets, so the cost reported per entry covers one of each.
Json workspaceJson(int count)
{
    Json scenes = Json::array();
    Json assets = Json::array();
    for (int i = 0; i < count; ++i) {
        // The nested braces become a JSON object because each element is a pair that starts with a
        // string; an element of another shape would turn the whole into an array.
        scenes.push_back({{"id", "scene-" + std::to_string(i)},
                          {"title", "Scene " + std::to_string(i)},
                          {"slugline", "INT. LIGHTHOUSE - NIGHT"},
                          {"summary", "Something happens here."},
                          {"actionText", "Wind hammers the glass as the lamp turns."},
                          {"position", i}});
        assets.push_back({{"id", "asset-" + std::to_string(i)},
                          {"assetType", "character"},
                          {"name", "Person " + std::to_string(i)},
                          {"currentRevision", {{"definition", {{"age", 30}, {"look", "coat"}}}}}});
    }
    Json json = Json::object();
    json["project"] = {{"id", "p1"}, {"title", "Tide"}, {"updatedAt", "2026-03-01T10:15:30Z"}};
    json["workspace"] = {{"heads", {{"story.plan", {{"id", "h1"}, {"revisionNumber", 2}}}}},
                         {"scenes", std::move(scenes)},
                         {"assets", std::move(assets)}};
    return json;
}

} // namespace

int main()
{
    // Each case builds its input outside the function handed to nanosecondsPerRun, so generating
    // the JSON is not timed.
    report("StudioCanvasGraph::fromJson", 200, 2000, [](int count) {
        const Json json = graphJson(count);
        // The returned size depends on the parsed graph, which ties the run's result to the work
        // being timed.
        return nanosecondsPerRun(
            [&json] { return std::size_t(StudioCanvasGraph::fromJson(json).nodes.size()); });
    });
    report("saveCanvasGraph body as text", 200, 2000, [](int count) {
        // The graph is parsed once up front. Each run then covers both steps of saving: building
        // the body and writing it out as bytes.
        const StudioCanvasGraph graph = StudioCanvasGraph::fromJson(graphJson(count));
        return nanosecondsPerRun([&graph] {
            return std::size_t(toJsonBytes(StudioService::canvasGraphBody(graph)).size());
        });
    });
    // Starts at half the canvas sizes but keeps the same tenfold step, so the ratios can be
    // compared.
    report("StudioStoryWorkspace::fromJson", 100, 1000, [](int count) {
        const Json json = workspaceJson(count);
        return nanosecondsPerRun(
            [&json] { return std::size_t(StudioStoryWorkspace::fromJson(json).scenes.size()); });
    });
    return 0;
}
