#pragma once

#include <QByteArray>
#include <QString>

namespace ImageStudio {

// A file picked on the device, before it is uploaded.
struct PickedReferenceImage
{
    QByteArray bytes;
    QString name;
    QString mimeType;

    bool operator==(const PickedReferenceImage &) const = default;
};

} // namespace ImageStudio
