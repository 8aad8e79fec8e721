#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace ImageStudio {

// The poll answer of a reference analysis.
struct MaterialAnalysisStatus
{
    QString status;
    // The styling findings ("adultAssessment", "category", "confidence", "apparelKind").
    std::optional<Json> virtualStyling;

    static MaterialAnalysisStatus fromJson(const Json &json);

    bool operator==(const MaterialAnalysisStatus &) const = default;
};

} // namespace ImageStudio
