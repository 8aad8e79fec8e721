/*
 * Decodes UTF-8 through the ordinary path unless the bytes begin with a byte-order mark, which
 * that path would swallow.
 */
#include "core/utf8_text.h"

#include <QStringDecoder>

QString utf8Text(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    // ConvertInitialBom makes the decoder output the mark as U+FEFF.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless |
                               QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}
