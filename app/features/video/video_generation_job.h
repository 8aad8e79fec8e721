#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace VideoStudio {

// One entry of the video job history (its keys are camel case).
struct VideoGenerationJob
{
    QString id;
    QString prompt;
    QString model;
    QString status;
    std::optional<qint64> durationSeconds;
    std::optional<QDateTime> createdAt;

    static VideoGenerationJob fromJson(const Json &json);

    bool operator==(const VideoGenerationJob &) const = default;
};

} // namespace VideoStudio

// Carried in item models and signals.
Q_DECLARE_METATYPE(VideoStudio::VideoGenerationJob)
