#include "features/video/page/pick_product_image.h"

#include "features/video/page/video_creation_page_state.h"

#include <QFile>
#include <QFileInfo>

namespace VideoStudio {

QCoro::Task<std::optional<PickedProductImage>> pickProductImage(QWidget *parent,
                                                                ImageSelector imageSelector)
{
    QCoro::Task<std::optional<QString>> selecting =
        selectGalleryImage(parent, std::move(imageSelector));
    const std::optional<QString> path = co_await std::move(selecting);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the chosen image cannot be read");
    PickedProductImage picked;
    picked.bytes = file.read(VideoCreationPageState::kMaxProductImageBytes + 1);
    picked.name = QFileInfo(*path).fileName();
    // The dialog reports no type: the name decides.
    picked.mimeType = VideoCreationPageState::imageMimeType(picked.name, std::nullopt);
    co_return picked;
}

} // namespace VideoStudio
