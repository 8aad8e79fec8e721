// Feeds an event-stream file through SseFrameReader in chunks of a given size and prints
// throughput in MB/s and events/s of the median pass.
//
//   bench_sse_frame_reader FILE CHUNK_BYTES

#include "core/http/sse_frame_reader.h"

#include "core/app_exception.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that timer resolution and warm-up do not show in the figures.
constexpr std::chrono::milliseconds kMinimumDuration{1000};
constexpr std::size_t kMinimumPasses = 5;

struct Pass
{
    long long events = 0;
    // Summed so the compiler keeps the frames.
    long long dataBytes = 0;
};

Pass readOnce(const QByteArray &input, qsizetype chunkSize)
{
    Pass pass;
    SseFrameReader reader;
    const auto drain = [&] {
        while (const std::optional<SseFrame> frame = reader.takeFrame()) {
            ++pass.events;
            pass.dataBytes += frame->data.size();
        }
    };
    for (qsizetype at = 0; at < input.size(); at += chunkSize) {
        reader.feed(QByteArrayView(input).sliced(at, std::min(chunkSize, input.size() - at)));
        drain();
    }
    reader.finish();
    drain();
    return pass;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE CHUNK_BYTES\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    bool chunkSizeOk = false;
    const qsizetype chunkSize = QByteArray(argv[2]).toLongLong(&chunkSizeOk);
    if (!chunkSizeOk || chunkSize <= 0) {
        std::fprintf(stderr, "chunk size must be a positive number of bytes\n");
        return 2;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray input = file.readAll();

    try {
        // The median pass, so that a burst of other work on the machine does not show.
        Pass pass;
        std::vector<double> seconds;
        const Clock::time_point start = Clock::now();
        do {
            const Clock::time_point passStart = Clock::now();
            pass = readOnce(input, chunkSize);
            seconds.push_back(std::chrono::duration<double>(Clock::now() - passStart).count());
        } while (Clock::now() - start < kMinimumDuration || seconds.size() < kMinimumPasses);
        // The first pass also pays for the memory it is the first to touch.
        const double first = seconds.front();
        std::sort(seconds.begin(), seconds.end());
        const double median = seconds[seconds.size() / 2];

        std::printf("c++  %-24s chunk %6lld B  %9.1f MB/s  %12.0f events/s  %9.3f ms/pass  "
                    "(%lld events, %lld data bytes, %zu passes, first %.3f ms)\n",
                    qPrintable(QFileInfo(path).fileName()),
                    static_cast<long long>(chunkSize),
                    double(input.size()) / median / 1e6,
                    double(pass.events) / median,
                    median * 1e3,
                    pass.events,
                    pass.dataBytes,
                    seconds.size(),
                    first * 1e3);
    } catch (const AppException &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
