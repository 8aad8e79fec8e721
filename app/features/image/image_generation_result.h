#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace ImageStudio {

// One generated image of a job.
struct ImageGenerationResult
{
    // The image URL, or a PNG data URL built from "b64_json"; empty when neither came.
    QString url;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> storageKey;

    static ImageGenerationResult fromJson(const Json &json);

    bool operator==(const ImageGenerationResult &) const = default;
};

} // namespace ImageStudio
