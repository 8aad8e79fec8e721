#pragma once

#include "features/image/image_model_info.h"
#include "features/image/image_scenario.h"
#include "features/image/uploaded_reference_image.h"

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ImageStudio {

// What one generation job is asked to make.
struct ImageGenerationRequest
{
    ImageModelInfo model;
    ImageScenario scenario = ImageScenario::textToImage;
    QString prompt;
    // Maps of texts ({"storageKey", "role"}), sent as they are.
    Json references = Json::array();
    qint64 count = 1;
    // Parameter name to value, sent as it is.
    Json params = Json::object();
    QString requestId;
    std::optional<Json> scenarioConfig;
    std::optional<QString> locale;
    QStringList presetKeys;
    // Images the prompt itself refers to (text to image).
    QList<UploadedReferenceImage> promptReferences;

    // The request body; optional keys are left out rather than sent as null.
    Json body() const;
};

} // namespace ImageStudio
