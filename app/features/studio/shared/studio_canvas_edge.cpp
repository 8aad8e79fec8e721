/*
 * Converts an edge from and to JSON. The two directions differ in the role, which is read from two
 * places but written with a default.
 */
#include "features/studio/shared/studio_canvas_edge.h"

#include "features/studio/shared/studio_json.h"

using namespace Qt::StringLiterals;

StudioCanvasEdge StudioCanvasEdge::fromJson(const Json &json)
{
    StudioCanvasEdge edge;
    edge.id = JsonRead::string(json, "id");
    edge.source = JsonRead::string(json, "source");
    edge.target = JsonRead::string(json, "target");
    edge.sourceHandle = StudioJson::nonEmptyString(json, "sourceHandle");
    edge.targetHandle = StudioJson::nonEmptyString(json, "targetHandle");
    edge.data = StudioJson::map(json, "data");
    edge.role = JsonRead::string(json, "role");
    // The role may be given inside "data" instead, so data has to be read first. The outer one
    // wins when both are set.
    if (edge.role.isEmpty())
        edge.role = JsonRead::string(edge.data, "role");
    return edge;
}

Json StudioCanvasEdge::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["source"] = source;
    json["target"] = target;
    if (sourceHandle)
        json["sourceHandle"] = *sourceHandle;
    if (targetHandle)
        json["targetHandle"] = *targetHandle;
    // The default applies only on output: an edge with an empty role keeps it in memory but reads
    // back as "flow", and so compares unequal.
    json["role"] = role.isEmpty() ? u"flow"_s : role;
    json["data"] = data;
    return json;
}
