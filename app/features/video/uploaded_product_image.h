#pragma once

#include "core/json.h"

#include <QString>

namespace VideoStudio {

// The uploaded product image: what the brief, the keyframes and the video job start from.
struct UploadedProductImage
{
    // The storage key.
    QString key;
    QString mimeType;
    QString name;
    qint64 size = 0;

    static UploadedProductImage fromJson(const Json &json);
    // "key", "mimeType", "name", "size".
    Json toJson() const;

    bool operator==(const UploadedProductImage &) const = default;
};

} // namespace VideoStudio
