/*
 * Runs a small state machine over the bytes: how many continuation bytes are still due, and the
 * range the next one must fall in. Between characters, check() lets skipAscii() jump ahead, then a
 * lead byte sets that state and the bytes after it are tested against it. The state lives in
 * members, so a character may begin in one call and end in the next; finish() belongs after the
 * last piece.
 */
#include "core/strict_utf8_validator.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Skips ASCII a vector at a time; event streams are mostly ASCII.
const uchar *skipAscii(const uchar *in, const uchar *end)
{
#if defined(__SSE2__)
    const auto load = [](const uchar *at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    };
    while (end - in >= 64) {
        // A byte of 0x80 or more leaves a top bit set in the OR, which tells that one exists but
        // not where; the 16-byte loop below finds it.
        const __m128i any = _mm_or_si128(_mm_or_si128(load(in), load(in + 16)),
                                         _mm_or_si128(load(in + 32), load(in + 48)));
        if (_mm_movemask_epi8(any))
            break;
        in += 64;
    }
    while (end - in >= 16) {
        if (const int high = _mm_movemask_epi8(load(in)))
            return in + std::countr_zero(unsigned(high));
        in += 16;
    }
#else
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    while (end - in >= 16) {
        std::uint64_t first;
        std::uint64_t second;
        std::memcpy(&first, in, 8);
        std::memcpy(&second, in + 8, 8);
        if ((first | second) & kHighBits)
            break;
        in += 16;
    }
#endif
    while (in < end && *in < 0x80)
        ++in;
    return in;
}

} // namespace

qsizetype StrictUtf8Validator::check(QByteArrayView bytes)
{
    if (m_failed)
        return 0;
    const auto *const begin = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = begin + bytes.size();
    const uchar *in = begin;

    while (in < end) {
        if (m_bytesNeeded == 0) {
            in = skipAscii(in, end);
            if (in == end)
                break;
            const uchar lead = *in;
            if (lead >= 0xC2 && lead <= 0xDF) {
                m_bytesNeeded = 1;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                // E0 A0 80 is U+0800, the first value that needs three bytes; ED 9F BF is U+D7FF,
                // the last before the surrogates.
                if (lead == 0xE0)
                    m_lowerBoundary = 0xA0;
                else if (lead == 0xED)
                    m_upperBoundary = 0x9F;
                m_bytesNeeded = 2;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF.
                if (lead == 0xF0)
                    m_lowerBoundary = 0x90;
                else if (lead == 0xF4)
                    m_upperBoundary = 0x8F;
                m_bytesNeeded = 3;
            } else {
                m_failed = true;
                break;
            }
            ++in;
            continue;
        }
        // The position stays on the bad byte: E2 82 41 returns 2, not the index of the lead.
        if (*in < m_lowerBoundary || *in > m_upperBoundary) {
            m_failed = true;
            break;
        }
        // The narrowed range holds for the first continuation byte only.
        m_lowerBoundary = 0x80;
        m_upperBoundary = 0xBF;
        --m_bytesNeeded;
        ++in;
    }
    return in - begin;
}

bool StrictUtf8Validator::finish()
{
    if (m_bytesNeeded != 0)
        m_failed = true;
    return !m_failed;
}
