// Times the promotion poster's PNG export (assets, painting on the worker, PNG encoding) for
// the default 1080 × 1440 design and for the same design scaled to 4096 × 4096, and prints
// the time per megapixel of each, their ratio (at most 1.5 is the goal) and the growth of
// the peak resident memory against the canvas buffer of the large poster.

#include "features/referral/poster/default_referral_poster_design.h"
#include "features/referral/poster/referral_poster_assets.h"
#include "features/referral/poster/referral_poster_design.h"
#include "features/referral/poster/referral_poster_export.h"
#include "features/referral/poster/referral_poster_export_data.h"

#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the asset fetch of the export: only the brand icon's URL gets an answer, read from
// the resources built into the program, so the network never enters the timing. Any other URL, or
// a resource that cannot be opened, yields nullopt. The URL is taken by value so that the
// coroutine owns its copy.
QCoro::Task<std::optional<QByteArray>> brandMark(QString url)
{
    if (url != ReferralPosterAssets::kBrandIconUrl)
        co_return std::nullopt;
    QFile file(u":/assets/brand/logo.svg"_s);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

// Fixed texts and a fixed referral URL, so that the default and the scaled poster differ only in
// their design.
ReferralPosterExportData exportData()
{
    ReferralPosterExportData data;
    data.referralUrl = u"https://kestrin.example/invite?code=AB12x"_s;
    data.copy.eyebrow = u"KESTRIN · AI workspace"_s;
    data.copy.headline = u"IDEAS INTO IMPACT, FASTER"_s;
    data.copy.offerLabel = u"INVITE OFFER"_s;
    data.copy.offerValue = u"20%"_s;
    data.copy.description = u"Scan to sign up and the offer applies to your first top-up."_s;
    data.copy.callToAction = u"Scan to start with KESTRIN"_s;
    data.copy.scanHint = u"Open your camera and scan the code"_s;
    return data;
}

// The default design on a side × side canvas, every length scaled with it.
ReferralPosterDesign scaledDesign(int side)
{
    ReferralPosterDesign design = defaultReferralPosterDesign();
    // Both factors have to be taken before the canvas size is overwritten below; afterwards they
    // would come out as 1.
    const double sx = double(side) / design.width;
    const double sy = double(side) / design.height;
    // Positions stretch with their own axis, while sizes, fonts, padding and radii share the
    // smaller factor, so elements keep their proportions. From 1080 × 1440 to 4096 × 4096, sx is
    // about 3.79 and sy about 2.84: an x of 100 becomes 379, a width of 100 becomes 284.
    const double s = std::min(sx, sy);
    design.width = side;
    design.height = side;
    for (ReferralPosterElement &element : design.elements) {
        element.x *= sx;
        element.y *= sy;
        element.width *= s;
        element.height *= s;
        element.fontSize *= s;
        element.padding *= s;
        element.borderRadius *= s;
        element.offer.labelFontSize *= s;
    }
    return design;
}

long peakResidentKiB()
{
    // The peak is a high-water mark of the whole process and never falls, so only the difference
    // between two readings tells what the work between them added. Linux gives ru_maxrss in KiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Returns the fastest of the runs, the one least disturbed by other work on the machine. With runs
// at zero the starting value of 1e300 would come back.
double millisecondsPerExport(const ReferralPosterDesign &design, int runs)
{
    const ReferralPosterExportData data = exportData();
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        // waitFor runs an event loop until the coroutine has finished, so data and design, passed
        // from this frame, outlive the export.
        const QByteArray png = QCoro::waitFor(generateReferralPosterPng(data, brandMark, design));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (png.isEmpty())
            std::puts("empty PNG");
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before the application object is built, which picks the platform plugin. A
    // value set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const ReferralPosterDesign small = defaultReferralPosterDesign();
    const ReferralPosterDesign large = scaledDesign(4096);
    // Warm the fonts and the pool before timing.
    millisecondsPerExport(small, 1);
    // The small poster has to be measured before the large one: after the large export the peak
    // would already hide what the small one needs.
    const long before = peakResidentKiB();
    const double smallMs = millisecondsPerExport(small, 5);
    const long afterSmall = peakResidentKiB();
    const double largeMs = millisecondsPerExport(large, 3);
    const long afterLarge = peakResidentKiB();

    const double smallMp = small.width * double(small.height) / 1e6;
    const double largeMp = large.width * double(large.height) / 1e6;
    // Four bytes per pixel: 4096 × 4096 × 4 bytes are 64 MiB.
    const double canvasMiB = large.width * double(large.height) * 4 / (1024.0 * 1024.0);
    std::printf(
        "%-28s %9.1f ms  %7.1f ms/MP\n", "1080 x 1440 (default)", smallMs, smallMs / smallMp);
    std::printf(
        "%-28s %9.1f ms  %7.1f ms/MP\n", "4096 x 4096 (scaled)", largeMs, largeMs / largeMp);
    std::printf("%-28s %9.2f (goal: at most 1.5)\n",
                "ratio per megapixel",
                (largeMs / largeMp) / (smallMs / smallMp));
    // Growth counts from the highest peak seen before the large export. A growth of 131,072 KiB
    // prints as 128.0 MiB and 2.00 buffers.
    std::printf("%-28s %9.1f MiB (canvas buffer %.1f MiB; %.2f buffers)\n",
                "peak memory growth, 4096",
                (afterLarge - std::max(before, afterSmall)) / 1024.0,
                canvasMiB,
                (afterLarge - std::max(before, afterSmall)) / 1024.0 / canvasMiB);
    return 0;
}
