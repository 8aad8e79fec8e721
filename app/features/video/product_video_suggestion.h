#pragma once

#include "core/json.h"

#include <QString>

namespace VideoStudio {

// One suggestion of the brief for a creative field: its title, the text it fills in and the
// words it adds to prompts.
struct ProductVideoSuggestion
{
    QString title;
    QString text;
    QString prompt;

    static ProductVideoSuggestion fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ProductVideoSuggestion &) const = default;
};

} // namespace VideoStudio
