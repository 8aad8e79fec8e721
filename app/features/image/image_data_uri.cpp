/*
 * Decodes a data URI in steps: it splits the text at the first comma, resolves percent escapes in
 * the payload, and then decodes Base64 if the header asks for it. Each step throws FormatException
 * at the first malformed part, so a caller never gets a partial result.
 */
#include "features/image/image_data_uri.h"

#include "core/format_exception.h"

using namespace Qt::StringLiterals;

namespace ImageStudio {

namespace {

// Returns 0 to 15, or -1 for a character that is no hex digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QByteArray percentDecoded(const QByteArray &text)
{
    QByteArray decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '%') {
            decoded.append(text.at(i));
            continue;
        }
        // Both digits must lie inside the text; an escape cut short at the end, such as "%4",
        // yields -1 and is reported as invalid.
        const int high = i + 2 < text.size() ? hexValue(text.at(i + 1)) : -1;
        const int low = i + 2 < text.size() ? hexValue(text.at(i + 2)) : -1;
        if (high < 0 || low < 0)
            throw FormatException(u"Invalid percent escape at offset %1 of the data URI"_s.arg(i));
        // For "%2B" this is 2 * 16 + 11 = 43, the character "+". The index then skips the two
        // digits, and the loop itself steps past the last one.
        decoded.append(char(high * 16 + low));
        i += 2;
    }
    return decoded;
}

} // namespace

QByteArray decodeDataUri(const QString &uri)
{
    if (!uri.startsWith(u"data:", Qt::CaseInsensitive))
        throw FormatException(u"A data URI starts with \"data:\""_s);
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        throw FormatException(u"Expected \",\" after the data URI's media type"_s);
    // 5 is the length of "data:". In "data:;base64,QQ==" the header is ";base64" and the payload
    // decodes to "A"; in "data:,A" the header is empty.
    const QString header = uri.mid(5, comma - 5);
    // Everything outside ASCII is already out of place in a URI.
    const QByteArray payload = uri.mid(comma + 1).toUtf8();
    // Escapes go first, because Base64 may carry its "+", "/" and "=" escaped.
    const QByteArray decoded = percentDecoded(payload);
    if (!header.endsWith(u";base64", Qt::CaseInsensitive))
        return decoded;
    // Without the abort flag Qt would skip invalid characters and return damaged bytes instead of
    // an error.
    const QByteArray::FromBase64Result base64 =
        QByteArray::fromBase64Encoding(decoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!base64)
        throw FormatException(u"The data URI's payload is not valid base64"_s);
    return base64.decoded;
}

} // namespace ImageStudio
