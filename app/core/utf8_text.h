#pragma once

#include <QByteArrayView>
#include <QString>

// The text of UTF-8 bytes, character for character. QString::fromUtf8 and the decoders
// built on it drop a leading byte-order mark as an encoding signature; inside a message (a
// channel argument, a JSON string) U+FEFF is a character like any other and stays.
// Malformed bytes become U+FFFD as with QString::fromUtf8.
QString utf8Text(QByteArrayView bytes);
