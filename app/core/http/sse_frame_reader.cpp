#include "core/http/sse_frame_reader.h"

#include "core/async_wakeup.h"
#include "core/detached_task.h"
#include "core/format_exception.h"
#include "core/http/http_stream.h"

#include <QPointer>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The whitespace that names and values lose: ASCII's, the line separators and the
// Unicode spaces, the byte order mark included.
bool isSseWhitespace(char32_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85)
        return false;
    switch (c) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The length of the whitespace character at text[at], or 0 when there is none. The text is
// well-formed UTF-8; none of the whitespace takes four bytes.
qsizetype whitespaceAt(QByteArrayView text, qsizetype at)
{
    const auto byte = [&](qsizetype i) {
        return char32_t(uchar(text[at + i]) & 0x3F);
    };
    const auto lead = char32_t(uchar(text[at]));
    if (lead < 0x80)
        return isSseWhitespace(lead) ? 1 : 0;
    if (lead < 0xC0)
        return 0; // inside a character
    if (lead < 0xE0 && at + 1 < text.size())
        return isSseWhitespace((lead & 0x1F) << 6 | byte(1)) ? 2 : 0;
    if (lead < 0xF0 && at + 2 < text.size())
        return isSseWhitespace((lead & 0x0F) << 12 | byte(1) << 6 | byte(2)) ? 3 : 0;
    return 0;
}

QByteArrayView leftTrimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    while (begin < text.size()) {
        // Values mostly start with printable ASCII after one space.
        const auto c = uchar(text[begin]);
        if (c > 0x20 && c < 0x80)
            break;
        const qsizetype length = c == 0x20 ? 1 : whitespaceAt(text, begin);
        if (length == 0)
            break;
        begin += length;
    }
    return text.sliced(begin);
}

QByteArrayView trimmed(QByteArrayView text)
{
    text = leftTrimmed(text);
    qsizetype end = text.size();
    while (end > 0) {
        qsizetype start = end - 1;
        while (start > 0 && end - start < 3 && (uchar(text[start]) & 0xC0) == 0x80)
            --start;
        if (whitespaceAt(text, start) != end - start)
            break;
        end = start;
    }
    return text.first(end);
}

// Lines are short in most streams, and for them a call to memchr costs more than looking
// at a few vectors here; past a few hundred bytes its wider loop wins.
qsizetype indexOfLineFeed(QByteArrayView text, qsizetype from)
{
    const char *const begin = text.data();
    const char *const end = begin + text.size();
    const char *at = begin + from;
#if defined(__SSE2__)
    const __m128i lineFeeds = _mm_set1_epi8('\n');
    for (int blocks = 0; blocks < 16 && end - at >= 16; ++blocks, at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        if (const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeeds)))
            return at - begin + std::countr_zero(unsigned(found));
    }
#else
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    for (int words = 0; words < 32 && end - at >= 8; ++words, at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        word ^= kOnes * '\n';
        // The lowest byte flagged here is the first zero byte, which was a line feed.
        if (const std::uint64_t zeros = (word - kOnes) & ~word & (kOnes * 0x80))
            return at - begin + std::countr_zero(zeros) / 8;
    }
#endif
    if (end - at < 16) {
        for (; at < end; ++at) {
            if (*at == '\n')
                return at - begin;
        }
        return -1;
    }
    const void *const found = std::memchr(at, '\n', end - at);
    return found ? static_cast<const char *>(found) - begin : -1;
}

template <qsizetype N> bool hasPrefix(QByteArrayView line, const char (&prefix)[N])
{
    return line.size() >= N - 1 && std::memcmp(line.data(), prefix, N - 1) == 0;
}

// The bytes of part, which lies inside owner, sharing owner's memory: a frame's data costs
// no allocation of its own, only a reference to the buffer it was read from.
QByteArray sharedSlice(QByteArray *owner, QByteArrayView part)
{
    if (!owner || part.isEmpty())
        return part.toByteArray();
    QByteArray::DataPointer &data = owner->data_ptr();
    if (!data.d_ptr())
        return part.toByteArray();
    data.ref();
    return QByteArray(
        QByteArray::DataPointer(data.d_ptr(), const_cast<char *>(part.data()), part.size()));
}

} // namespace

std::optional<SseFrame> parseSseFrame(const QString &block)
{
    QByteArray bytes = block.toUtf8();
    return SseFrameReader::parseBlock(&bytes, bytes, nullptr);
}

