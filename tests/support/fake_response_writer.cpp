#include "fake_response_writer.h"

#include <algorithm>
#include <memory>

namespace {

// Plain bodies from this size on go out in pieces of this size.
constexpr qsizetype kPieceBytes = 256 * 1024;

} // namespace

void writeFakeResponse(const FakeResponse &canned,
                       httplib::Response &response,
                       const InterruptibleSleep &sleep,
                       const AbandonedAnswer &abandoned)
{
    response.status = canned.status;
    const bool cut = canned.streamed && canned.failure == FakeResponse::Failure::DroppedAfterChunks;
    for (const auto &[name, value] : canned.headers) {
        // A cut body's length goes out with its content provider, once.
        if (cut && name.compare("content-length", Qt::CaseInsensitive) == 0)
            continue;
        response.set_header(name.toStdString(), value.toStdString());
    }
    if (!canned.streamed && canned.body.size() >= kPieceBytes) {
        const QByteArray body = canned.body;
        response.set_content_provider(
            size_t(body.size()),
            canned.contentType.toStdString(),
            [body, abandoned](size_t offset, size_t length, httplib::DataSink &sink) {
                const size_t piece = std::min(length, size_t(kPieceBytes));
                if (sink.write(body.constData() + offset, piece))
                    return true;
                abandoned();
                return false;
            });
        return;
    }
    if (!canned.streamed) {
        if (!canned.body.isEmpty() || !canned.contentType.isEmpty())
            response.set_content(canned.body.toStdString(), canned.contentType.toStdString());
        return;
    }

    struct StreamState
    {
        QList<QByteArray> chunks;
        int delayMs = 0;
        bool abort = false;
        qsizetype next = 0;
    };
    auto state = std::make_shared<StreamState>();
    state->chunks = canned.chunks;
    state->delayMs = canned.chunkDelayMs;
    state->abort = canned.failure == FakeResponse::Failure::DroppedAfterChunks;
    if (state->abort) {
        // A cut body announces one byte more than it sends. Qt 6.4 now and then reports a
        // chunked body cut before its last chunk as complete; a short fixed-length body it
        // always reports as a failure.
        size_t length = 1;
        for (const QByteArray &chunk : canned.chunks)
            length += size_t(chunk.size());
        // A length the test announces itself wins (a server that said 100 and sent 40).
        for (const auto &[name, value] : canned.headers) {
            bool ok = false;
            const qlonglong announced = value.trimmed().toLongLong(&ok);
            if (name.compare("content-length", Qt::CaseInsensitive) == 0 && ok &&
                size_t(announced) > length - 1) {
                length = size_t(announced);
            }
        }
        response.set_content_provider(length,
                                      canned.contentType.toStdString(),
                                      [sleep, state](size_t, size_t, httplib::DataSink &sink) {
                                          if (state->next > 0 && !sleep(state->delayMs))
                                              return false;
                                          if (state->next == state->chunks.size())
                                              return false;
                                          const QByteArray &chunk = state->chunks.at(state->next++);
                                          return sink.write(chunk.constData(),
                                                            size_t(chunk.size()));
                                      });
        return;
    }
    // Returning false makes httplib abort the connection without the final empty chunk.
    response.set_chunked_content_provider(
        canned.contentType.toStdString(),
        [sleep, state, abandoned](size_t, httplib::DataSink &sink) {
            if (state->next > 0 && !sleep(state->delayMs))
                return false;
            if (state->next == state->chunks.size()) {
                if (state->abort)
                    return false;
                sink.done();
                return true;
            }
            const QByteArray &chunk = state->chunks.at(state->next++);
            if (!sink.write(chunk.constData(), size_t(chunk.size()))) {
                abandoned();
                return false;
            }
            if (state->next == state->chunks.size() && !state->abort)
                sink.done();
            return true;
        });
}
