// The billing page over a history of 100 and of 10,000 payments, offscreen: the time to build
// its whole content and paint it (a switch of theme rebuilds everything; a switch of language
// would also reload over the network), and of one screen scrolled, as medians of five runs
// each. Payments are painted rows of one height: only rows on screen
// are drawn.
#include "features/billing/billing_page.h"
#include "features/billing/billing_service.h"

#include "core/app_clock.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"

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

// Measures whether the billing page's cost depends on the length of the payment history. Each run
// signs in to a new fixture, serves generated payments from its routes and waits until the page
// has loaded them. Only then does it time a theme switch with its repaint and, on the same page, a
// scroll with its repaint. main divides the medians for 10,000 payments by those for 100.
constexpr int kRuns = 5;

// The fields vary with different periods so that rows mix their labels. Payment 21 is 26 eur,
// offline and not refunded; payment 22 is 27 usd, through stripe and refunded.
Json paymentsWith(int count)
{
    Json list = Json::array();
    for (int index = 0; index < count; ++index) {
        list.push_back({{"id", "pay-" + std::to_string(index)},
                        {"amount", 5 + index % 100},
                        {"currency", index % 7 ? "usd" : "eur"},
                        {"created", "2026-03-04T10:00:00Z"},
                        {"source", index % 3 ? "stripe" : "offline"},
                        {"refunded", index % 11 == 0},
                        {"paymentMethod", "Visa 4242"},
                        {"receiptUrl", "https://pay.kestrin.invalid/r/" + std::to_string(index)},
                        {"discount", {{"kind", "coupon"}, {"amountUsd", 1}}}});
    }
    return {{"payments", std::move(list)}};
}

// Works on a copy and needs at least one value; for five runs it returns the third smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Both values are in milliseconds, and each is a median of its own, so they may come from
// different runs.
struct Figures
{
    double openMs = 0;
    double scrollMs = 0;
};

Figures measure(int payments)
{
    std::vector<double> opens;
    std::vector<double> scrolls;
    for (int run = 0; run < kRuns; ++run) {
        SessionFixture session;
        // The routes are set before the sign-in and before the page exists, so its first requests
        // already find their answers.
        session.service.route(
            "GET",
            "/api/billing",
            FakeResponse::json({{"balance", {{"balance", 12.5}}}, {"creditsPerUsd", 100}}));
        session.service.route(
            "GET", "/api/billing/payments", FakeResponse::json(paymentsWith(payments)));
        session.service.route(
            "GET", "/api/platform/features", FakeResponse::json({{"marketing_coupons", false}}));
        session.signIn();
        // Declared before the scope and so destroyed after it: the page inside the scope uses this
        // service until it is gone.
        BillingService service(*session.client);
        AppStringsScope scope(AppStrings::english());
        auto *page =
            new BillingPage(*session.controller, service, AppClock::system(), [](QWidget *) {});
        auto *theme = new ThemeScope;
        scope.setChild(theme);
        theme->setChild(page);
        scope.resize(1000, 800);
        scope.show();
        // Waits for the summary and for the end of loading, since a page still loading would be
        // timed with too few rows.
        while (!page->state().summary() || page->state().isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        // Allocated before the timer starts, so only the drawing into it is measured.
        QImage frame(scope.size(), QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer timer;
        timer.start();
        theme->setTheme(VantleAppTheme::standard(VantleBrightness::Dark));
        // Delivers the events the theme switch queued, so that the rebuild and layout they trigger
        // fall inside the measured time.
        QCoreApplication::processEvents();
        scope.render(&frame);
        opens.push_back(timer.nsecsElapsed() / 1e6);

        // Looked up after the theme switch, because the switch rebuilds the content and a pointer
        // found earlier could belong to the old one. The timer restarts after the lookup.
        auto *list = page->findChild<QScrollArea *>(u"billing-scroll"_s);
        timer.restart();
        // 800 is the height given to the scope, so this moves by about one screen. The scroll bar
        // limits the value to its range, so a short list moves less.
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
    // Read when the QApplication is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A first round warms fonts, styles and caches up.
    measure(100);
    const Figures small = measure(100);
    const Figures large = measure(10000);
    std::printf("payments  open (ms)  scroll (ms)\n");
    std::printf("100       %9.2f  %11.2f\n", small.openMs, small.scrollMs);
    std::printf("10000     %9.2f  %11.2f\n", large.openMs, large.scrollMs);
    // Large over small: 12 ms against 10 ms prints 1.20. A value near 1 means the cost hardly
    // depends on the number of payments.
    std::printf("ratio     %9.2f  %11.2f   (goal: at most 1.5)\n",
                large.openMs / small.openMs,
                large.scrollMs / small.scrollMs);
    return 0;
}
