#pragma once

#include "features/image/image_artifact.h"

#include "core/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ImageStudio {

// One server page of the gallery.
struct ImageArtifactPage
{
    // Only images with a URL.
    QList<ImageArtifact> items;
    bool hasMore = false;
    // Without a cursor the gallery counts as complete, whatever hasMore says.
    std::optional<QString> nextCursor;

    static ImageArtifactPage fromJson(const Json &json);

    bool operator==(const ImageArtifactPage &) const = default;
};

} // namespace ImageStudio
