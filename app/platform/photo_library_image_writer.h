#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class PhotoLibrary;

// Saves image bytes to the photo library under photoLibraryImageStem(fileName) with the
// extension of the format the bytes really are, never over an existing file. Throws
// PhotoLibraryException: "Photo library access was denied." when the library's folder cannot
// be made or written, else the library's own reason.
QCoro::Task<>
writeImageToPhotoLibrary(const PhotoLibrary &library, QString fileName, QByteArray bytes);

// The extension PhotoLibrary expects for the image format of bytes ("png", "jpg", ...), or
// empty when Qt cannot read them.
QString imageFormatExtension(const QByteArray &bytes);

// fileName without one trailing extension of two to five letters or digits.
QString photoLibraryImageStem(const QString &fileName);
