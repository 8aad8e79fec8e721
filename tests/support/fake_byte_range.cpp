/*
 * Cuts the part named by a Range header out of a complete response. parseRange turns the header
 * into a span within the body, a range that selects nothing, or no range at all, and
 * answerByteRange makes these into 206, 416 or the whole body. Both work on the size of the body
 * at hand, so the result fits only that body.
 */
#include "fake_byte_range.h"

#include <optional>

namespace {

struct ByteSpan
{
    // Both ends are inclusive, as in the header, so a span of 6 to 9 holds four bytes.
    qint64 first = 0;
    qint64 last = 0;
};

struct RangeRequest
{
    // False for a range that is well formed but selects nothing.
    bool satisfiable = true;
    ByteSpan span;
};

std::optional<qint64> number(QByteArrayView digits)
{
    // Digits are checked by hand because toLongLong also accepts a sign. A number too large for
    // qint64 gives none as well.
    if (digits.isEmpty())
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// None when the header is absent, malformed or asks for several ranges: those get the whole
// body, as a server that ignores Range would send it.
std::optional<RangeRequest> parseRange(QByteArrayView header, qint64 size)
{
    const QByteArray value = header.toByteArray().trimmed();
    if (!value.toLower().startsWith("bytes="))
        return std::nullopt;
    const QByteArray range = value.mid(6).trimmed();
    const qsizetype dash = range.indexOf('-');
    if (range.contains(',') || dash < 0)
        return std::nullopt;
    const std::optional<qint64> first = number(QByteArrayView(range).first(dash).trimmed());
    const std::optional<qint64> last = number(QByteArrayView(range).sliced(dash + 1).trimmed());
    if (!first && !last)
        return std::nullopt;
    if (!first) {
        // "bytes=-N": the last N bytes.
        if (*last == 0 || size == 0)
            return RangeRequest{.satisfiable = false};
        // With 10 bytes, "-4" gives 6 to 9, and "-20" is held at 0 and gives 0 to 9.
        return RangeRequest{.span = {std::max<qint64>(0, size - *last), size - 1}};
    }
    if (last && *last < *first)
        return std::nullopt;
    // Also true for every start in an empty body, so size - 1 below is never negative.
    if (*first >= size)
        return RangeRequest{.satisfiable = false};
    // With 10 bytes, both "4-" and "4-99" give 4 to 9.
    return RangeRequest{.span = {*first, last ? std::min(*last, size - 1) : size - 1}};
}

} // namespace

FakeResponse answerByteRange(const FakeResponse &whole, QByteArrayView rangeHeader)
{
    if (whole.status != 200 || whole.streamed || whole.failure != FakeResponse::Failure::None)
        return whole;
    FakeResponse answer = whole.withHeader("Accept-Ranges", "bytes");
    const qint64 size = whole.body.size();
    const std::optional<RangeRequest> range = parseRange(rangeHeader, size);
    if (!range)
        return answer;
    if (!range->satisfiable) {
        answer.status = 416;
        answer.body.clear();
        // The body is gone, so its type goes too; the size is still told in Content-Range.
        answer.contentType.clear();
        return answer.withHeader("Content-Range", "bytes */" + QByteArray::number(size));
    }
    const ByteSpan span = range->span;
    answer.status = 206;
    answer.body = whole.body.mid(span.first, span.last - span.first + 1);
    return answer.withHeader("Content-Range",
                             "bytes " + QByteArray::number(span.first) + '-' +
                                 QByteArray::number(span.last) + '/' + QByteArray::number(size));
}
