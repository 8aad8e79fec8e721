// Times encoding and decoding of a few representative channel messages and prints
// nanoseconds per operation and throughput over the encoded size.

#include "core/standard_message_codec.h"

#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Long enough per case that timer resolution and warm-up do not show in the figures.
constexpr std::chrono::milliseconds kMinimumDuration{400};

// A flat map whose values take turns by i % 3: 11 strings, 11 32-bit integers and 10 doubles, so
// that one message mixes short texts with fixed-size numbers.
EncodableValue stringsAndNumbers()
{
    EncodableMap map;
    for (std::int32_t i = 0; i < 32; ++i) {
        map.insert(u"key_%1"_s.arg(i),
                   i % 3 == 0   ? EncodableValue(u"value number %1"_s.arg(i))
                   : i % 3 == 1 ? EncodableValue(i * 1000)
                                : EncodableValue(i * 0.25));
    }
    return map;
}

EncodableValue largeByteList()
{
    // 1 << 20 bytes are 1 MiB. The cast below keeps the low byte of i * 31; as 31 is odd, all 256
    // byte values occur before the pattern repeats.
    QByteArray bytes(1 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31);
    return bytes;
}

EncodableValue nestedList()
{
    EncodableList outer;
    for (int i = 0; i < 100; ++i) {
        // One row mixes scalar types, a default-constructed value and a typed list of doubles. The
        // shift by 40 takes the 64-bit number out of the 32-bit range from row 1 on
        // (1,099,511,627,776).
        EncodableList row{std::int32_t(i),
                          std::int64_t(i) << 40,
                          i * 1.5,
                          u"row %1"_s.arg(i),
                          true,
                          EncodableValue(),
                          std::vector<double>{1.0, 2.0, 3.0}};
        outer.push_back(EncodableList{row, EncodableMap{{u"index"_s, std::int32_t(i)}}});
    }
    return outer;
}

struct Timing
{
    double nsPerOperation = 0;
    double megabytesPerSecond = 0;
};

// Runs the operation in batches of 16 and reads the clock once per batch, so that the clock's own
// cost hardly weighs on short operations. At least one batch runs, however slow it is.
Timing measure(qsizetype bytesPerOperation, const std::function<std::size_t()> &operation)
{
    std::size_t sink = 0;
    long long iterations = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed{};
    do {
        for (int i = 0; i < 16; ++i)
            sink += operation();
        iterations += 16;
        elapsed = Clock::now() - start;
    } while (elapsed < kMinimumDuration);

    // The sink keeps the compiler from dropping the work; it is never zero in practice.
    if (sink == 0)
        std::puts("");
    const double ns =
        std::chrono::duration<double, std::nano>(elapsed).count() / double(iterations);
    // Bytes per nanosecond times 1e9 are bytes per second, and 1e6 bytes make one MB here:
    // 1,048,576 bytes in 500,000 ns give about 2,097 MB/s.
    return {ns, double(bytesPerOperation) / ns * 1e9 / 1e6};
}

void run(const char *name, const EncodableValue &value)
{
    const StandardMessageCodec &codec = StandardMessageCodec::instance();
    // Encoded once outside the timing: it is the input of every decode and the size on which both
    // throughputs are based.
    const QByteArray encoded = codec.encodeMessage(value);

    const Timing encode =
        measure(encoded.size(), [&] { return std::size_t(codec.encodeMessage(value).size()); });
    // The index of the first alternative is 0; adding 1 makes each decode count in the sink.
    const Timing decode = measure(
        encoded.size(), [&] { return std::size_t(codec.decodeMessage(encoded).index() + 1); });

    std::printf("%-22s %10lld B  encode %12.1f ns/op %9.1f MB/s  decode %12.1f ns/op %9.1f MB/s\n",
                name,
                qlonglong(encoded.size()),
                encode.nsPerOperation,
                encode.megabytesPerSecond,
                decode.nsPerOperation,
                decode.megabytesPerSecond);
}

} // namespace

int main()
{
    run("map of strings/numbers", stringsAndNumbers());
    run("byte list (1 MiB)", largeByteList());
    run("nested list", nestedList());
    return 0;
}
