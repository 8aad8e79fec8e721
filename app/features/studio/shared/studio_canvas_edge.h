#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// A connection between two canvas nodes. An empty role goes out as "flow".
struct StudioCanvasEdge
{
    QString id;
    QString source;
    QString target;
    std::optional<QString> sourceHandle;
    std::optional<QString> targetHandle;
    QString role;
    Json data = Json::object();

    static StudioCanvasEdge fromJson(const Json &json);
    // "id", "source", "target", the handles when set, "role", "data".
    Json toJson() const;

    bool operator==(const StudioCanvasEdge &) const = default;
};
