/*
 * Packs method calls and their replies into bytes, with the message codec writing each value. A
 * call is its name followed by its arguments; a reply starts with one byte for its kind, followed
 * by the result or by an error's code, message and details. The decoding methods pass one offset
 * from field to field, so fields must be read in the order they were written. An error reply
 * reaches the caller of decodeEnvelope() as a PlatformChannelException, and malformed bytes as a
 * FormatException.
 */
#include "core/standard_method_codec.h"

#include "core/format_exception.h"
#include "core/platform_channel_exception.h"

namespace {

constexpr char kSuccess = 0;
constexpr char kError = 1;

const StandardMessageCodec &messageCodec()
{
    return StandardMessageCodec::instance();
}

// Called after the last field, because readValue() itself does not mind bytes that follow its
// value.
void expectEnd(QByteArrayView data, qsizetype offset, const QString &what)
{
    if (offset != data.size())
        throw FormatException(
            QStringLiteral("%1 corrupted: unexpected bytes at the end").arg(what));
}

QString readString(QByteArrayView data, qsizetype &offset, const QString &what)
{
    const EncodableValue value = messageCodec().readValue(data, offset);
    if (const auto *text = value.as<QString>())
        return *text;
    throw FormatException(QStringLiteral("%1 is not a string").arg(what));
}

// A null value reads as a null QString, so callers can tell "no message" from "".
QString readOptionalString(QByteArrayView data, qsizetype &offset, const QString &what)
{
    const EncodableValue value = messageCodec().readValue(data, offset);
    if (value.isNull())
        return {};
    if (const auto *text = value.as<QString>())
        return *text;
    throw FormatException(QStringLiteral("%1 is neither a string nor null").arg(what));
}

} // namespace

const StandardMethodCodec &StandardMethodCodec::instance()
{
    static const StandardMethodCodec codec;
    return codec;
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call) const
{
    QByteArray buffer;
    // Both values go into one buffer, so padding in the arguments depends on the length of the
    // name before them; they cannot be encoded apart and joined.
    messageCodec().writeValue(buffer, call.method);
    messageCodec().writeValue(buffer, call.arguments);
    return buffer;
}

MethodCall StandardMethodCodec::decodeMethodCall(QByteArrayView message) const
{
    qsizetype offset = 0;
    MethodCall call;
    call.method = readString(message, offset, QStringLiteral("Method name"));
    call.arguments = messageCodec().readValue(message, offset);
    expectEnd(message, offset, QStringLiteral("Method call"));
    return call;
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const EncodableValue &result) const
{
    // The kind byte counts towards the padding. A double result has its type at 1, six zero bytes
    // and its value from 8.
    QByteArray buffer(1, kSuccess);
    messageCodec().writeValue(buffer, result);
    return buffer;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString &code,
                                                    const QString &message,
                                                    const EncodableValue &details) const
{
    QByteArray buffer(1, kError);
    messageCodec().writeValue(buffer, code);
    // Tests isNull(), not isEmpty(): a null message is written as a null value and "" as an empty
    // string, the distinction readOptionalString() looks for.
    messageCodec().writeValue(buffer, message.isNull() ? EncodableValue() : message);
    messageCodec().writeValue(buffer, details);
    return buffer;
}

EncodableValue StandardMethodCodec::decodeEnvelope(QByteArrayView envelope) const
{
    if (envelope.isEmpty())
        throw FormatException(QStringLiteral("Expected envelope, got nothing"));

    // Starts behind the kind byte but keeps the full envelope as data, because the padding was
    // counted from its first byte.
    qsizetype offset = 1;
    switch (envelope[0]) {
    case kSuccess: {
        EncodableValue result = messageCodec().readValue(envelope, offset);
        expectEnd(envelope, offset, QStringLiteral("Envelope"));
        return result;
    }
    // No path through this case returns: a well-formed error is thrown too, once all its fields
    // have been read and the end checked.
    case kError: {
        QString code = readString(envelope, offset, QStringLiteral("Error code"));
        QString message = readOptionalString(envelope, offset, QStringLiteral("Error message"));
        EncodableValue details = messageCodec().readValue(envelope, offset);
        // Some peers append a stack trace; it is of no use on this side.
        if (offset < envelope.size())
            readOptionalString(envelope, offset, QStringLiteral("Error stack trace"));
        expectEnd(envelope, offset, QStringLiteral("Envelope"));
        throw PlatformChannelException(std::move(code), std::move(message), std::move(details));
    }
    default:
        // The cast to an unsigned byte makes 200 appear as 200 and not as -56 where char is
        // signed.
        throw FormatException(QStringLiteral("Envelope corrupted: unknown kind %1")
                                  .arg(int(std::uint8_t(envelope[0]))));
    }
}
