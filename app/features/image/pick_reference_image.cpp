/*
 * Awaits the gallery selection, then reads the chosen file in one go. Cancelling gives nullopt,
 * while a file that cannot be opened throws, so callers handle the two apart.
 */
#include "features/image/pick_reference_image.h"

#include "features/image/studio_image_names.h"

#include <QFile>
#include <QFileInfo>

namespace ImageStudio {

QCoro::Task<std::optional<PickedReferenceImage>>
pickReferenceImage(QWidget *parent, ImageSelector imageSelector, qint64 readLimit)
{
    QCoro::Task<std::optional<QString>> selecting =
        selectGalleryImage(parent, std::move(imageSelector));
    const std::optional<QString> path = co_await std::move(selecting);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the chosen image cannot be read");
    PickedReferenceImage picked;
    // With a limit of 100, a file of 100 bytes gives 100 and any larger one 101.
    picked.bytes = readLimit < 0 ? file.readAll() : file.read(readLimit + 1);
    picked.name = QFileInfo(*path).fileName();
    picked.mimeType = imageMimeType(picked.name, std::nullopt);
    co_return picked;
}

} // namespace ImageStudio
