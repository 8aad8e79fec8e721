#include "platform/qr/qr_code.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kFinderSize = 7;

QRecLevel toQrencodeLevel(QrCode::ErrorCorrection level)
{
    switch (level) {
    case QrCode::ErrorCorrection::Low:
        return QR_ECLEVEL_L;
    case QrCode::ErrorCorrection::Medium:
        return QR_ECLEVEL_M;
    case QrCode::ErrorCorrection::Quartile:
        return QR_ECLEVEL_Q;
    case QrCode::ErrorCorrection::High:
        return QR_ECLEVEL_H;
    }
    return QR_ECLEVEL_M;
}

// The share of codewords each level restores.
qreal restoredShare(QrCode::ErrorCorrection level)
{
    switch (level) {
    case QrCode::ErrorCorrection::Low:
        return 0.07;
    case QrCode::ErrorCorrection::Medium:
        return 0.15;
    case QrCode::ErrorCorrection::Quartile:
        return 0.25;
    case QrCode::ErrorCorrection::High:
        return 0.30;
    }
    return 0.15;
}

struct QrcodeDeleter
{
    void operator()(QRcode *code) const { QRcode_free(code); }
};

struct QrinputDeleter
{
    void operator()(QRinput *input) const { QRinput_free(input); }
};

constexpr unsigned int kUtf8Eci = 26;

// Version 0 lets the library pick the smallest version that holds the data.
QRcode *encodeBytes(const QByteArray &utf8, QRecLevel level)
{
    const bool ascii = std::all_of(utf8.cbegin(), utf8.cend(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80;
    });
    // The string encoder mixes numeric, alphanumeric and byte segments for a smaller code, but
    // stops at a NUL.
    if (ascii && !utf8.contains('\0'))
        return QRcode_encodeString(utf8.constData(), 0, level, QR_MODE_8, 1);

    // Without a character set designator, readers guess how to decode bytes above ASCII (zbar
    // read long Chinese text as Shift JIS), so such text declares UTF-8.
    const std::unique_ptr<QRinput, QrinputDeleter> input(QRinput_new2(0, level));
    if (!input)
        return nullptr;
    if (!ascii && QRinput_appendECIheader(input.get(), kUtf8Eci) != 0)
        return nullptr;
    if (QRinput_append(input.get(),
                       QR_MODE_8,
                       int(utf8.size()),
                       reinterpret_cast<const unsigned char *>(utf8.constData())) != 0) {
        return nullptr;
    }
    return QRcode_encodeInput(input.get());
}

} // namespace

QrCode QrCode::encode(const QString &text, ErrorCorrection level)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return {};
    const std::unique_ptr<QRcode, QrcodeDeleter> encoded(encodeBytes(utf8, toQrencodeLevel(level)));
    if (!encoded || encoded->width <= 0)
        return {};

    QrCode code;
    code.m_version = encoded->version;
    code.m_size = encoded->width;
    code.m_level = level;
    code.m_modules.resize(code.m_size * code.m_size);
    for (int i = 0; i < code.m_modules.size(); ++i)
        code.m_modules.setBit(i, (encoded->data[i] & 0x01) != 0);
    return code;
}

bool QrCode::isDark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_modules.testBit(y * m_size + x);
}

bool QrCode::isFinderPattern(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    const bool left = x < kFinderSize;
    const bool top = y < kFinderSize;
    const bool right = x >= m_size - kFinderSize;
    const bool bottom = y >= m_size - kFinderSize;
    return (left && top) || (right && top) || (left && bottom);
}

int QrCode::markModules() const
{
    if (isNull())
        return 0;
    // A third leaves room for modules the mark cuts and for reading errors elsewhere.
    int side = int(std::floor(m_size * std::sqrt(restoredShare(m_level) / 3)));
    if (side % 2 == 0)
        --side;
    return std::max(0, side);
}
