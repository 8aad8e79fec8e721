/*
 * Makes report ids by drawing four random 32-bit words and writing their 16 bytes as a UUID.
 */
#include "core/reporting/content_report_id.h"

#include <QRandomGenerator>

#include <array>

QString newContentReportId()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return uuidV4FromBytes(QByteArray(reinterpret_cast<const char *>(words.data()), 16));
}

QString uuidV4FromBytes(QByteArray bytes)
{
    if (bytes.size() != 16)
        return {};
    // Only the high digit is replaced: 0xAB becomes 0x4B.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40);
    // The low six bits stay and the top two become 10: 0xFF becomes 0xBF.
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) +
           u'-' + hex.mid(20, 12);
}