void SseFrameReader::BlockFields::addLine(QByteArrayView block, QByteArrayView line)
{
    if (hasPrefix(line, "data:")) {
        const QByteArrayView value = leftTrimmed(line.sliced(5));
        if (dataLines == 0) {
            dataBegin = value.data() - block.data();
            dataSize = value.size();
        } else {
            if (dataLines == 1)
                joinedData = block.sliced(dataBegin, dataSize).toByteArray();
            joinedData += '\n';
            joinedData += value;
        }
        ++dataLines;
    } else if (hasPrefix(line, "event:")) {
        const QByteArrayView name = trimmed(line.sliced(6));
        eventBegin = name.data() - block.data();
        eventSize = name.size();
    }
}

std::optional<SseFrame> SseFrameReader::frameOf(QByteArray *owner,
                                                QByteArrayView block,
                                                BlockFields &fields,
                                                EventNameCache *cache)
{
    if (fields.dataLines == 0)
        return std::nullopt;
    QByteArray data = fields.dataLines == 1
                          ? sharedSlice(owner, block.sliced(fields.dataBegin, fields.dataSize))
                          : std::move(fields.joinedData);
    if (fields.eventBegin < 0)
        return SseFrame{u"message"_s, std::move(data)};
    const QByteArrayView name = block.sliced(fields.eventBegin, fields.eventSize);
    if (!cache)
        return SseFrame{QString::fromUtf8(name), std::move(data)};
    if (cache->source != name) {
        cache->source = name.toByteArray();
        cache->name = QString::fromUtf8(name);
    }
    return SseFrame{cache->name, std::move(data)};
}

// A whole block of well-formed UTF-8, blank lines in it skipped.
std::optional<SseFrame>
SseFrameReader::parseBlock(QByteArray *owner, QByteArrayView block, EventNameCache *cache)
{
    BlockFields fields;
    qsizetype lineStart = 0;
    for (;;) {
        const qsizetype lineFeed = indexOfLineFeed(block, lineStart);
        QByteArrayView line =
            block.sliced(lineStart, (lineFeed < 0 ? block.size() : lineFeed) - lineStart);
        // Only a carriage return right before a line feed belongs to the line end.
        if (lineFeed >= 0 && line.endsWith('\r'))
            line.chop(1);
        fields.addLine(block, line);
        if (lineFeed < 0)
            break;
        lineStart = lineFeed + 1;
    }
    return frameOf(owner, block, fields, cache);
}

void SseFrameReader::feed(QByteArrayView bytes)
{
    if (m_finished || m_malformed)
        return;
    const qsizetype wellFormed = m_validator.check(bytes);
    // Grown through reserve(), which reallocates in place, where append() would copy the
    // whole buffer into new memory each time a long event outgrows it.
    const qsizetype needed = m_buffer.size() + wellFormed;
    if (needed > m_buffer.capacity())
        m_buffer.reserve(std::max(needed, 2 * m_buffer.capacity()));
    // Bytes after a malformed one never reach the buffer, so no line ends in them.
    m_buffer.append(bytes.first(wellFormed));
    if (wellFormed < bytes.size())
        m_malformed = true;
}

void SseFrameReader::finish(LastBlock lastBlock)
{
    if (m_finished)
        return;
    m_finished = true;
    m_lastBlock = lastBlock;
    if (!m_malformed && !m_validator.finish())
        m_malformed = true;
}

