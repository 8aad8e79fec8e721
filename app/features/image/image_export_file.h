#pragma once

#include "core/http/http_headers.h"

#include <QByteArray>
#include <QString>

namespace ImageStudio {

// An exported icon, ready for the share sheet.
struct ImageExportFile
{
    QByteArray bytes;
    QString fileName;
    QString contentType;

    // Names the file from "x-export-filename", else "content-disposition", else
    // "icon-maker.<format>"; types it from "content-type", else "image/<format>".
    static ImageExportFile
    fromAnswer(QByteArray bytes, const HttpHeaders &headers, const QString &format);

    bool operator==(const ImageExportFile &) const = default;
};

} // namespace ImageStudio
