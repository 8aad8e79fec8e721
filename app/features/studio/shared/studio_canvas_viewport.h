#pragma once

#include "core/json.h"

// Where the canvas editor looks: the pan offset and the zoom factor.
struct StudioCanvasViewport
{
    double x = 0;
    double y = 0;
    double zoom = 0.9;

    static StudioCanvasViewport fromJson(const Json &json);
    // {"x", "y", "zoom"}, always as reals.
    Json toJson() const;

    bool operator==(const StudioCanvasViewport &) const = default;
};
