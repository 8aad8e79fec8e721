// Times the Tavvi workspace state: one refresh against the fake service, and what one
// keystroke's rebuild reads (the selection sync, the current job of every shot and kind, the
// export list and the dirty test), for 100 and 1,000 jobs and for 10 and 100 episodes;
// prints the cost per job or episode and the ratio between the sizes (linear keeps it near 1).

#include "bench_per_entry.h"

#include "core/api/fake_api_session.h"

#include "features/studio/shared/tavvi/tavvi_service.h"
#include "features/studio/tavvi/tavvi_workspace_page_state.h"
#include "features/studio/tavvi/tavvi_workspace_ui.h"

#include "core/app_lifecycle.h"
#include "core/strings/app_strings.h"

#include "support/await_task.h"
#include "support/fake_service.h"
#include "support/manual_clock.h"
#include "support/session_fixture.h"

#include <QCoreApplication>

#include <memory>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

// Also the period after which jobPage() returns to shot 1, so the jobs name shots that the project
// has: ids 1 to 20.
constexpr int kShots = 20;
const char kProjectPath[] = "/api/studio/tavvi/web/projects/p1";
const char kJobsPath[] = "/api/studio/tavvi/web/projects/p1/jobs";

// Answers for the user without any window: confirm agrees at once, report declines, and messages
// are dropped. A question during a refresh therefore cannot hold up a measurement.
class SilentUi final : public TavviWorkspaceUi
{
public:
    QCoro::Task<bool> confirm(QString, QString, QString, QString) override { co_return true; }
    void showError(QString) override {}
    void showInfo(QString) override {}
    QCoro::Task<bool> report(ContentReportTarget, QString) override { co_return false; }
};

// The character id c1 and the scene id s1 are those that projectEntry() defines, so the references
// in a shot resolve within the project.
Json shot(int id)
{
    return {{"id", id},
            {"name", "Shot " + std::to_string(id)},
            {"prompt", "Lanterns float on the dark river while the ferry turns."},
            {"framing", "wide"},
            {"duration", 5},
            {"characterIds", {"c1"}},
            {"sceneId", "s1"},
            {"startState", "calm water"},
            {"endState", "the far bank"}};
}

// Every episode has the same 20 shots, and the top level repeats them for the open episode, number
// 1. Ten episodes thus hold 200 shots besides the top-level ones.
Json projectEntry(int episodes)
{
    Json shots = Json::array();
    for (int i = 1; i <= kShots; ++i)
        shots.push_back(shot(i));
    Json list = Json::array();
    for (int number = 1; number <= episodes; ++number) {
        list.push_back({{"number", number},
                        {"title", "Episode " + std::to_string(number)},
                        {"script", "Some lines."},
                        {"stage", 2},
                        {"shots", shots},
                        {"junctions", nullptr},
                        {"style", "noir"}});
    }
    return {{"id", "p1"},
            {"version", 1},
            {"title", "Ferry"},
            {"script", "Some lines."},
            {"style", "noir"},
            {"ratio", "9:16"},
            {"stage", 2},
            {"shots", shots},
            {"characters", {{{"id", "c1"}, {"name", "Mei"}, {"description", "A traveller"}}}},
            {"scenes", {{{"id", "s1"}, {"name", "Dock"}, {"description", "A misty dock"}}}},
            {"episodeNumber", 1},
            {"episodes", std::move(list)}};
}

// Jobs of every kind the rebuild reads, spread over the shots; most are of other episodes.
Json jobPage(int count)
{
    // The kind repeats every 4 jobs, while the episode and the shot both repeat every 20, so they
    // move together: jobs 0 to 3 of each twenty are the image, video, export and audio of episode
    // 1, on shots 1 to 4. Job 21 is a video of episode 1 and shot 2, and is running because 21 is
    // a multiple of 7; job 20, an image of shot 1, has succeeded.
    static const char *const kinds[] = {"image", "video", "export", "audio"};
    Json jobs = Json::array();
    for (int i = 0; i < count; ++i) {
        const char *kind = kinds[i % 4];
        Json entry = {{"id", "job-" + std::to_string(i)},
                      {"kind", kind},
                      {"status", i % 7 == 0 ? "running" : "succeeded"},
                      {"episodeNumber", 1 + (i / 4) % 5},
                      {"shotId", 1 + i % kShots},
                      {"inputShot", shot(1 + i % kShots)},
                      {"inputContext", {{"style", "noir"}, {"ratio", "9:16"}}}};
        jobs.push_back(std::move(entry));
    }
    return {{"jobs", std::move(jobs)}};
}

