// The marketplace page with 10,000 catalogue apps and 1,000 desktop entries against 1,000 and
// 100, offscreen: one search keystroke, one page change and a scroll through the shown page,
// each as the median of five, and the ratio of the large to the small catalogue. The search
// texts are kept per load and language, and only the sixteen cards shown are built.
#include "desktop_apps_fixture.h"

#include "features/marketplace/catalog/marketplace_service.h"
#include "features/marketplace/lineup/marketplace_lineup_grid.h"
#include "features/marketplace/page/marketplace_page.h"
#include "features/marketplace/page/marketplace_page_keys.h"
#include "features/marketplace/page/marketplace_page_state.h"

#include "core/app_lifecycle.h"
#include "core/images/image_file_cache.h"
#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"
#include "platform/reduced_motion.h"

#include "support/session_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// An odd number, so the median is a time that was really measured.
constexpr int kRuns = 5;

// The remainders spread the categories and kinds: app 21 is Video and app_platform_shared, app 1
// is Writing and static. Out of 1,000 apps, 143 are Video.
Json catalogue(int count)
{
    Json apps = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        apps.push_back({{"id", "app-" + n},
                        {"slug", "app-" + n},
                        {"display_name", "Catalogue app " + n},
                        {"summary", "Drafts, edits and checks documents " + n},
                        {"category", i % 7 ? "Writing" : "Video"},
                        {"pricing_mode", "free"},
                        {"kind", i % 3 ? "static" : "app_platform_shared"},
                        {"metadata", {{"capabilities", {"documents", "chat"}}}}});
    }
    return apps;
}

Json desktop(int count)
{
    Json apps = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The installer comes from the fixture with the same bytes each time, so id and bundle_id
        // are overwritten to keep the packages of different apps apart.
        Json package = installerFor(QByteArray("bytes"));
        package["id"] = "pkg-" + n;
        package["bundle_id"] = "org.example.app" + n;
        apps.push_back({{"id", "desktop-" + n},
                        {"name", "Desktop app " + n},
                        {"summary", "A native app."},
                        {"description", "Runs on this machine."},
                        {"publisher", "Demo Labs"},
                        {"packages", {package}}});
    }
    return apps;
}

// Sorts its own copy, so the caller's values keep their order. Five values give index 2, the third
// smallest; an even count would give the upper of the two middle ones. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Handling one batch of events can post further ones, such as a layout after a rebuild, so one
// pass may not be enough. It does not wait for timers or replies that are still to come.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Figures
{
    double keystrokeMs = 0;
    double pageMs = 0;
    double scrollMs = 0;
};

// Every run builds its own session, services and page, so nothing kept by an earlier page shortens
// a later run. Loading finishes before the first timer starts, and each figure is the median over
// the runs.
Figures measure(int apps, int desktopApps)
{
    std::vector<double> keystrokes;
    std::vector<double> pages;
    std::vector<double> scrolls;
    for (int run = 0; run < kRuns; ++run) {
        SessionFixture session;
        session.service.route("GET", "/api/marketplace/apps", FakeResponse::json(catalogue(apps)));
        session.service.route("GET", "/api/desktop-apps", FakeResponse::json(desktop(desktopApps)));
        session.signIn();
        MarketplaceService marketplace(*session.client);
        DesktopAppsFixture host;
        AppLifecycle lifecycle;
        QTemporaryDir folder;
        ImageFileCache images(folder.filePath(u"images"_s));
        // Declared after the services, cache and lifecycle that the page is given, so the window
        // is destroyed before them.
        AppStringsScope window(AppStrings::english());
        auto *theme = new ThemeScope;
        window.setChild(theme);
        auto *navigator = new AppNavigator;
        theme->setChild(navigator);
        auto *page = new MarketplacePage(MarketplacePage::Services{.session = *session.controller,
                                                                   .marketplace = marketplace,
                                                                   .desktopApps = *host.service,
                                                                   .imageCache = &images,
                                                                   .lifecycle = &lifecycle},
                                         session.config.apiBaseUrl,
                                         {});
        navigator->push(AppRoute::page(page));
        window.resize(1280, 1000);
        window.show();
        // Waits for the apps, the panel and the full number of cards, 1,100 for the small
        // catalogue and 11,000 for the large one. Starting sooner would time the loading as well.
        // The panel is tested before catalogView() is asked for its count.
        while (page->state().apps().size() != apps || !page->panel() ||
               page->catalogView().cardCount != apps + desktopApps)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        settle();
        // Made once, outside the timers, so no figure includes allocating the image.
        QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);

        auto *search = page->findChild<QLineEdit *>(MarketplacePageKeys::kSearch);
        QElapsedTimer timer;
        timer.start();
        // One change of text stands for the keystroke. The letter occurs in the name of every
        // generated app, catalogue and desktop alike.
        search->setText(u"a"_s);
        // Inside the timing on purpose: work the page puts off to the event loop belongs to the
        // keystroke, as does the painting that render() does at once.
        settle();
        window.render(&frame);
        keystrokes.push_back(timer.nsecsElapsed() / 1e6);
        // Clearing and settling outside the timer lets the page change start from the unfiltered
        // list.
        search->clear();
        settle();

        timer.restart();
        page->state().changePage(1);
        settle();
        window.render(&frame);
        pages.push_back(timer.nsecsElapsed() / 1e6);

        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        timer.restart();
        // The figure is the sum of all the steps, so it grows with the height of the shown page. A
        // range of 0 to 900 gives five renders, at 0, 200, 400, 600 and 800.
        for (int value = bar->minimum(); value <= bar->maximum(); value += 200) {
            bar->setValue(value);
            window.render(&frame);
        }
        scrolls.push_back(timer.nsecsElapsed() / 1e6);
    }
    return {median(keystrokes), median(pages), median(scrolls)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before any page is built, so both catalogue sizes are measured under the same motion
    // setting.
    ReducedMotion::instance().setOverride(true);
    const Figures small = measure(1000, 100);
    const Figures large = measure(10000, 1000);
    std::printf("marketplace page, median of %d runs (ms)\n", kRuns);
    std::printf("%-22s %12s %14s %8s\n", "", "1,000 + 100", "10,000 + 1,000", "ratio");
    // The ratio is large over small, so 4 ms and 6 ms print 1.50; a small figure of zero prints
    // 0.00 instead of dividing by it.
    auto row = [](const char *name, double a, double b) {
        std::printf("%-22s %12.2f %14.2f %8.2f\n", name, a, b, a > 0 ? b / a : 0.0);
    };
    row("search keystroke", small.keystrokeMs, large.keystrokeMs);
    row("page change", small.pageMs, large.pageMs);
    row("scroll shown page", small.scrollMs, large.scrollMs);
    return 0;
}
