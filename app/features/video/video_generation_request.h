#pragma once

#include "features/video/video_model_info.h"

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace VideoStudio {

// What a video job is asked with: either a directed prompt or an effect template with its
// text lines.
struct VideoGenerationRequest
{
    VideoModelInfo model;
    // Parameter name to value.
    Json parameters = Json::object();
    QString primaryImageKey;
    std::optional<QString> endImageKey;
    QString prompt;
    QString requestId;
    std::optional<QString> templateId;
    QStringList templateTextLines;

    bool usesTemplate() const { return templateId && !templateId->isEmpty(); }
    // The body of POST /api/media/video-generations.
    Json body() const;
};

} // namespace VideoStudio
