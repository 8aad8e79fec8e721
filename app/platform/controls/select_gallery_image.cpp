/*
 * Asks for one image file, through the caller's selector if there is one and otherwise through a
 * file dialog opened in the user's pictures folder. Both ways hand back a task that is awaited
 * here, so the caller sees a single coroutine with an optional path as its result.
 */
#include "platform/controls/select_gallery_image.h"

#include "platform/file_dialogs.h"
#include "platform/platform_texts.h"

#include <QStandardPaths>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<std::optional<QString>> pickWithDialog(QWidget *parent)
{
    const PlatformTexts texts = PlatformTexts::of(parent);
    FileDialogOptions options;
    options.title = texts.chooseImageTitle();
    options.directory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    options.nameFilters = {texts.imageFilesFilterName() +
                           u" (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.heif)"_s};
    options.objectName = u"select-gallery-image-dialog"_s;
    return FileDialogs::openFile(parent, std::move(options));
}

} // namespace

QCoro::Task<std::optional<QString>> selectGalleryImage(QWidget *parent, ImageSelector imageSelector)
{
    // The selector comes before the parent check, so a caller that supplies one needs no parent
    // widget.
    if (imageSelector) {
        QCoro::Task<std::optional<QString>> picking = imageSelector(ImageSource::gallery);
        const std::optional<QString> file = co_await std::move(picking);
        co_return file;
    }
    // The dialog takes its texts from the parent, so without one the task completes with no file.
    if (!parent)
        co_return std::nullopt;
    QCoro::Task<std::optional<QString>> picking = pickWithDialog(parent);
    const std::optional<QString> file = co_await std::move(picking);
    co_return file;
}
