#pragma once

#include "features/video/picked_product_image.h"

#include "platform/controls/select_gallery_image.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace VideoStudio {

// The page's default product-image picker: one image from the gallery source (the platform's
// image dialog over parent unless a selector is given), with its file name and the type that
// name gives. Reads at most one byte more than the size limit, so a larger file is refused
// without being read whole. None when cancelled.
QCoro::Task<std::optional<PickedProductImage>> pickProductImage(QWidget *parent,
                                                                ImageSelector imageSelector = {});

} // namespace VideoStudio
