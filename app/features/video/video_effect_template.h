#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace VideoStudio {

// A ready-made effect template of the server.
struct VideoEffectTemplate
{
    static constexpr int kMaxTextLines = 6;

    QString id;
    QString name;
    std::optional<QString> previewUrl;
    std::optional<QString> titleZh;
    std::optional<QString> titleEn;
    // Only when the request asked for prompts.
    std::optional<QString> prompt;
    // How many text lines the template takes, 0 to kMaxTextLines.
    int textLineLimit = 0;

    static VideoEffectTemplate fromJson(const Json &json);

    bool operator==(const VideoEffectTemplate &) const = default;
};

} // namespace VideoStudio
