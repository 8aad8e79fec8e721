#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace ImageStudio {

// One reference image of a stored generation, with the part it played.
struct ImageGenerationTemplateReference
{
    QString storageKey;
    // "product_primary", "product_detail", "model_identity", "composition_source".
    std::optional<QString> role;

    static ImageGenerationTemplateReference fromJson(const Json &json);

    bool operator==(const ImageGenerationTemplateReference &) const = default;
};

} // namespace ImageStudio
