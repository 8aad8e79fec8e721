#pragma once

#include "features/image/image_generation_template_reference.h"
#include "features/image/image_scenario.h"

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ImageStudio {

// The settings of an earlier generation, as the server stored them with its image.
struct ImageGenerationTemplate
{
    static constexpr qint64 kMinCount = 1;
    static constexpr qint64 kMaxCount = 4;

    // A model id.
    QString model;
    // An unknown wire name reads as textToImage.
    ImageScenario scenario = ImageScenario::textToImage;
    QString prompt;
    QStringList presetKeys;
    std::optional<Json> scenarioConfig;
    Json params = Json::object();
    // References without a storage key are dropped.
    QList<ImageGenerationTemplateReference> references;
    // Clamped to kMinCount..kMaxCount.
    qint64 count = 1;

    static ImageGenerationTemplate fromJson(const Json &json);

    bool operator==(const ImageGenerationTemplate &) const = default;
};

} // namespace ImageStudio
