#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

// A story generation running on the server; the story page polls it until it ends.
struct StudioStoryGenerationJob
{
    QString id;
    QString status;
    std::optional<QString> errorCode;
    std::optional<QString> errorMessage;

    static StudioStoryGenerationJob fromJson(const Json &json);

    // "queued", "leased" or "running".
    bool isActive() const;

    bool operator==(const StudioStoryGenerationJob &) const = default;
};
