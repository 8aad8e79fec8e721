#pragma once

#include "features/image/image_output_preset.h"
#include "features/image/image_scenario.h"
#include "features/image/page/image_scenario_settings.h"
#include "features/image/uploaded_reference_image.h"

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The parts of a generation request that the studio's settings make. Keys are written in the
// order the service reads them.
namespace ImageStudio {

// The icon maker's "scenarioConfig".
Json iconMakerConfig(const ImageScenarioSettings &settings);
// One merchandise product's "scenarioConfig".
Json brandMerchConfig(const ImageScenarioSettings &settings, const QString &productKey);
// One styling look's "scenarioConfig"; scenes and lightings go round by look index.
Json virtualStylingConfig(const ImageScenarioSettings &settings,
                          const QString &batchId,
                          qint64 lookCount,
                          qint64 lookIndex);
// The reshoot scene, the variation types (possibly none), or none.
QStringList presetKeysFor(ImageScenario scenario, const ImageScenarioSettings &settings);
// {"storageKey"} for each reference, in order.
Json storageKeyReferences(const QList<UploadedReferenceImage> &references);
// The references a scenario's job sends: none for text to image (its images travel as prompt
// materials), roles for virtual styling, storage keys otherwise.
Json generationReferences(ImageScenario scenario,
                          const QList<UploadedReferenceImage> &references,
                          const ImageScenarioSettings &settings);
// The parameter values with "output_size" set to the preset's key when one is chosen.
Json paramsWithOutput(const Json &params, const std::optional<ImageOutputPreset> &preset);
// "mobile-image-", the wall time in microseconds since the epoch, "-" and suffix.
QString imageRequestId(const QDateTime &wallTime, const QString &suffix);

} // namespace ImageStudio
