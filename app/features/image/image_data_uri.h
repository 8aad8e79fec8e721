#pragma once

#include <QByteArray>
#include <QString>

namespace ImageStudio {

// The payload of an RFC 2397 data URI, base64 or percent-encoded. Throws FormatException,
// naming what is malformed, for a URI without "data:" and ",", a bad percent escape or text
// that is not base64.
QByteArray decodeDataUri(const QString &uri);

} // namespace ImageStudio
