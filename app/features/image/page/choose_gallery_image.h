#pragma once

#include "features/image/image_artifact.h"

#include "platform/media/media_pick_sheet.h"

#include <QList>

#include <optional>

class ImageService;

namespace ImageStudio {

// The studio's media picker, to choose a reference from (MediaPickSheet::chooseValue gives the
// ImageArtifact): the gallery's images, its further pages from the service, square tiles of at
// most 210 pixels.
MediaPickSheet::Inputs galleryPickerInputs(ImageService &images,
                                           QList<ImageArtifact> artifacts,
                                           std::optional<QString> cursor,
                                           bool hasMore);

} // namespace ImageStudio
