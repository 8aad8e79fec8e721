#include "features/chat/data_image_bytes.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Percent escapes that are all complete; a broken one is a format error.
std::optional<QByteArray> percentDecoded(const QByteArray &encoded)
{
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%')
            continue;
        if (i + 2 >= encoded.size())
            return std::nullopt;
        if (!isHexDigit(encoded[i + 1]) || !isHexDigit(encoded[i + 2]))
            return std::nullopt;
        i += 2;
    }
    return QByteArray::fromPercentEncoding(encoded);
}

std::optional<QByteArray> base64Decoded(const QByteArray &encoded)
{
    QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

// The strict reading: "data:" type *(";" parameter) [";base64"] "," content, the fragment
// cut off, the content's encoding as the header says.
std::optional<QByteArray> strictDecoded(const QByteArray &uri)
{
    const QByteArray body = uri.mid(5).split('#').constFirst();
    const qsizetype comma = body.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    QList<QByteArray> header = body.left(comma).split(';');
    if (!header.constFirst().startsWith("image/") || header.constFirst().size() <= 6)
        return std::nullopt;
    const bool base64 = header.size() > 1 && header.constLast() == "base64";
    if (base64)
        header.removeLast();
    // Every parameter other than the encoding is name=value.
    for (qsizetype i = 1; i < header.size(); ++i) {
        if (!header[i].contains('='))
            return std::nullopt;
    }
    const std::optional<QByteArray> content = percentDecoded(body.mid(comma + 1));
    if (!content || !base64)
        return content;
    return base64Decoded(*content);
}

// The lenient reading of a base64 data URI: any header that names base64, padding restored.
std::optional<QByteArray> lenientDecoded(const QByteArray &uri)
{
    const QByteArray beforeFragment = uri.split('#').constFirst();
    const qsizetype comma = beforeFragment.indexOf(',');
    if (comma < 0 || !beforeFragment.left(comma).toLower().contains(";base64"))
        return std::nullopt;
    const std::optional<QByteArray> percent = percentDecoded(beforeFragment.mid(comma + 1));
    if (!percent)
        return std::nullopt;
    QByteArray content = *percent;
    while (content.endsWith('='))
        content.chop(1);
    if (content.size() % 4 != 0)
        content.append(4 - content.size() % 4, '=');
    return base64Decoded(content);
}

} // namespace

std::optional<QByteArray> dataImageBytes(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(u"data:image/"_s))
        return std::nullopt;
    const QByteArray uri = trimmed.toUtf8();
    if (std::optional<QByteArray> bytes = strictDecoded(uri))
        return bytes;
    return lenientDecoded(uri);
}