std::optional<SseFrame> SseFrameReader::takeFrame()
{
    qsizetype lineFeed;
    while ((lineFeed = indexOfLineFeed(m_buffer, m_scanFrom)) >= 0) {
        const QByteArrayView buffer(m_buffer);
        QByteArrayView line = buffer.sliced(m_lineStart, lineFeed - m_lineStart);
        if (line.endsWith('\r'))
            line.chop(1);
        m_lineStart = m_scanFrom = lineFeed + 1;
        if (!line.isEmpty()) {
            m_fields.addLine(buffer.sliced(m_blockStart), line);
            // Most blocks end with the line just read: an empty line next needs no search.
            qsizetype emptyLineEnd = m_lineStart;
            if (emptyLineEnd < buffer.size() && buffer[emptyLineEnd] == '\r')
                ++emptyLineEnd;
            if (emptyLineEnd >= buffer.size() || buffer[emptyLineEnd] != '\n')
                continue;
            m_lineStart = m_scanFrom = emptyLineEnd + 1;
        }
        // A line end right after another one: "\n\n" or "\n\r\n" ends the block.
        std::optional<SseFrame> frame =
            frameOf(&m_buffer, buffer.sliced(m_blockStart), m_fields, &m_lastEvent);
        m_fields = {};
        m_blockStart = m_lineStart;
        if (frame)
            return frame;
    }

    m_scanFrom = m_buffer.size();

    // Dropping the handed-out blocks only now keeps a chunk of many small events from
    // shifting the buffer once per event.
    if (m_blockStart > 0) {
        m_buffer.remove(0, m_blockStart);
        m_lineStart -= m_blockStart;
        m_scanFrom -= m_blockStart;
        m_blockStart = 0;
    }

    if (m_malformed) {
        m_buffer.clear();
        m_lineStart = m_scanFrom = 0;
        m_fields = {};
        throw FormatException(u"The event stream is not valid UTF-8"_s);
    }
    if (!m_finished || m_buffer.isEmpty())
        return std::nullopt;

    // A server may end the stream without the blank line after its last event. The rest
    // is parsed again whole: trimming it can change what its first line says.
    QByteArray rest = std::exchange(m_buffer, {});
    m_lineStart = m_scanFrom = 0;
    m_fields = {};
    const QByteArrayView lastBlock = trimmed(rest);
    if (lastBlock.isEmpty())
        return std::nullopt;
    return parseBlock(
        &rest, m_lastBlock == LastBlock::trimmed ? lastBlock : QByteArrayView(rest), &m_lastEvent);
}

namespace {

// The one read of the body in flight. It is shared with the read itself, which may
// outlive the frame stream: the stream's next() cannot be abandoned halfway, only
// cancelled and then left to finish.
struct PendingChunk
{
    std::shared_ptr<HttpStream> stream;
    QPointer<AsyncWakeup> wakeup;
    bool ready = false;
    std::optional<QByteArray> chunk;
    std::exception_ptr error;
};

QCoro::Task<> readChunk(std::shared_ptr<PendingChunk> pending)
{
    try {
        pending->chunk = co_await pending->stream->next();
    } catch (...) {
        pending->error = std::current_exception();
    }
    pending->ready = true;
    if (pending->wakeup)
        pending->wakeup->wake();
}

// Cancels the body when the frame stream ends, whichever way it ends; after the last
// chunk that changes nothing.
class BodyCancellation
{
public:
    explicit BodyCancellation(std::shared_ptr<HttpStream> stream) : m_stream(std::move(stream)) {}
    BodyCancellation(BodyCancellation &&) = default;
    ~BodyCancellation()
    {
        if (m_stream)
            m_stream->cancel();
    }

    const std::shared_ptr<HttpStream> &stream() const { return m_stream; }

private:
    std::shared_ptr<HttpStream> m_stream;
};

QCoro::AsyncGenerator<SseFrame> framesOf(BodyCancellation parameter,
                                         SseFrameReader::LastBlock lastBlock)
{
    // Moved out of the parameter so that the body is cancelled as soon as this body ends,
    // before a failure reaches the consumer; the parameter itself only covers a generator
    // dropped before it ever ran.
    const BodyCancellation cancellation = std::move(parameter);
    AsyncWakeup wakeup;
    const auto pending = std::make_shared<PendingChunk>();
    pending->stream = cancellation.stream();
    pending->wakeup = &wakeup;
    SseFrameReader reader;

    for (;;) {
        while (std::optional<SseFrame> frame = reader.takeFrame())
            co_yield std::move(*frame);
        if (reader.isFinished())
            co_return;

        pending->ready = false;
        pending->chunk.reset();
        pending->error = nullptr;
        runDetached(readChunk(pending), u"event stream read"_s);
        // A wake-up left over from an earlier chunk may come first.
        while (!pending->ready)
            co_await wakeup.wait();

        if (pending->error)
            std::rethrow_exception(pending->error);
        if (pending->chunk)
            reader.feed(*pending->chunk);
        else
            reader.finish(lastBlock);
    }
}

} // namespace

QCoro::AsyncGenerator<SseFrame> readSseFrames(std::shared_ptr<HttpStream> stream)
{
    return framesOf(BodyCancellation(std::move(stream)), SseFrameReader::LastBlock::trimmed);
}

QCoro::AsyncGenerator<SseFrame> readSseFrames(std::shared_ptr<HttpStream> stream,
                                              SseFrameReader::LastBlock lastBlock)
{
    return framesOf(BodyCancellation(std::move(stream)), lastBlock);
}
