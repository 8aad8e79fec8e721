#pragma once

#include <QByteArrayView>

// Checks UTF-8 arriving in pieces, in strict mode: overlong forms, surrogates, code points
// above U+10FFFF, stray continuation bytes and sequences cut short are malformed. A
// character split between two pieces is completed by the next one. Bytes that pass decode
// without a replacement character (utf8Text keeps a leading byte-order mark too).
class StrictUtf8Validator
{
public:
    // How many bytes from the start of bytes are well-formed, a character still open at the
    // end included: bytes.size() unless a byte is malformed, else that byte's index. After
    // a malformed byte every later call returns 0.
    qsizetype check(QByteArrayView bytes);
    // The input has ended: false when it ended inside a character (or failed before).
    bool finish();

private:
    int m_bytesNeeded = 0;
    // Allowed range of the next continuation byte; narrower after some lead bytes, which
    // is how overlong forms, surrogates and values above U+10FFFF are refused.
    uchar m_lowerBoundary = 0x80;
    uchar m_upperBoundary = 0xBF;
    bool m_failed = false;
};
