#pragma once

#include "core/json.h"

namespace VideoStudio {

// The quality gate's whole answer ("status", "score", "summary", "issues" are the server's),
// handed to the merge unchanged.
struct ProductVideoQualityReport
{
    Json report = Json::object();

    static ProductVideoQualityReport fromJson(const Json &json);

    bool operator==(const ProductVideoQualityReport &) const = default;
};

} // namespace VideoStudio
