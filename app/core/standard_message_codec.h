#pragma once

#include "core/encodable_value.h"

#include <QByteArrayView>

// The standard binary message format shared by the host and the library: little-endian,
// one type byte per value, sizes in 1, 3 or 5 bytes, float64 values and typed lists
// aligned to their element size relative to the start of the message.
class StandardMessageCodec
{
public:
    static const StandardMessageCodec &instance();

    QByteArray encodeMessage(const EncodableValue &value) const;
    // An empty message decodes to null. Throws FormatException on malformed input,
    // including bytes left over after the value.
    EncodableValue decodeMessage(QByteArrayView message) const;

    // Building blocks for envelopes that hold several values in one buffer.
    void writeValue(QByteArray &buffer, const EncodableValue &value) const;
    // Reads one value at offset and advances it. Throws FormatException, never reads
    // past the end of data.
    EncodableValue readValue(QByteArrayView data, qsizetype &offset) const;
};
