#pragma once

#include <QString>

#include <optional>

// What the story page asks a story generation for.
struct StudioStoryGenerationInput
{
    QString sourceText;
    QString sourceType;
    QString aspectRatio;
    QString videoResolution;
    QString contentLocale;
    std::optional<qint64> targetDurationSeconds;
    QString audience;
    QString genre;
    std::optional<QString> model;

    bool operator==(const StudioStoryGenerationInput &) const = default;
};
