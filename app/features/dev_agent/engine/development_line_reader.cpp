/*
 * Turns byte chunks into text lines in two stages. feed decodes up to the last complete UTF-8
 * character and carries the rest over; takeLines then hands on each ended line and keeps the
 * unfinished tail. Chunks must come in order, with finish after the last one: it flushes both
 * leftovers and resets the state.
 */
#include "features/dev_agent/engine/development_line_reader.h"

#include "core/utf8_text.h"

namespace {

// Where the last complete character of bytes ends: a lead byte among the last three whose
// sequence runs past the end starts a character still to come.
qsizetype completeLength(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    // Looks back for the last lead byte. For a chunk ending in E2 82, back 1 is a continuation
    // byte and back 2 is a lead byte of length 3; as 3 > 2, the result is size - 2.
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const qsizetype length = byte >= 0xF0 && byte <= 0xF7   ? 4
                                 : byte >= 0xE0 && byte <= 0xEF ? 3
                                 : byte >= 0xC0 && byte <= 0xDF ? 2
                                                                : 1;
        return length > back ? size - back : size;
    }
    // Only continuation bytes were met: they end a four-byte character or are malformed, and
    // waiting would help neither.
    return size;
}

} // namespace

DevelopmentLineReader::DevelopmentLineReader(LineHandler onLine) : m_onLine(std::move(onLine))
{}

void DevelopmentLineReader::feed(QByteArrayView chunk)
{
    if (chunk.isEmpty())
        return;
    // Must outlive bytes, which only views it when a carry is joined on.
    QByteArray joined;
    QByteArrayView bytes = chunk;
    if (!m_carry.isEmpty()) {
        joined = m_carry;
        joined.append(chunk);
        bytes = joined;
    }
    const qsizetype complete = completeLength(bytes);
    m_pending.append(utf8Text(bytes.first(complete)));
    m_carry = bytes.sliced(complete).toByteArray();
    takeLines();
}

void DevelopmentLineReader::finish()
{
    // A character still cut at the very end is malformed.
    if (!m_carry.isEmpty())
        m_pending.append(utf8Text(m_carry));
    m_carry.clear();
    takeLines();
    if (!m_pending.isEmpty())
        m_onLine(m_pending);
    m_pending.clear();
    m_scanned = 0;
    m_afterCarriageReturn = false;
}

void DevelopmentLineReader::takeLines()
{
    qsizetype start = 0;
    // The "\r" has already ended its line, so its "\n" is skipped rather than reported as an empty
    // line: "a\r" then "\nb" gives "a" and leaves "b". While no text has been decoded, the flag
    // stays set.
    if (m_afterCarriageReturn && !m_pending.isEmpty()) {
        m_afterCarriageReturn = false;
        if (m_pending.front() == u'\n')
            start = 1;
    }
    const qsizetype size = m_pending.size();
    const QChar *data = m_pending.constData();
    for (qsizetype i = std::max(start, m_scanned); i < size; ++i) {
        const QChar c = data[i];
        if (c != u'\n' && c != u'\r')
            continue;
        m_onLine(m_pending.sliced(start, i - start));
        if (c == u'\r') {
            if (i + 1 < size) {
                if (data[i + 1] == u'\n')
                    ++i;
            } else {
                m_afterCarriageReturn = true;
            }
        }
        start = i + 1;
    }
    // Cut once after the loop, because data and the indices refer to the text at its full length.
    m_pending.remove(0, start);
    m_scanned = m_pending.size();
}
