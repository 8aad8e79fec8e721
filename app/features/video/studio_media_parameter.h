#pragma once

#include "core/json.h"

#include <QString>

namespace VideoStudio {

// One media input of a video model's studio schema ("studio_schema"."mediaParams").
struct StudioMediaParameter
{
    QString name;
    // "array" when the input takes a list.
    QString kind;
    // "image", "video", ...
    QString media;
    bool required = false;

    static StudioMediaParameter fromJson(const Json &json);

    bool acceptsMultiple() const { return kind == u"array"; }

    bool operator==(const StudioMediaParameter &) const = default;
};

} // namespace VideoStudio
