#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

// The payload of a "data:" URI: "data:[<type>][;<parameter>=<value>]*[;base64],<data>", the
// data percent-decoded and then, with ";base64", base64-decoded. Nothing for a text that is
// not such a URI or whose base64 is malformed (bad characters or padding).
std::optional<QByteArray> decodeReferralPosterDataUri(QStringView uri);
