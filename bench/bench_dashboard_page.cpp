// The dashboard over a summary of 50 and of 5,000 agents, offscreen: the time to build its
// whole body and paint it (a switch of language rebuilds everything, without the network,
// whose loopback fake compresses large answers slowly), and of one screen scrolled, as
// medians of five runs each. The agents are a model/view list: only rows on screen are laid out.
#include "features/billing/dashboard/dashboard_page.h"
#include "features/billing/dashboard/dashboard_page_state.h"
#include "features/billing/dashboard/dashboard_service.h"

#include "core/app_clock.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"

#include "support/session_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Odd on purpose: median() takes the middle element, which for 5 sorted values is the one at index
// 2, with two on each side.
constexpr int kRuns = 5;

// The agents differ only in id, name, tokens and status. Every third one from index 0 is in error,
// so 50 agents hold 17 errors and 33 running.
Json summaryWith(int agents)
{
    Json list = Json::array();
    for (int index = 0; index < agents; ++index) {
        list.push_back({{"id", "agent-" + std::to_string(index)},
                        {"name", "Agent " + std::to_string(index)},
                        {"framework", "LangGraph"},
                        {"model", "gpt-4o"},
                        {"status", index % 3 ? "running" : "error"},
                        {"tokensUsed", 1000 + index}});
    }
    return {{"agents", std::move(list)},
            {"channels", {{"total", 2}, {"online", 1}}},
            {"tokens", {{"today", 10}, {"sevenDays", 70}}}};
}

// Takes its own copy to sort, so the caller's list keeps its order. The list must hold at least
// one value.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures
{
    double openMs = 0;
    double scrollMs = 0;
};

// Each run builds a new session, service and page, so no run scrolls or rebuilds a page that an
// earlier one left behind.
Figures measure(int agents)
{
    std::vector<double> opens;
    std::vector<double> scrolls;
    for (int run = 0; run < kRuns; ++run) {
        SessionFixture session;
        session.service.route("GET", "/api/dashboard", FakeResponse::json(summaryWith(agents)));
        session.service.route("GET",
                              "/api/dashboard/model-analytics",
                              FakeResponse::json({{"totals", {{"value", 0}}}}));
        session.signIn();
        DashboardService service(*session.client);
        AppStringsScope scope(AppStrings::english());
        auto *page =
            new DashboardPage(*session.controller, service, AppClock::system(), [](QWidget *) {});
        scope.setChild(page);
        scope.resize(1000, 800);
        scope.show();
        // Loading stays outside the figures: the clock starts only once the summary is there and
        // the analytics have stopped loading. The loop has no time limit, so the summary route
        // above must answer.
        while (!page->state().summary() || page->state().isLoadingAnalytics())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // One more pass handles what the last answer posted, which would otherwise be counted in
        // the first figure.
        QCoreApplication::processEvents();
        // Allocated before the clock starts and shared by both paints, so neither figure includes
        // it.
        QImage frame(scope.size(), QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer timer;
        timer.start();
        // The page was shown in English, so this is a real change of strings. The events it posts
        // are run before render() paints the result synchronously.
        scope.setStrings(AppStrings::chinese());
        QCoreApplication::processEvents();
        scope.render(&frame);
        opens.push_back(timer.nsecsElapsed() / 1e6);

        auto *list = page->findChild<QScrollArea *>(u"dashboard-list"_s);
        timer.restart();
        // 800 pixels is the height given to the window. The bar clamps the value at its maximum,
        // so a shorter list moves less.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + 800);
        QCoreApplication::processEvents();
        scope.render(&frame);
        scrolls.push_back(timer.nsecsElapsed() / 1e6);
    }
    return {median(opens), median(scrolls)};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A first round warms fonts, styles and caches up.
    measure(50);
    const Figures small = measure(50);
    const Figures large = measure(5000);
    std::printf("agents  open (ms)  scroll (ms)\n");
    std::printf("50      %9.2f  %11.2f\n", small.openMs, small.scrollMs);
    std::printf("5000    %9.2f  %11.2f\n", large.openMs, large.scrollMs);
    std::printf("ratio   %9.2f  %11.2f   (goal: at most 1.5)\n",
                large.openMs / small.openMs,
                large.scrollMs / small.scrollMs);
    // The goal is only printed; the exit status is 0 whatever the ratio.
    return 0;
}
