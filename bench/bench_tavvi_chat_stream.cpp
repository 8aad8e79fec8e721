// Feeds a 4 MB assistant answer in 1 KB chunks through the Tavvi chat's framing (the event
// stream reader, last block read as it stands) and its decoding (JSON into event maps): once
// as many small "delta" events, once as one event of the same size. Prints MB/s, events/s
// and the reader's share of the time beside the decoding's.

#include "features/studio/shared/tavvi/tavvi_authoring_service.h"

#include "core/http/sse_frame_reader.h"

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr qsizetype kAnswerBytes = 4 * 1024 * 1024;
constexpr qsizetype kChunkBytes = 1024;
constexpr int kRounds = 5;

QByteArray deltaEvent(qsizetype contentBytes)
{
    QByteArray content(contentBytes, 'x');
    for (qsizetype i = 0; i + 3 <= contentBytes; i += 64)
        content.replace(i, 3, "\xe4\xb8\xad"); // a Chinese character now and then
    return "event: delta\ndata: {\"content\":\"" + content + "\"}\n\n";
}

QByteArray answer(qsizetype eventBytes)
{
    QByteArray stream;
    while (stream.size() < kAnswerBytes)
        stream += deltaEvent(eventBytes);
    return stream + "data: [DONE]\n\n";
}

// Seconds for the rounds, and the events delivered per round.
std::pair<double, qsizetype> timed(const QByteArray &stream, bool decode)
{
    qsizetype events = 0;
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        events = 0;
        SseFrameReader reader;
        const auto drain = [&reader, &events, decode] {
            while (std::optional<SseFrame> frame = reader.takeFrame()) {
                if (!decode || TavviAuthoringService::chatEvent(*frame))
                    ++events;
            }
        };
        for (qsizetype at = 0; at < stream.size(); at += kChunkBytes) {
            reader.feed(
                QByteArrayView(stream).sliced(at, std::min(kChunkBytes, stream.size() - at)));
            drain();
        }
        reader.finish(SseFrameReader::LastBlock::asItStands);
        drain();
    }
    return {std::chrono::duration<double>(Clock::now() - start).count() / kRounds, events};
}

double report(const char *name, const QByteArray &stream)
{
    const auto [readerSeconds, frames] = timed(stream, false);
    const auto [totalSeconds, events] = timed(stream, true);
    const double megabytes = double(stream.size()) / (1024.0 * 1024.0);
    std::printf(
        "%-28s %8.1f MB/s %11.0f events/s  reader %4.1f%%  decoding %4.1f%%  (%lld events)\n",
        name,
        megabytes / totalSeconds,
        double(events) / totalSeconds,
        100.0 * readerSeconds / totalSeconds,
        100.0 * (totalSeconds - readerSeconds) / totalSeconds,
        qlonglong(events));
    Q_UNUSED(frames);
    return totalSeconds;
}

} // namespace

int main()
{
    const double small = report("small delta events", answer(100));
    const double large = report("one 4 MB delta event", answer(kAnswerBytes));
    std::printf("one event / small events: %.2f\n", large / small);
    return 0;
}
