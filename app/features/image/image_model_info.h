#pragma once

#include "features/image/image_output_preset.h"
#include "features/image/image_parameter.h"
#include "features/image/image_scenario.h"

#include "core/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ImageStudio {

// One image model of the catalogue ("models"."image"). The video studio describes its
// keyframe models with a record of its own.
struct ImageModelInfo
{
    QString id;
    QString label;
    // Server order; parameters without a name are dropped.
    QList<ImageParameter> parameters;
    // False only where the catalogue said false.
    QMap<ImageScenario, bool> scenarioSupport;
    bool supportsReferenceImage = false;
    qint64 maxReferenceImages = 1;
    bool supportsTransparentBackground = false;
    bool isDefault = false;

    static ImageModelInfo fromJson(const Json &json);

    bool supportsScenario(ImageScenario scenario) const;
    // What the advanced settings show: neither prompt, count nor output, and either an enum
    // or a plain type.
    QList<ImageParameter> editableParameters() const;
    // Every parameter but prompt, count and output: its default, else its first enum value.
    Json defaultParameterValues() const;
    QList<ImageOutputPreset> outputPresets() const;
    std::optional<ImageOutputPreset> defaultOutputPreset() const;

    bool operator==(const ImageModelInfo &) const = default;
};

} // namespace ImageStudio
