#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// A block on a canvas. Its data always holds "kind"; the known types are "text", "image",
// "video" and "skill", and other types are kept as they come.
struct StudioCanvasNode
{
    QString id;
    QString type;
    double x = 0;
    double y = 0;
    std::optional<double> width;
    std::optional<double> height;
    Json data = Json::object();

    static StudioCanvasNode fromJson(const Json &json);
    // "id", "type", "nodeType", "position", "width" and "height" when set, "data".
    Json toJson() const;

    // The data's title, else the type's label (English in both languages, as the server's).
    QString title() const;
    QString content() const;

    bool operator==(const StudioCanvasNode &) const = default;
};
