#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The bytes of an image data URI ("data:image/png;base64,..."), base64 or percent-encoded,
// or none when text is not one or cannot be decoded. Base64 that lost its padding, or whose
// header the strict form does not accept, is still read. Never throws.
std::optional<QByteArray> dataImageBytes(const QString &text);
