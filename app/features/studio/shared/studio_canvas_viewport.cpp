/*
 * Converts the editor's viewport from and to JSON. Each number falls back on its own, so {"x": 5,
 * "zoom": "2"} gives x 5, y 0 and zoom 0.9, as a text is not a number.
 */
#include "features/studio/shared/studio_canvas_viewport.h"

#include "features/studio/shared/studio_json.h"

StudioCanvasViewport StudioCanvasViewport::fromJson(const Json &json)
{
    StudioCanvasViewport viewport;
    viewport.x = StudioJson::real(json, "x", 0);
    viewport.y = StudioJson::real(json, "y", 0);
    viewport.zoom = StudioJson::real(json, "zoom", 0.9);
    return viewport;
}

Json StudioCanvasViewport::toJson() const
{
    Json json = Json::object();
    json["x"] = x;
    json["y"] = y;
    json["zoom"] = zoom;
    return json;
}
