/*
 * Makes a random UUID: draws 128 bits, sets the version and variant bits and writes the
 * hexadecimal groups.
 */
#include "features/developer/support/support_request_id.h"

#include <QRandomGenerator>

#include <array>

QString newSupportRequestId()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    std::array<unsigned char, 16> bytes{};
    // Takes each word's lowest byte first: byte 5 is bits 8 to 15 of word 1.
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    // 0xAB becomes 0x4B here and 0xFF becomes 0xBF on the next line, so digit 13 is 4 and digit 17
    // is 8, 9, a or b.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size())).toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20));
}
