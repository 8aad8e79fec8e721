/*
 * Saves image bytes under a name whose extension comes from the bytes themselves. The caller's
 * extension is cut off and the detected one appended, so that the name agrees with the library's
 * own format check. The coroutine never suspends on other work: the save runs inside the call, and
 * its exceptions reach whoever awaits the task.
 */
#include "platform/photo_library_image_writer.h"

#include "platform/photo_library.h"
#include "platform/photo_library_exception.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString imageFormatExtension(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    if (format.isEmpty())
        return QString();
    return format == "jpeg" ? u"jpg"_s : QString::fromLatin1(format);
}

QString photoLibraryImageStem(const QString &fileName)
{
    // "photo.jpeg" gives "photo" and "archive.tar.gz" gives "archive.tar"; "clip.a" stays whole
    // because one character is too short. Digits count too, so "v1.25" becomes "v1".
    static const QRegularExpression extension(uR"(\.[A-Za-z0-9]{2,5}$)"_s);
    QString name = fileName;
    return name.remove(extension);
}

QCoro::Task<>
writeImageToPhotoLibrary(const PhotoLibrary &library, QString fileName, QByteArray bytes)
{
    // saveImage() checks the bytes before the folder; asking here first lets denied access win
    // over a bad image.
    if (library.ensureAccess(PhotoLibrary::Media::images) != PhotoLibrary::Access::granted)
        throw PhotoLibraryException(PhotoLibraryException::Reason::accessDenied,
                                    u"Photo library access was denied."_s);
    // The name's own extension may not match the bytes (a ".png" that is a JPEG); the
    // library checks the bytes against the extension, so the bytes decide it.
    const QString extension = imageFormatExtension(bytes);
    if (extension.isEmpty())
        throw PhotoLibraryException(PhotoLibraryException::Reason::notAnImage,
                                    u"the bytes for \"%1\" are not an image"_s.arg(fileName));
    QString base = photoLibraryImageStem(fileName);
    // A name such as ".png" leaves an empty stem, which the library would refuse as having nothing
    // before its extension.
    if (base.trimmed().isEmpty())
        base = u"kestrin-image"_s;
    library.saveImage(bytes, base + u'.' + extension);
    co_return;
}
