#include "fake_response_writer.h"

#include <memory>

void writeFakeResponse(const FakeResponse &canned,
                       httplib::Response &response,
                       const InterruptibleSleep &sleep)
{
    response.status = canned.status;
    for (const auto &[name, value] : canned.headers)
        response.set_header(name.toStdString(), value.toStdString());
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
    // Returning false makes httplib abort the connection without the final empty chunk.
    response.set_chunked_content_provider(
        canned.contentType.toStdString(), [sleep, state](size_t, httplib::DataSink &sink) {
            if (state->next > 0 && !sleep(state->delayMs))
                return false;
            if (state->next == state->chunks.size()) {
                if (state->abort)
                    return false;
                sink.done();
                return true;
            }
            const QByteArray &chunk = state->chunks.at(state->next++);
            if (!sink.write(chunk.constData(), size_t(chunk.size())))
                return false;
            if (state->next == state->chunks.size() && !state->abort)
                sink.done();
            return true;
        });
}
