// Times the Tavvi document functions that copy a whole document (the deep copy, the episode
// sync, the episode change) and the reference check of a job, at two sizes, and prints the
// cost per episode or job and the ratio between the sizes (linear work keeps it near 1).

#include "bench_per_entry.h"

#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_job.h"

#include <chrono>
#include <cstdio>
#include <functional>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

Json shotsJson()
{
    // Thirty shots for each list: documentJson takes one list per episode and one for the document
    // itself, so 10 episodes carry 330 shots and 100 carry 3,030.
    Json shots = Json::array();
    for (int i = 1; i <= 30; ++i) {
        shots.push_back({{"id", i},
                         {"name", "Shot " + std::to_string(i)},
                         {"prompt", "The lamp turns while the wind hammers the glass."},
                         {"framing", "wide"},
                         {"duration", 5},
                         {"characterIds", {"c1", "c2"}},
                         {"sceneId", "s1"},
                         {"startState", "door shut"},
                         {"endState", "door open"}});
    }
    return shots;
}

Json documentJson(int episodes)
{
    Json characters = Json::array();
    Json scenes = Json::array();
    // The 100 characters and 100 scenes stay the same at both sizes, a fixed cost that weighs more
    // per episode in the smaller document. Ids count from 0, so the c1, c2 and s1 named by the
    // shots exist, as do c0 to c2 used by the looks in jobList.
    for (int i = 0; i < 100; ++i) {
        characters.push_back({{"id", "c" + std::to_string(i)},
                              {"name", "Person " + std::to_string(i)},
                              {"description", "A keeper of the light."}});
        scenes.push_back({{"id", "s" + std::to_string(i)},
                          {"name", "Place " + std::to_string(i)},
                          {"description", "A lighthouse at night."}});
    }
    Json list = Json::array();
    for (int number = 1; number <= episodes; ++number) {
        list.push_back({{"number", number},
                        {"title", "Episode " + std::to_string(number)},
                        {"script", "Some lines of the episode's script."},
                        {"stage", 2},
                        {"shots", shotsJson()},
                        {"junctions", nullptr},
                        {"style", "noir"}});
    }
    Json document = Json::object();
    document["title"] = "Tide";
    document["script"] = "Some lines of the episode's script.";
    document["style"] = "noir";
    document["ratio"] = "16:9";
    document["stage"] = 2;
    document["shots"] = shotsJson();
    document["characters"] = std::move(characters);
    document["scenes"] = std::move(scenes);
    document["episodeNumber"] = 1;
    document["episodes"] = std::move(list);
    return document;
}

Json imageJob(const std::string &id, const char *source)
{
    Json job = {{"id", id},
                {"kind", "image"},
                {"status", "succeeded"},
                {"shotId", 1},
                {"inputShot", {{"id", 1}, {"name", "Shot 1"}}},
                {"inputContext", {{"style", "noir"}, {"ratio", "16:9"}}}};
    // A null source leaves the key out altogether, which marks an image that was built on no
    // other.
    if (source)
        job["sourceImageJobId"] = source;
    return job;
}

// count jobs: looks for three characters at the end, unrelated videos before them, and the
// video under test last, which references the looks and names the first image as its source.
QList<TavviJob> jobList(int count)
{
    QList<TavviJob> jobs;
    // The five jobs appended below complete the count: one source image, three looks and the video
    // under test. A count of 100 thus gives 95 fillers, v0 to v94. Their shot ids run from 2 to
    // 21, so none belongs to shot 1, the shot of the source image and of the video under test.
    for (int i = 0; i < count - 5; ++i) {
        jobs.append(TavviJob::fromJson({{"id", "v" + std::to_string(i)},
                                        {"kind", "video"},
                                        {"status", "succeeded"},
                                        {"shotId", 2 + i % 20}}));
    }
    jobs.append(TavviJob::fromJson(imageJob("img", nullptr)));
    for (int i = 0; i < 3; ++i) {
        // The looks carry the same style and ratio as the draft from documentJson, noir and 16:9;
        // keep the two in step when changing either.
        jobs.append(TavviJob::fromJson({{"id", "look" + std::to_string(i)},
                                        {"kind", "image"},
                                        {"status", "succeeded"},
                                        {"characterId", "c" + std::to_string(i)},
                                        {"inputContext", {{"style", "noir"}, {"ratio", "16:9"}}}}));
    }
    // Starts as an image job of shot 1 built on img, then has its kind replaced, so it keeps the
    // input shot and context that imageJob fills in.
    Json top = imageJob("top", "img");
    top["kind"] = "video";
    top["referenceJobIds"] = {"look0", "look1", "look2"};
    // Has to stay the last job, because main picks the job to check with constLast.
    jobs.append(TavviJob::fromJson(top));
    return jobs;
}

// A chain of length images, each built on the one after it, the last built on none.
QList<TavviJob> chain(int length)
{
    QList<TavviJob> jobs;
    for (int i = 0; i < length; ++i) {
        // A named string, so the pointer from c_str stays valid while imageJob reads it. For a
        // length of 20, i0 names i1 and so on up to i18, which names i19; i19 gets null and ends
        // the chain.
        const std::string next = "i" + std::to_string(i + 1);
        jobs.append(TavviJob::fromJson(
            imageJob("i" + std::to_string(i), i + 1 < length ? next.c_str() : nullptr)));
    }
    return jobs;
}

} // namespace

int main()
{
    report("tavviCopy", 10, 100, [](int episodes) {
        const Json document = documentJson(episodes);
        return nanosecondsPerRun([&document] { return std::size_t(tavviCopy(document).size()); });
    });
    report("tavviSyncEpisodes", 10, 100, [](int episodes) {
        const Json document = documentJson(episodes);
        return nanosecondsPerRun(
            [&document] { return std::size_t(tavviSyncEpisodes(document).size()); });
    });
    report("tavviChangeEpisode", 10, 100, [](int episodes) {
        const Json document = documentJson(episodes);
        // Episode 1 is open in documentJson, so asking for 2 is a real change, and both sizes have
        // an episode 2.
        return nanosecondsPerRun(
            [&document] { return std::size_t(tavviChangeEpisode(document, 2).size()); });
    });
    // One episode is enough here, since only the job list grows. The lambdas below hold the draft
    // by reference, so it lives until the end of main.
    const Json draft = documentJson(1);
    report("matchesReferences over a job list", 100, 1000, [&draft](int count) {
        const QList<TavviJob> jobs = jobList(count);
        return nanosecondsPerRun([&jobs, &draft] {
            // A match gives 1 and a mismatch 2, so either answer is a result above zero.
            return std::size_t(jobs.constLast().matchesReferences(jobs, draft) ? 1 : 2);
        });
    });
    // The check starts at i0, the end of the chain from which every other image can be reached by
    // following the sources. The lengths are small because work that multiplied at each link would
    // soon make longer chains unusable.
    report("matchesReferences along a chain", 20, 40, [&draft](int length) {
        const QList<TavviJob> jobs = chain(length);
        return nanosecondsPerRun([&jobs, &draft] {
            return std::size_t(jobs.constFirst().matchesReferences(jobs, draft) ? 1 : 2);
        });
    });
    return 0;
}
