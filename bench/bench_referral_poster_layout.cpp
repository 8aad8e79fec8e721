// Times ReferralPosterDesign::resolvedElements on one group of 1,000 displayed children and on
// hostile designs (chains of groups that list the next group many times, and groups that list
// each other), and prints each as a multiple of the single group: the walk's budget is ten
// such runs, so the hostile figures should stay near ten and not grow with the design.

#include "features/referral/poster/referral_poster_copy.h"
#include "features/referral/poster/referral_poster_design.h"
#include "features/referral/poster/referral_poster_layout.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kMinimumDuration{500};

Json elements()
{
    Json list = Json::array();
    for (int i = 0; i < 31; ++i) {
        // Always shown: a fallback by index could give one the default offer's condition.
        list.push_back(Json{{"id", "e" + std::to_string(i)},
                            {"type", "text"},
                            {"visibilityCondition", "always"},
                            {"width", 20},
                            {"height", 10}});
    }
    return list;
}

Json elementChild(int i)
{
    return Json{{"type", "element"}, {"id", "e" + std::to_string(i % 31)}};
}

Json singleGroup()
{
    Json group{{"id", "g"}, {"width", 4096}, {"height", 4096}, {"children", Json::array()}};
    for (int i = 0; i < 1000; ++i)
        group["children"].push_back(elementChild(i));
    return Json{{"elements", elements()}, {"layoutGroups", Json::array({group})}};
}

// groups groups, each with an element and then children entries naming the next group; the
// last one's name elements, or the first group again when ring is set (then a root reaches the
// ring).
Json chain(int groups, int children, bool ring)
{
    Json list = Json::array();
    for (int g = 0; g < groups; ++g) {
        const bool last = g == groups - 1;
        Json group{{"id", "g" + std::to_string(g)},
                   {"direction", g % 2 ? "column" : "row"},
                   {"width", 4096},
                   {"height", 4096},
                   {"children", Json::array({elementChild(g)})}};
        for (int c = 0; c < children; ++c) {
            if (last && !ring)
                group["children"].push_back(elementChild(c));
            else
                group["children"].push_back(
                    Json{{"type", "group"}, {"id", "g" + std::to_string(last ? 0 : g + 1)}});
        }
        list.push_back(group);
    }
    if (ring) {
        Json root{{"id", "root"}, {"children", Json::array()}};
        for (int c = 0; c < children; ++c)
            root["children"].push_back(Json{{"type", "group"}, {"id", "g0"}});
        list.push_back(root);
    }
    return Json{{"elements", elements()}, {"layoutGroups", list}};
}

struct Timing
{
    double microseconds = 0;
    int visits = 0;
    bool stopped = false;
};

Timing measure(const ReferralPosterDesign &design)
{
    const ReferralPosterCopy copy;
    std::size_t sink = 0;
    long long iterations = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed{};
    do {
        sink += std::size_t(design.resolvedElements(copy).size());
        ++iterations;
        elapsed = Clock::now() - start;
    } while (elapsed < kMinimumDuration);
    if (sink == 0)
        std::puts("");
    ReferralPosterLayout layout(design, copy);
    layout.resolvedElements();
    const double us =
        std::chrono::duration<double, std::micro>(elapsed).count() / double(iterations);
    return {us, layout.childVisits(), layout.stoppedAtBudget()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const Timing single = measure(ReferralPosterDesign::fromJson(singleGroup()));
    std::printf("%-44s %10.1f us  %5d visits\n",
                "one group of 1000 displayed children",
                single.microseconds,
                single.visits);

    const struct
    {
        const char *name;
        Json design;
    } cases[] = {
        {"chain of 12 groups x 1000 children", chain(12, 1000, false)},
        {"chain of 12 groups x 5000 children", chain(12, 5000, false)},
        {"chain of 40 groups x 1000 children", chain(40, 1000, false)},
        {"chain of 3 groups x 1000 children", chain(3, 1000, false)},
        {"two groups listing each other, x 1000", chain(2, 1000, true)},
        {"ring of 11 groups x 1000 and a root", chain(11, 1000, true)},
    };
    for (const auto &entry : cases) {
        const Timing timing = measure(ReferralPosterDesign::fromJson(entry.design));
        std::printf("%-44s %10.1f us  %5d visits%s  %5.2f x the single group\n",
                    entry.name,
                    timing.microseconds,
                    timing.visits,
                    timing.stopped ? " (budget)" : "         ",
                    timing.microseconds / single.microseconds);
    }
    return 0;
}
