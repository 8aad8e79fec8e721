#pragma once

#include "core/json.h"

#include <QMetaType>
#include <QString>

namespace ImageStudio {

// What the export sheet asks of the service: a format ("png", "webp", "svg") and a size,
// "original" or a pixel size in decimal.
struct IconExportSelection
{
    QString format = QStringLiteral("png");
    QString size = QStringLiteral("original");

    // "original" as text, any other size as an integer.
    Json sizeValue() const
    {
        bool ok = false;
        const qint64 pixels = size.toLongLong(&ok);
        return ok ? Json(pixels) : Json(size.toStdString());
    }

    bool operator==(const IconExportSelection &) const = default;
};

} // namespace ImageStudio

Q_DECLARE_METATYPE(ImageStudio::IconExportSelection)
