#pragma once

#include "features/image/image_generation_result.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ImageStudio {

// One job of a batch. Immutable: a change replaces the item in the batch list by a copy.
struct ImageBatchItem
{
    // What copyWith changes; everything left unset stays as it was.
    struct Change
    {
        std::optional<QString> status;
        std::optional<QString> jobId;
        std::optional<QList<ImageGenerationResult>> results;
        std::optional<QString> error;
        bool clearJobId = false;
        bool clearError = false;
    };

    static inline const QString kCreating = QStringLiteral("creating");
    static inline const QString kRunning = QStringLiteral("running");
    static inline const QString kSucceeded = QStringLiteral("succeeded");
    static inline const QString kFailed = QStringLiteral("failed");

    // The product key of a merchandise item; batch id, ":" and look index for a styling look.
    QString id;
    QString label;
    Json scenarioConfig = Json::object();
    QString status = kCreating;
    std::optional<QString> jobId;
    QList<ImageGenerationResult> results;
    std::optional<QString> error;

    ImageBatchItem copyWith(const Change &change) const;

    bool operator==(const ImageBatchItem &) const = default;
};

} // namespace ImageStudio
