#pragma once

#include "features/image/image_artifact.h"

#include "platform/media/media_pick_sheet.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class ImageService;
class QWidget;

namespace ImageStudio {

// The studio's media picker, to choose a reference from: the gallery's images, its further
// pages from the service, square tiles of at most 210 pixels.
MediaPickSheet::Inputs galleryPickerInputs(ImageService &images,
                                           QList<ImageArtifact> artifacts,
                                           std::optional<QString> cursor,
                                           bool hasMore);

// Opens the picker as an application modal over context; the chosen image, or none.
QCoro::Task<std::optional<ImageArtifact>> chooseGalleryImage(QWidget *context,
                                                             ImageService &images,
                                                             QList<ImageArtifact> artifacts,
                                                             std::optional<QString> cursor,
                                                             bool hasMore);

} // namespace ImageStudio
