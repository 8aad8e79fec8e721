// Records 10,000 and 100,000 activity updates into one turn, most of them completing a running
// entry again, with titles and details near their limits, and prints the cost per update
// (goal: at 100,000 within 2 times that at 10,000: a running total, never a recount).

#include "core/app_clock.h"
#include "features/dev_agent/page/development_turn.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

double secondsPerUpdate(int updates)
{
    DevelopmentTurn turn(u"bench"_s,
                         {},
                         DevelopmentAccess::workspaceWrite,
                         std::nullopt,
                         u"org"_s,
                         AppClock::system());
    const QString title(3990, u't');
    const QString details(7990, u'd');
    const QString longTitle(4100, u'T');
    qint64 order = 0;
    const Clock::time_point start = Clock::now();
    for (int update = 0; update < updates; ++update) {
        // Nine of ten updates replace the running entry; every tenth starts a new one, some
        // of them over the title limit.
        if (update % 10 == 0)
            ++order;
        turn.record({.order = order,
                     .kind = DevelopmentActivityKind::command,
                     .title = update % 50 == 0 ? longTitle : title,
                     .details = details,
                     .running = update % 10 != 9});
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (turn.activities().isEmpty())
        return -1;
    return elapsed / updates;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const double small = secondsPerUpdate(10'000);
    const double large = secondsPerUpdate(100'000);
    std::printf("10,000 updates:  %.2f us per update\n", small * 1e6);
    std::printf("100,000 updates: %.2f us per update\n", large * 1e6);
    std::printf("ratio: %.2f (goal: within 2)\n", large / small);
    return 0;
}
