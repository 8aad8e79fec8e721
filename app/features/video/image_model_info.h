#pragma once

#include "core/json.h"

#include <QString>

namespace VideoStudio {

// One image model that can draw keyframes ("models"."image"). The image studio has a record
// of its own for the same entries.
struct ImageModelInfo
{
    QString id;
    QString label;
    // False only where the catalogue said false.
    bool supportsProductReshoot = true;
    bool isDefault = false;

    static ImageModelInfo fromJson(const Json &json);

    bool operator==(const ImageModelInfo &) const = default;
};

} // namespace VideoStudio
