#pragma once

#include <QByteArray>
#include <QString>

// One photo of the scanner, as taken, with the MIME type it is sent as.
struct CapturedObjectImage
{
    QByteArray bytes;
    QString mimeType;

    // The camera's own type when it is an image type (trimmed, lower case); otherwise by the
    // file name: ".png", ".webp", else JPEG.
    static QString mimeTypeOf(const QString &fileMimeType, const QString &fileName);
};
