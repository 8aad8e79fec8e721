#pragma once

#include "features/studio/tavvi/tavvi_gallery_failure.h"

#include "platform/photo_library_exception.h"

#include <QCoroTask>
#include <QString>

class PhotoLibrary;

// Adds the media page's local copy at path to the photo library: as an image, else as a video
// copied without reading it whole. Throws FileSystemException "gallery_denied" when there is
// no library or its folder takes no file (the desktop asks nobody), else what the library
// throws.
QCoro::Task<> saveTavviMediaToLibrary(const PhotoLibrary *library, QString path, bool image);

// What the studio tells the user about a failed save into the library.
TavviGalleryFailure tavviGalleryFailure(PhotoLibraryException::Reason reason);

// The reason's name for the debug log: "accessDenied", "notEnoughSpace", ...
QString tavviPhotoLibraryReasonName(PhotoLibraryException::Reason reason);
