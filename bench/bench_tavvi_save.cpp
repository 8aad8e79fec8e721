// Times the Tavvi service's project load and save against the fake service for documents of
// 200 and 2,000 shots, the three-way merge on 10 and 100 episodes, and reading job pages of
// 1,000 and 10,000 jobs into TavviJobs; prints the cost per shot, episode or job and the ratio
// between the sizes (linear work keeps it near 1).

#include "bench_per_entry.h"

#include "core/api/fake_api_session.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_project_merge.h"
#include "features/studio/shared/tavvi/tavvi_service.h"

#include "core/api/api_client.h"
#include "core/preferences.h"

#include "support/await_task.h"
#include "support/fake_service.h"

#include <QCoreApplication>

#include <memory>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

// One shot with all its text fields filled, shared by the project, the episodes and the job pages
// below, so that an entry has the same weight in each of them.
Json shot(int id)
{
    return {{"id", id},
            {"name", "Shot " + std::to_string(id)},
            {"prompt", "Lanterns float on the dark river while the ferry turns."},
            {"framing", "wide"},
            {"duration", 5},
            {"characterIds", {"c1", "c2"}},
            {"sceneId", "s1"},
            {"startState", "calm water"},
            {"endState", "the far bank"}};
}

// A project without an episode list: its shots sit at the top level, numbered from 1, so the size
// of the document grows with the shots alone.
Json projectEntry(int shots)
{
    Json list = Json::array();
    for (int i = 1; i <= shots; ++i)
        list.push_back(shot(i));
    return {{"id", "p1"},
            {"version", 1},
            {"title", "Ferry"},
            {"script", "Script."},
            {"style", "noir"},
            {"ratio", "9:16"},
            {"stage", 2},
            {"shots", std::move(list)},
            {"characters", Json::array()},
            {"scenes", Json::array()}};
}

// Builds one side of a merge. Calls with the same number of episodes differ in nothing but the
// title, so any other difference is one the caller makes. With 20 shots per episode, 10 episodes
// hold 200 shots and 100 hold 2,000. At least one episode is needed, since the first one supplies
// the top-level shots.
Json episodeDocument(int episodes, const char *title)
{
    Json list = Json::array();
    for (int number = 1; number <= episodes; ++number) {
        Json shots = Json::array();
        for (int i = 1; i <= 20; ++i)
            shots.push_back(shot(i));
        list.push_back({{"number", number},
                        {"title", "Episode " + std::to_string(number)},
                        {"script", "Some lines."},
                        {"stage", 2},
                        {"shots", std::move(shots)},
                        {"junctions", nullptr},
                        {"style", "noir"}});
    }
    Json document = {{"title", title},
                     {"script", "Some lines."},
                     {"style", "noir"},
                     {"stage", 2},
                     {"episodeNumber", 1}};
    // Must come before the next line, which moves the list away and leaves nothing to read the
    // first episode from.
    document["shots"] = list.at(0)["shots"];
    document["episodes"] = std::move(list);
    return document;
}

// Each job carries a whole input shot and its context, so reading a page costs more than its ids
// suggest. The shots repeat after 50 jobs: job 137 belongs to shot 37.
Json jobPage(int count)
{
    Json jobs = Json::array();
    for (int i = 0; i < count; ++i) {
        jobs.push_back({{"id", "job-" + std::to_string(i)},
                        {"kind", "image"},
                        {"status", "succeeded"},
                        {"shotId", i % 50},
                        {"inputShot", shot(i % 50)},
                        {"inputContext", {{"style", "noir"}, {"ratio", "9:16"}}}});
    }
    return {{"jobs", std::move(jobs)}};
}

// A signed-off set of service objects for one measurement, without pages or an account. tavvi is
// declared last and destroyed first, then api, so both go before the session, transport and
// preferences they were built from.
struct Client
{
    Client()
    {
        AppConfig config = envDevConfig();
        // The address has to be in the config before the client is built from it; the fake service
        // member already exists by then, since members are constructed before this body runs.
        config.apiBaseUrl = service.baseUrl();
        api = std::make_unique<ApiClient>(session, config, transport);
        tavvi = std::make_unique<TavviService>(*api, *preferences);
    }

    FakeService service;
    FakeApiSession session;
    HttpClient transport;
    // Initialised here and not in the constructor body, which already dereferences it to build
    // tavvi.
    std::unique_ptr<Preferences> preferences = Preferences::inMemory();
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<TavviService> tavvi;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    report("project per shot", 200, 2000, [](int shots) {
        // A new client for each size keeps anything gathered at 200 shots out of the run at 2,000.
        // It is built outside the timed lambda.
        Client client;
        client.service.route("GET",
                             "/api/studio/tavvi/web/projects/p1",
                             FakeResponse::json({{"project", projectEntry(shots)}}));
        // A run spans the whole request until the project has been read. The fake service lives in
        // this process, so its share of the work is part of the time.
        return nanosecondsPerRun([&client] {
            // The size of the document is its number of top-level fields, not of shots; it merely
            // gives the run a result to return.
            return std::size_t(
                awaitTask(client.tavvi->project(QStringLiteral("org"), QStringLiteral("p1")))
                    .document.size());
        });
    });
    report("save per shot", 200, 2000, [](int shots) {
        Client client;
        const Json entry = projectEntry(shots);
        // The reply is fixed: it sends back the same project at version 1 for each save. The
        // project below is constant too, so every run saves the same draft from the same version
        // and no run depends on the one before.
        client.service.route(
            "PUT", "/api/studio/tavvi/web/projects/p1", FakeResponse::json({{"project", entry}}));
        const TavviProject project = TavviProject::fromJson(entry);
        return nanosecondsPerRun([&client, &project] {
            return std::size_t(
                awaitTask(client.tavvi->save(QStringLiteral("org"), project, project.draft()))
                    .version);
        });
    });
    // The two sides change different places, so the merge has work from both: local has a new
    // title, remote a new script. For 10 episodes, the remote change is in episode 10.
    report("mergeTavviProjectDocuments per episode", 10, 100, [](int episodes) {
        const Json base = episodeDocument(episodes, "Base");
        const Json local = episodeDocument(episodes, "Local");
        Json remote = episodeDocument(episodes, "Base");
        // Placed in the last episode, so a merge that goes through the list in order finds the
        // nine or ninety-nine before it unchanged.
        remote["episodes"].back()["script"] = "Changed on the server.";
        return nanosecondsPerRun([&base, &local, &remote] {
            return std::size_t(mergeTavviProjectDocuments(base, local, remote).size());
        });
    });
    report("jobs per job", 1000, 10000, [](int count) {
        Client client;
        // The page is turned into its reply once, here; the runs fetch that same reply again and
        // again.
        client.service.route(
            "GET", "/api/studio/tavvi/web/projects/p1/jobs", FakeResponse::json(jobPage(count)));
        return nanosecondsPerRun([&client] {
            return std::size_t(
                awaitTask(client.tavvi->jobs(QStringLiteral("org"), QStringLiteral("p1"))).size());
        });
    });
    return 0;
}
