#pragma once

#include "features/image/image_generation_template.h"
#include "features/image/uploaded_reference_image.h"

#include "core/json.h"

#include <QString>

#include <optional>

namespace ImageStudio {

// One image of the user's gallery.
struct ImageArtifact
{
    QString storageKey;
    QString name;
    QString mimeType;
    QString url;
    // "generated" or "uploaded", as the server sends it.
    QString sourceType;
    bool canDelete = false;
    std::optional<QString> thumbnailUrl;
    std::optional<QString> downloadUrl;
    std::optional<QString> modelLabel;
    // A scenario wire name.
    std::optional<QString> scenario;
    std::optional<QString> templateStatus;
    std::optional<ImageGenerationTemplate> generationTemplate;

    static ImageArtifact fromJson(const Json &json);

    // A ready template that can be restored into the editor.
    bool canApplyTemplate() const;
    // The image as a reference for another generation (its size unknown: 0).
    UploadedReferenceImage reference() const;

    bool operator==(const ImageArtifact &) const = default;
};

} // namespace ImageStudio
