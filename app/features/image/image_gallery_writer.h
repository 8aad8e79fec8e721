#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class PhotoLibrary;

namespace ImageStudio {

// The studio's photo-library writer: saves bytes under galleryImageName(fileName) with the
// extension of the format the bytes really are, never over an existing file. Throws
// PhotoLibraryException: "Photo library access was denied." when the library's folder cannot
// be made or written, else the library's own reason.
QCoro::Task<>
writeStudioImageToGallery(const PhotoLibrary &library, QString fileName, QByteArray bytes);

// The extension PhotoLibrary expects for the image format of bytes ("png", "jpg", ...), or
// empty when Qt cannot read them.
QString imageFormatExtension(const QByteArray &bytes);

} // namespace ImageStudio
