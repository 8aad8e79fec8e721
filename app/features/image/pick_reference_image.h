#pragma once

#include "features/image/picked_reference_image.h"

#include "platform/controls/select_gallery_image.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace ImageStudio {

// The studio's default file picker: one image from the gallery source (the platform's image
// dialog over parent unless a selector is given), read with its name and the media type its
// name gives (Qt's dialog reports none). None when cancelled. A file is read only up to
// readLimit + 1 bytes, enough for the size check to refuse it.
QCoro::Task<std::optional<PickedReferenceImage>>
pickReferenceImage(QWidget *parent, ImageSelector imageSelector = {}, qint64 readLimit = -1);

} // namespace ImageStudio
