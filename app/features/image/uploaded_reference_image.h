#pragma once

#include "core/json.h"

#include <QString>

#include <optional>

namespace ImageStudio {

// An image the service holds that can guide a generation: an upload or a gallery image.
struct UploadedReferenceImage
{
    QString storageKey;
    QString mimeType;
    QString name;
    qint64 size = 0;
    std::optional<QString> url;

    static UploadedReferenceImage fromJson(const Json &json);

    UploadedReferenceImage copyWith(std::optional<QString> newUrl) const;

    bool operator==(const UploadedReferenceImage &) const = default;
};

} // namespace ImageStudio
