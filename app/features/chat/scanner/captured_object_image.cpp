/*
 * Compares lower-case copies, so " Image/HEIC " gives "image/heic" whatever the file name, while
 * an empty type with "A.PNG" gives "image/png".
 */
#include "features/chat/scanner/captured_object_image.h"

QString CapturedObjectImage::mimeTypeOf(const QString &fileMimeType, const QString &fileName)
{
    const QString own = fileMimeType.trimmed().toLower();
    if (own.startsWith(u"image/"))
        return own;
    const QString name = fileName.toLower();
    if (name.endsWith(u".png"))
        return QStringLiteral("image/png");
    if (name.endsWith(u".webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}
