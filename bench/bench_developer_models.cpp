// The developer hub's model catalogue with 20 and 2,000 models: from making the section over
// a loaded catalogue to its first paint, then scrolling it the same distance. Prints each
// figure and the ratio.
#include "core/api/fake_api_session.h"

#include "features/developer/developer_models_section.h"
#include "features/developer/developer_page_state.h"
#include "features/developer/developer_service.h"

#include "core/api/api_client.h"
#include "core/app_config.h"
#include "core/http/http_client.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "support/await_task.h"
#include "support/fake_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The five base names and the cycling fields repeat, while the index at the end keeps each name
// distinct. Index 3 gives "sdxl-turbo-3" with type "image" and max_tokens 192000; index 4 gives a
// chat model with max_tokens 0, so a zero limit is part of the data too.
Json catalogue(int count)
{
    static const char *const kNames[] = {"anthropic.claude-3-5-sonnet-20240620-v1:0",
                                         "gpt-4o-mini",
                                         "meta.llama3-1-70b-instruct-v1:0",
                                         "sdxl-turbo",
                                         "text-embedding-3-large"};
    Json models = Json::array();
    for (int i = 0; i < count; ++i)
        models.push_back({{"name", std::string(kNames[i % 5]) + "-" + std::to_string(i)},
                          {"model_type", i % 5 == 3 ? "image" : "chat"},
                          {"max_tokens", (i % 4) * 64000}});
    return {{"models", models}};
}

// Returns milliseconds for one opening and scroll. The state must already hold its catalogue,
// because nothing here loads it, and the same state serves several calls while the window and
// section are made anew for each.
double measure(DeveloperPageState &state)
{
    AppStringsScope window(AppStrings::english());
    auto *theme = new ThemeScope;
    window.setChild(theme);
    window.resize(900, 800);
    window.show();
    // Handles the events of showing the empty window before the clock starts, so that only the
    // section's own cost is counted.
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    auto *section = new DeveloperModelsSection(state, theme);
    theme->setChild(section);
    QCoreApplication::processEvents();
    QListView *list = section->listView();
    // A repaint paints at once, whereas an update would only queue it and could merge several
    // scroll steps into one paint.
    list->viewport()->repaint();
    QScrollBar *bar = list->verticalScrollBar();
    // The same scrolling for both: twenty steps of a third of a page, down and back.
    for (int step = 0; step < 40; ++step) {
        // The offset climbs from 0 to 19, then falls from 20 to 1. At a page step of 600, offset
        // 20 asks for position 4000, which is cut to the bar's maximum when the list is shorter.
        const int offset = step < 20 ? step : 40 - step;
        bar->setValue(std::min(bar->maximum(), offset * bar->pageStep() / 3));
        list->viewport()->repaint();
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    AppConfig config = envDevConfig();
    config.apiBaseUrl = service.baseUrl();
    ApiClient client(session, config, transport);
    DeveloperService developer(client);
    // Starts far above a real time, so the first measured round replaces it.
    double figures[2] = {1e9, 1e9};
    const int sizes[2] = {20, 2000};
    for (int which = 0; which < 2; ++which) {
        // The route has to be in place before the refresh below asks for the models.
        service.route("GET", "/api/models", FakeResponse::json(catalogue(sizes[which])));
        DeveloperPageState state(developer);
        awaitTask(state.refreshModels());
        // This result is dropped: the first run carries one-time costs, and the lowest of the
        // three runs after it is kept.
        measure(state);
        for (int round = 0; round < 3; ++round)
            figures[which] = std::min(figures[which], measure(state));
    }
    std::printf("   20 models: %.2f ms to open and scroll\n", figures[0]);
    std::printf("2,000 models: %.2f ms to open and scroll\n", figures[1]);
    std::printf("ratio 2000 / 20: %.2f (goal <= 1.5)\n", figures[1] / figures[0]);
    return 0;
}
