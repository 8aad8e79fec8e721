/*
 * Builds the responses that route handlers return. The static functions each fill a new
 * FakeResponse for one kind of answer, and the with functions return a changed copy, so calls can
 * be chained and one response can serve as the base of several. Nothing is sent or delayed here:
 * delays, chunks and failures are only recorded as fields.
 */
#include "fake_response.h"

FakeResponse FakeResponse::json(const nlohmann::ordered_json &body, int status)
{
    FakeResponse response;
    response.status = status;
    // dump() throws on strings that are not valid UTF-8, so text has to be converted before it
    // goes into the JSON.
    response.body = QByteArray::fromStdString(body.dump());
    return response;
}

FakeResponse FakeResponse::text(const QString &text, int status)
{
    FakeResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = text.toUtf8();
    return response;
}

FakeResponse FakeResponse::bytes(const QByteArray &body, const QByteArray &contentType, int status)
{
    FakeResponse response;
    response.status = status;
    response.contentType = contentType;
    response.body = body;
    return response;
}

FakeResponse FakeResponse::error(int status, const QString &code, const QString &message)
{
    return json({{"error", {{"code", code.toStdString()}, {"message", message.toStdString()}}}},
                status);
}

FakeResponse FakeResponse::noContent()
{
    FakeResponse response;
    response.status = 204;
    response.contentType.clear();
    return response;
}

// The content goes into chunks and body is left alone; the streamed flag marks the difference, and
// answerByteRange passes such a response through untouched.
FakeResponse FakeResponse::eventStream(const QList<QByteArray> &chunks, int chunkDelayMs)
{
    FakeResponse response;
    response.contentType = "text/event-stream";
    response.headers = {{"Cache-Control", "no-cache"}};
    response.streamed = true;
    response.chunks = chunks;
    response.chunkDelayMs = chunkDelayMs;
    return response;
}

FakeResponse FakeResponse::dropped()
{
    FakeResponse response;
    response.failure = Failure::Dropped;
    return response;
}

FakeResponse FakeResponse::droppedAfter(const QList<QByteArray> &chunks, int chunkDelayMs)
{
    // The same stream as a complete one, so only the failure field tells them apart.
    FakeResponse response = eventStream(chunks, chunkDelayMs);
    response.failure = Failure::DroppedAfterChunks;
    return response;
}

QByteArray FakeResponse::sseEvent(QByteArrayView event, QByteArrayView data, QByteArrayView id)
{
    QByteArray out;
    if (!id.isEmpty())
        out += "id: " + id.toByteArray() + '\n';
    if (!event.isEmpty())
        out += "event: " + event.toByteArray() + '\n';
    // Each line, empty ones included, is a data line, so the reader rebuilds data exactly.
    QByteArray payload = data.toByteArray();
    // Done before the split, or each line of CRLF text would keep a trailing "\r". Data of
    // "a\n\nb" becomes three data lines, the middle one empty, and empty data still gives one.
    payload.replace("\r\n", "\n");
    const QList<QByteArray> lines = payload.split('\n');
    for (const QByteArray &line : lines)
        out += "data: " + line + '\n';
    // The blank line ends the event; without it a reader would join the next event to this one.
    out += '\n';
    return out;
}

FakeResponse FakeResponse::withHeader(const QByteArray &name, const QByteArray &value) const
{
    FakeResponse copy = *this;
    // Appends without looking for the name, so a header given twice is listed twice.
    copy.headers.append({name, value});
    return copy;
}

FakeResponse FakeResponse::withDelay(int ms) const
{
    FakeResponse copy = *this;
    // Replaces an earlier delay instead of adding to it.
    copy.delayMs = ms;
    return copy;
}

FakeResponse FakeResponse::withStatus(int newStatus) const
{
    FakeResponse copy = *this;
    copy.status = newStatus;
    return copy;
}

FakeResponse FakeResponse::withByteRanges() const
{
    FakeResponse copy = *this;
    copy.byteRanges = true;
    return copy;
}
