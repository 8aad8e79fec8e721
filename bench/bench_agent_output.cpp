// Reads the coding agent's exec-mode output through the line reader and the event handler, in
// random chunk sizes, and prints the cost per line at 10,000 and 100,000 lines (goal: within
// 2 times) and the cost per byte of 1 MB lines against short ones (goal: within 1.5 times).
// The output is printed by the fake agent of the tests, on the machine's Node.js.

#include "core/json.h"
#include "features/dev_agent/engine/development_event_handler.h"
#include "features/dev_agent/engine/development_line_reader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Replays recorded agent output through the line reader, the JSON parser and the event handler and
// compares the cost of different line counts and lengths. agentOutput runs the script once per
// workload and returns all it printed, so neither Node.js nor the pipe is in the measured time.
// measure feeds those bytes through a new reader and handler per pass and returns the median pass.
// A missed goal is only printed; the exit code is 1 only when one of the outputs is empty.
constexpr std::chrono::milliseconds kMinimumDuration{800};
// Passes continue until both minimums are met: passes of 100 ms fill the 800 ms with about eight,
// while passes of one second stop after three.
constexpr int kMinimumPasses = 3;

// Returns an empty array when the scenario file cannot be opened or Node.js does not start, which
// main reports as a failure.
QByteArray agentOutput(int count, int bigEvery, int bigBytes)
{
    // Removed with its files when the function returns, so it has to stay in scope until the
    // process has finished.
    QTemporaryDir dir;
    const QString script = dir.filePath(u"fake_agent.mjs"_s);
    QFile::copy(QStringLiteral(KESTRIN_AI_DEVELOPMENT_FIXTURES) + u"/fake_agent/fake_agent.mjs"_s,
                script);
    QFile scenario(dir.filePath(u"scenario.json"_s));
    if (!scenario.open(QIODevice::WriteOnly))
        return {};
    scenario.write(toJsonBytes(
        Json{{"readStdin", false},
             {"generate", {{"count", count}, {"bigEvery", bigEvery}, {"bigBytes", bigBytes}}}}));
    // Writes out the buffered bytes before the script starts; otherwise it could find an
    // incomplete scenario.
    scenario.close();
    QProcess node;
    node.start(QStandardPaths::findExecutable(u"node"_s), {script});
    // A benchmark may block; the application never does.
    node.waitForFinished(120000);
    return node.readAllStandardOutput();
}

struct Figure
{
    double secondsPerPass = 0;
    long long activities = 0;
};

Figure measure(const QByteArray &output)
{
    std::vector<double> passes;
    long long activities = 0;
    const Clock::time_point begin = Clock::now();
    while (passes.size() < kMinimumPasses || Clock::now() - begin < kMinimumDuration) {
        // The same seed in each pass cuts the output at the same places, so passes differ only in
        // time.
        QRandomGenerator random(7);
        // Reset per pass, so the reported count is that of one pass and not a sum.
        activities = 0;
        DevelopmentEventHandler handler(
            [&activities](const DevelopmentActivity &) { ++activities; });
        // Lines that are not a JSON object never reach the handler, but the attempt to parse them
        // is still part of the time.
        DevelopmentLineReader reader([&handler](const QString &line) {
            if (const std::optional<Json> event = parseJson(line.toUtf8());
                event && event->is_object())
                handler.handleEvent(*event);
        });
        const Clock::time_point start = Clock::now();
        for (qsizetype at = 0; at < output.size();) {
            // Draws 1 to 65,535 bytes and cuts the last chunk to what is left: with 100 bytes
            // remaining, a draw of 40,000 feeds 100. The size is at least 1, so the loop always
            // advances. A line of 1 MiB is spread over at least 17 chunks, which exercises the
            // reader's joining of partial lines.
            const qsizetype size =
                std::min<qsizetype>(random.bounded(1, 65536), output.size() - at);
            reader.feed(QByteArrayView(output).sliced(at, size));
            at += size;
        }
        // Ends the input inside the timed part, so work the reader left for the end is counted
        // too.
        reader.finish();
        passes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(passes.begin(), passes.end());
    return {passes[passes.size() / 2], activities};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    constexpr int kMiB = 1024 * 1024;
    // This and the next workload differ only in their line count, so the ratio per line shows how
    // the cost grows with length of output.
    const QByteArray small = agentOutput(10000, 5000, kMiB);
    const QByteArray large = agentOutput(100000, 5000, kMiB);
    const QByteArray shortOnly = agentOutput(20000, 0, 0);
    const QByteArray bigOnly = agentOutput(20, 1, kMiB);
    if (small.isEmpty() || large.isEmpty() || shortOnly.isEmpty() || bigOnly.isEmpty()) {
        std::printf("the fake agent printed nothing (is Node.js installed?)\n");
        return 1;
    }
    const Figure atSmall = measure(small);
    const Figure atLarge = measure(large);
    // Seconds per pass divided by lines, in microseconds: 0.05 s for 10,000 lines is 5 us per
    // line.
    const double perLineSmall = atSmall.secondsPerPass / 10000 * 1e6;
    const double perLineLarge = atLarge.secondsPerPass / 100000 * 1e6;
    std::printf("10,000 lines (%.1f MB): %.2f us/line, %lld activities\n",
                small.size() / 1e6,
                perLineSmall,
                atSmall.activities);
    std::printf("100,000 lines (%.1f MB): %.2f us/line, %lld activities\n",
                large.size() / 1e6,
                perLineLarge,
                atLarge.activities);
    const double lineRatio = perLineLarge / perLineSmall;
    std::printf("per line at 100,000 / at 10,000: %.2f (goal <= 2.0) %s\n",
                lineRatio,
                lineRatio <= 2.0 ? "ok" : "MISSED");
    const Figure shortFigure = measure(shortOnly);
    const Figure bigFigure = measure(bigOnly);
    // Divided by bytes, because the two outputs differ in both line count and size: 0.02 s over
    // 10,000,000 bytes is 2 ns per byte.
    const double perByteShort = shortFigure.secondsPerPass / shortOnly.size() * 1e9;
    const double perByteBig = bigFigure.secondsPerPass / bigOnly.size() * 1e9;
    std::printf("short lines: %.2f ns/byte; 1 MB lines: %.2f ns/byte\n", perByteShort, perByteBig);
    const double byteRatio = perByteBig / perByteShort;
    std::printf("per byte of 1 MB lines / of short lines: %.2f (goal <= 1.5) %s\n",
                byteRatio,
                byteRatio <= 1.5 ? "ok" : "MISSED");
    return 0;
}
