/*
 * Splits a data URI at its first comma, undoes the percent-encoding of what follows and, when the
 * header ends in ";base64", decodes that result strictly. Malformed input gives nothing, whereas
 * an empty payload gives an empty array.
 */
#include "features/referral/poster/referral_poster_data_uri.h"

namespace {

bool isBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Whole groups of four, "=" only as the last one or two characters of the last group.
bool isPaddedBase64(const QByteArray &text)
{
    if (text.size() % 4 != 0)
        return false;
    // "QQ==" has padding 2, leaving "QQ" to check. In "Q===" the count stops at 2, so the
    // remaining "=" is rejected below.
    qsizetype padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Character(text[i]))
            return false;
    }
    return true;
}

} // namespace

std::optional<QByteArray> decodeReferralPosterDataUri(QStringView uri)
{
    // first needs five characters to be there, hence the size test before it.
    if (uri.size() < 5 || QStringView(uri).first(5).compare(u"data:", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const qsizetype comma = uri.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringView header = uri.sliced(5, comma - 5);
    const QStringView data = uri.sliced(comma + 1);
    // Only the last parameter can mark base64: "image/png;base64" does, while the data after
    // "image/png;base64;a=b" is returned just percent-decoded.
    const qsizetype lastParameter = header.lastIndexOf(u';');
    const bool base64 =
        lastParameter >= 0 &&
        header.sliced(lastParameter + 1).compare(u"base64", Qt::CaseInsensitive) == 0;
    // Characters a hand-written URI leaves unencoded stand for their UTF-8 bytes.
    const QByteArray decoded = QByteArray::fromPercentEncoding(data.toUtf8());
    if (!base64)
        return decoded;
    if (!isPaddedBase64(decoded))
        return std::nullopt;
    const QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(decoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}
