#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace VideoStudio {

// A product image as the picker gives it; after a draft restore a placeholder without bytes.
struct PickedProductImage
{
    QByteArray bytes;
    QString name;
    // None when the picker reports no type.
    std::optional<QString> mimeType;

    bool operator==(const PickedProductImage &) const = default;
};

} // namespace VideoStudio