// A loaded workspace state without a page, with the two things that get timed: refresh() goes
// through the service, while rebuild() reads what the state already holds.
struct Workspace
{
    // The two sizes are separate, so a caller can vary one and hold the other. The routes are in
    // place before the first request, and the sign-in comes before the state receives the
    // account's controller.
    Workspace(int jobs, int episodes)
    {
        AppConfig config = envDevConfig();
        config.apiBaseUrl = service.baseUrl();
        api = std::make_unique<ApiClient>(apiSession, config, transport);
        tavvi = std::make_unique<TavviService>(*api, *preferences);
        service.route(
            "GET", kProjectPath, FakeResponse::json({{"project", projectEntry(episodes)}}));
        service.route("GET", kJobsPath, FakeResponse::json(jobPage(jobs)));
        service.route("GET",
                      "/api/studio/tavvi/session",
                      FakeResponse::json({{"orgId", "personal-1"}, {"models", Json::object()}}));
        account.signIn();
        state = std::make_unique<TavviWorkspacePageState>(
            TavviProject::fromJson(projectEntry(episodes)),
            awaitTask(tavvi->session(QStringLiteral("personal-1"))),
            TavviWorkspacePageState::Dependencies{.service = *tavvi,
                                                  .auth = *account.controller,
                                                  .lifecycle = lifecycle,
                                                  .clock = clock,
                                                  .ui = ui,
                                                  .strings = AppStrings::english()});
        // The first load is done here, so the timed runs start from a filled state and do not
        // include it.
        awaitTask(state->refresh({.initial = true}));
    }

    // Gathers what one rebuild asks of the state: 20 shots with two lookups each, so 40 lookups
    // whatever the number of jobs, then the exports and the dirty test.
    std::size_t rebuild()
    {
        // Comes first, so that the reads below see the selection it leaves behind.
        state->syncSelection();
        std::size_t found = 0;
        for (const Json &entry : state->shots()) {
            // has_value() counts as 0 or 1, so found is the number of shots with a current image
            // plus the number with a current video, at most 40 in all.
            found += state->shotJob(entry, QStringLiteral("image")).has_value();
            found += state->shotJob(entry, QStringLiteral("video")).has_value();
        }
        // The dirty flag adds 0 or 1, and the final 1 keeps the result above zero even when no job
        // is found and the draft is unchanged.
        return found + std::size_t(state->exports().size()) + state->documentDirty() + 1;
    }

    // Waits until the refresh has finished, so a run includes the fake service's replies, which
    // come from this same process. Those replies do not change, so each run takes in the same
    // project and jobs.
    std::size_t refresh()
    {
        awaitTask(state->refresh({.discard = true}));
        return std::size_t(state->jobs().size());
    }

    FakeService service;
    FakeApiSession apiSession;
    HttpClient transport;
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<TavviService> tavvi;
    SessionFixture account;
    ManualClock clock;
    AppLifecycle lifecycle;
    SilentUi ui;
    // Declared last and destroyed first, because it was handed the service, controller, lifecycle,
    // clock and ui above. A member that the state uses belongs above this line.
    std::unique_ptr<TavviWorkspacePageState> state;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // Here the episodes stay at 10 while the jobs grow tenfold, so the ratio shows the effect of
    // the jobs alone. The last two reports do the reverse, with 100 jobs throughout.
    report("refresh per job", 100, 1000, [](int jobs) {
        Workspace workspace(jobs, 10);
        return nanosecondsPerRun([&workspace] { return workspace.refresh(); });
    });
    report("rebuild reads per job", 100, 1000, [](int jobs) {
        // Each report builds its own workspace for each size, outside the timed lambda, so the
        // reads are not affected by the refreshes timed before.
        Workspace workspace(jobs, 10);
        return nanosecondsPerRun([&workspace] { return workspace.rebuild(); });
    });
    report("refresh per episode", 10, 100, [](int episodes) {
        Workspace workspace(100, episodes);
        return nanosecondsPerRun([&workspace] { return workspace.refresh(); });
    });
    report("rebuild reads per episode", 10, 100, [](int episodes) {
        Workspace workspace(100, episodes);
        return nanosecondsPerRun([&workspace] { return workspace.rebuild(); });
    });
    return 0;
}
