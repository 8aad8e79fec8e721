#pragma once

// Timing helpers of the benchmarks that compare the cost per entry at two sizes.

#include <chrono>
#include <cstdio>
#include <functional>

namespace BenchPerEntry {

using Clock = std::chrono::steady_clock;

// Long enough per case that timer resolution and warm-up do not show in the figures.
inline constexpr std::chrono::milliseconds kMinimumDuration{400};

inline double nanosecondsPerRun(const std::function<std::size_t()> &operation)
{
    std::size_t sink = 0;
    long long iterations = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed{};
    do {
        sink += operation();
        ++iterations;
        elapsed = Clock::now() - start;
    } while (elapsed < kMinimumDuration);
    // The sink keeps the compiler from dropping the work; it is never zero in practice.
    if (sink == 0)
        std::puts("");
    return std::chrono::duration<double, std::nano>(elapsed).count() / double(iterations);
}

// Prints the cost per entry at both sizes and their ratio (linear work keeps it near 1).
inline void report(const char *name, int small, int large, const std::function<double(int)> &perRun)
{
    const double smallEach = perRun(small) / small;
    const double largeEach = perRun(large) / large;
    std::printf("%-34s %6d: %11.1f ns/entry  %6d: %11.1f ns/entry  ratio %.2f\n",
                name,
                small,
                smallEach,
                large,
                largeEach,
                largeEach / smallEach);
}

} // namespace BenchPerEntry
