/*
 * Copies a downloaded result into the photo library and translates the library's failure reasons
 * for the user and for the log. Access is checked before the file is touched, then images and
 * videos take separate routes.
 */
#include "features/studio/tavvi/tavvi_media_library.h"

#include "core/file_system_exception.h"
#include "platform/photo_library.h"
#include "platform/photo_library_image_writer.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

using Reason = PhotoLibraryException::Reason;

QCoro::Task<> saveTavviMediaToLibrary(const PhotoLibrary *library, QString path, bool image)
{
    const PhotoLibrary::Media media =
        image ? PhotoLibrary::Media::images : PhotoLibrary::Media::videos;
    // A missing library is reported like a refused one. This is a FileSystemException, so it does
    // not pass through tavviGalleryFailure(), which takes the photo library's own reasons.
    if (!library || library->ensureAccess(media) != PhotoLibrary::Access::granted)
        throw FileSystemException(path, u"gallery_denied"_s);
    const QString name = QFileInfo(path).fileName();
    if (!image) {
        library->saveVideoFile(path, name);
        co_return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PhotoLibraryException(Reason::sourceUnreadable,
                                    u"cannot read the image %1"_s.arg(path));
    // An image is read into memory whole, unlike a video, which is handed over by path.
    QCoro::Task<> write = writeImageToPhotoLibrary(*library, name, file.readAll());
    co_await std::move(write);
}

// Several reasons share one message: a file that is not an image and one that is not a video are
// both an unsupported format.
TavviGalleryFailure tavviGalleryFailure(Reason reason)
{
    switch (reason) {
    case Reason::accessDenied:
        return TavviGalleryFailure::accessDenied;
    case Reason::notAnImage:
    case Reason::notAVideo:
        return TavviGalleryFailure::unsupportedFormat;
    case Reason::notEnoughSpace:
        return TavviGalleryFailure::notEnoughSpace;
    // These three give the user nothing specific to act on and end as unexpected; the log still
    // tells them apart by tavviPhotoLibraryReasonName().
    case Reason::invalidName:
    case Reason::sourceUnreadable:
    case Reason::writeFailed:
        break;
    }
    return TavviGalleryFailure::unexpected;
}

QString tavviPhotoLibraryReasonName(Reason reason)
{
    switch (reason) {
    case Reason::accessDenied:
        return u"accessDenied"_s;
    case Reason::invalidName:
        return u"invalidName"_s;
    case Reason::notAnImage:
        return u"notAnImage"_s;
    case Reason::notAVideo:
        return u"notAVideo"_s;
    case Reason::sourceUnreadable:
        return u"sourceUnreadable"_s;
    case Reason::writeFailed:
        return u"writeFailed"_s;
    case Reason::notEnoughSpace:
        break;
    }
    return u"notEnoughSpace"_s;
}
