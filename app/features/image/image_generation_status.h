#pragma once

#include "features/image/image_generation_result.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ImageStudio {

// The poll answer of a generation job.
struct ImageGenerationStatus
{
    // As the server sends it, except that "reconciling" reads as "failed".
    QString status;
    // Results without a URL are dropped.
    QList<ImageGenerationResult> results;
    std::optional<QString> error;
    std::optional<QString> errorCode;

    static ImageGenerationStatus fromJson(const Json &json);

    bool operator==(const ImageGenerationStatus &) const = default;
};

} // namespace ImageStudio
