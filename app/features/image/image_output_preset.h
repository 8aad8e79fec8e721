#pragma once

#include "features/image/image_parameter.h"
#include "features/image/image_scenario.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ImageStudio {

struct ImageModelInfo;

// An output format the user can choose; requests carry its key as "output_size".
struct ImageOutputPreset
{
    QString key;
    // Pixels ("1024x1024") or "auto".
    QString size;
    // "1K" for every preset.
    QString resolution;
    QString aspectRatio;

    bool operator==(const ImageOutputPreset &) const = default;
};

// The fixed table of presets, in the order every preset list follows.
const QList<ImageOutputPreset> &imageOutputPresets();
// The presets that a model's "size", "resolution" and "aspect_ratio" parameters allow; none
// when it has none of the three.
QList<ImageOutputPreset> supportedImageOutputPresets(const QList<ImageParameter> &parameters);
// The presets offered for a scenario (null model: none); the icon maker offers only square
// ones, or square, standard and wide for a feature illustration.
QList<ImageOutputPreset>
outputPresetsFor(const ImageModelInfo *model, ImageScenario scenario, const QString &iconAssetType);
// The preset chosen first for a scenario, or none when none is offered.
std::optional<ImageOutputPreset> defaultOutputPresetFor(const ImageModelInfo *model,
                                                        ImageScenario scenario,
                                                        const QString &iconAssetType);

} // namespace ImageStudio
