#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <utility>

// A canned answer of the fake service. Plain data: build one with a factory, adjust it with
// the with*() helpers or by setting fields.
struct FakeResponse
{
    enum class Failure {
        None,
        // The connection is closed before any byte of the answer is sent.
        Dropped,
        // Headers and the chunks are sent, then the connection is aborted mid-body.
        DroppedAfterChunks,
    };

    int status = 200;
    QByteArray contentType = "application/json";
    // Extra response headers; Content-Type comes from contentType.
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // When true, a request's Range header is answered from body (see answerByteRange()).
    bool byteRanges = false;
    // When true, chunks are sent with chunked transfer encoding instead of body.
    bool streamed = false;
    QList<QByteArray> chunks;
    int chunkDelayMs = 0;
    // Waited before answering; cut short when the service stops.
    int delayMs = 0;
    Failure failure = Failure::None;

    static FakeResponse json(const nlohmann::ordered_json &body, int status = 200);
    static FakeResponse text(const QString &text, int status = 200);
    static FakeResponse bytes(const QByteArray &body,
                              const QByteArray &contentType = "application/octet-stream",
                              int status = 200);
    // {"error": {"code": code, "message": message}} with the given status.
    static FakeResponse error(int status, const QString &code, const QString &message);
    static FakeResponse noContent();
    // A text/event-stream answer, one chunk per write, chunkDelayMs between chunks.
    static FakeResponse eventStream(const QList<QByteArray> &chunks, int chunkDelayMs = 0);
    static FakeResponse dropped();
    // Like eventStream(), but the connection is aborted chunkDelayMs after the last chunk
    // instead of ending the body.
    static FakeResponse droppedAfter(const QList<QByteArray> &chunks, int chunkDelayMs = 0);

    // "id: ...\nevent: ...\ndata: ...\n\n"; empty id and event are left out, and every line
    // of data becomes its own data line.
    static QByteArray sseEvent(QByteArrayView event, QByteArrayView data, QByteArrayView id = {});

    FakeResponse withHeader(const QByteArray &name, const QByteArray &value) const;
    FakeResponse withDelay(int ms) const;
    FakeResponse withStatus(int newStatus) const;
    // Answers Range requests with 206 and the part asked for, as a media host does.
    FakeResponse withByteRanges() const;
};
