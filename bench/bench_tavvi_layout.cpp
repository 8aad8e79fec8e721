// Times the workspace page's rebuild after one edit of the draft with the episode manager in
// view, for projects of 10 and 100 episodes, and counts the page's widgets at both sizes: the
// manager and the navigation lay out only the rows in view, so the count stays bounded.

#include "bench_per_entry.h"

#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_workspace_page.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"

#include "core/strings/app_strings.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/theme_scope.h"
#include "platform/navigation/app_navigator.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/session_fixture.h"

#include <QApplication>

#include <cstdio>
#include <memory>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

// The project's own shot list and that of each episode get the same six shots, so a project of 10
// episodes holds 66 shot entries and one of 100 holds 606.
constexpr int kShots = 6;
const char kProjectPath[] = "/api/studio/tavvi/web/projects/p1";
const char kJobsPath[] = "/api/studio/tavvi/web/projects/p1/jobs";

// Builds the project as the service would send it. The same function feeds both the GET route and
// the project handed to the page, so the load that follows finds the document the page started
// from. The top-level script and shots equal those of episode 1, in line with episodeNumber 1.
Json projectEntry(int episodes)
{
    Json shots = Json::array();
    for (int i = 1; i <= kShots; ++i) {
        shots.push_back({{"id", i},
                         {"name", "Shot " + std::to_string(i)},
                         {"prompt", "Lanterns float on the dark river."},
                         {"framing", "wide"},
                         {"duration", 5}});
    }
    Json list = Json::array();
    for (int number = 1; number <= episodes; ++number) {
        // tavviNewEpisode supplies the full set of fields of an episode; the lines after it
        // override just the title, script and shots, so the entry keeps whatever else a new
        // episode carries.
        Json episode = tavviNewEpisode(number, "noir");
        episode["title"] = "Episode " + std::to_string(number);
        episode["script"] = "Some lines of the episode.";
        episode["shots"] = shots;
        list.push_back(std::move(episode));
    }
    return {{"id", "p1"},
            {"version", 1},
            {"title", "Ferry"},
            {"script", "Some lines of the episode."},
            {"style", "noir"},
            {"ratio", "9:16"},
            {"stage", 2},
            {"shots", shots},
            {"characters", Json::array()},
            {"scenes", Json::array()},
            {"episodeNumber", 1},
            {"episodes", std::move(list)}};
}

// Holds one shown workspace page with all it depends on. Members are destroyed in reverse order,
// so window goes before tavvi and account, which the page was given; moving window above them
// would break that.
struct Layout
{
    explicit Layout(int episodes) : window(AppStrings::english())
    {
        // The routes must be set before the session is awaited and the page is pushed, since both
        // send requests that these replies answer.
        account.service.route(
            "GET", kProjectPath, FakeResponse::json({{"project", projectEntry(episodes)}}));
        account.service.route("GET", kJobsPath, FakeResponse::json({{"jobs", Json::array()}}));
        account.service.route(
            "GET",
            "/api/studio/tavvi/session",
            FakeResponse::json({{"orgId", "personal-1"}, {"models", Json::object()}}));
        account.setMemberships(Json::array({SessionFixture::membership(
            QStringLiteral("personal-1"), QStringLiteral("personal"))}));
        account.signIn();
        tavvi = std::make_shared<TavviService>(*account.client, *account.preferences);
        theme = new ThemeScope(VantleAppTheme::standard(VantleBrightness::Light));
        window.setChild(theme);
        navigator = new AppNavigator;
        theme->setChild(navigator);
        window.resize(1280, 820);
        // An empty page goes in first, so the workspace page is pushed on top of another route
        // instead of being the navigator's first one.
        navigator->push(AppRoute::page(new QWidget));
        window.show();
        // The session is a constructor argument, so it is awaited here, after the sign-in and
        // before the page exists.
        page = new TavviWorkspacePage(TavviProject::fromJson(projectEntry(episodes)),
                                      awaitTask(tavvi->session(QStringLiteral("personal-1"))),
                                      tavvi,
                                      *account.controller);
        navigator->push(TavviWorkspacePage::route(page));
        // Waits with no time limit: if loading() never turned false, the bench would hang here.
        // The 10 caps a single pass at 10 ms.
        while (page->state().loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more pass delivers what the end of loading has queued, so that it does not fall into
        // the first measured edit.
        QCoreApplication::processEvents();
    }

    // One edit of the draft and the rebuild that follows it, laid out.
    std::size_t edit()
    {
        // The counter makes each title new ("Ferry 1", then "Ferry 2"), so no run writes the value
        // already there. The title is written before setTasksOpen is called, so anything that call
        // sets off already sees it.
        page->state().editDraft()["title"] = "Ferry " + std::to_string(++edits);
        page->state().setTasksOpen(false);
        // Handling the events here keeps the queued rebuild and layout inside the timed run.
        QCoreApplication::processEvents();
        return std::size_t(edits);
    }

    // findChildren searches the whole tree below the page, hidden widgets included; the page
    // itself is not counted.
    qsizetype widgets() const { return page->findChildren<QWidget *>().size(); }

    SessionFixture account;
    std::shared_ptr<TavviService> tavvi;
    AppStringsScope window;
    ThemeScope *theme = nullptr;
    AppNavigator *navigator = nullptr;
    TavviWorkspacePage *page = nullptr;
    int edits = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    report("rebuild after an edit per episode", 10, 100, [](int episodes) {
        // Built outside the inner lambda, so that loading and the first layout stay out of the
        // measured time.
        Layout layout(episodes);
        return nanosecondsPerRun([&layout] { return layout.edit(); });
    });
    for (const int episodes : {10, 100}) {
        Layout layout(episodes);
        // The count is taken after one edit, so it describes a rebuilt page and not just a freshly
        // loaded one.
        layout.edit();
        std::printf("widgets with %3d episodes: %lld\n", episodes, qlonglong(layout.widgets()));
    }
    return 0;
}
