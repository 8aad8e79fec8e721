#pragma once

#include "core/json.h"

#include <QString>

// A story plan the server proposes; adopting it makes it the plan head.
struct StudioStoryCandidate
{
    QString id;
    QString status;
    Json content = Json::object();
    Json metadata = Json::object();

    static StudioStoryCandidate fromJson(const Json &json);

    // The "storyPlan" map of the content, empty when missing.
    Json storyPlan() const;

    bool operator==(const StudioStoryCandidate &) const = default;
};
