#pragma once

#include "core/method_call.h"
#include "core/standard_message_codec.h"

// Method calls and their reply envelopes over the standard message format:
// a call is the method name followed by the arguments; a success envelope is 0 and the
// result; an error envelope is 1, the code, the message (or null) and the details.
class StandardMethodCodec
{
public:
    static const StandardMethodCodec &instance();

    QByteArray encodeMethodCall(const MethodCall &call) const;
    // Throws FormatException when the name is not a string or bytes are left over.
    MethodCall decodeMethodCall(QByteArrayView message) const;

    QByteArray encodeSuccessEnvelope(const EncodableValue &result = {}) const;
    // A null message is written as null.
    QByteArray encodeErrorEnvelope(const QString &code,
                                   const QString &message = {},
                                   const EncodableValue &details = {}) const;

    // The result of a success envelope. Throws PlatformChannelException for an error
    // envelope and FormatException for anything malformed (an empty envelope included).
    EncodableValue decodeEnvelope(QByteArrayView envelope) const;
};
