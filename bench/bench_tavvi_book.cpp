// Times the book functions on books of 10 and 100 episodes of 40,000 code units each, and a
// version switch on documents of 200 and 2,000 shots; prints the cost per episode or shot
// and the ratio between the sizes (linear work keeps it near 1).

#include "bench_per_entry.h"

#include "features/studio/shared/tavvi/tavvi_book.h"
#include "features/studio/shared/tavvi/tavvi_versions.h"

#include <string>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

// Repeats one numbered line while the next copy still fits kTavviScriptLimit, then pads with x to
// land exactly on it. With a limit of 40,000, episode 1 has 40-character lines, so 1,000 of them
// fill it with no padding; episode 10 has 41-character lines, so 975 fit and 25 x follow. The text
// is plain ASCII, so bytes and UTF-16 code units count the same.
std::string script(int number)
{
    std::string line = "Episode " + std::to_string(number) + ": the ferry crosses the river.\n";
    std::string text;
    // Testing the size before appending keeps text within the limit, so the unsigned subtraction
    // below cannot wrap around.
    while (text.size() + line.size() <= size_t(kTavviScriptLimit))
        text += line;
    return text + std::string(size_t(kTavviScriptLimit) - text.size(), 'x');
}

Json book(int episodes)
{
    Json list = Json::array();
    for (int number = 1; number <= episodes; ++number) {
        list.push_back({{"number", number},
                        {"title", "Episode " + std::to_string(number)},
                        {"script", script(number)},
                        {"stage", 0},
                        {"shots", Json::array()},
                        {"junctions", nullptr},
                        {"style", "noir"}});
    }
    Json document = Json::object();
    document["title"] = "Ferry";
    // Episode 1 is the open one, so the document's own script repeats that episode's. This needs
    // at least one episode and has to run before list is moved away below.
    document["script"] = list.at(0)["script"];
    document["style"] = "noir";
    document["episodeNumber"] = 1;
    document["episodes"] = std::move(list);
    return document;
}

// Entries that change every script, so each replaced one is recorded.
Json changedEntries(int episodes)
{
    Json entries = Json::array();
    // Entry 1 gets the text of script(2), entry 2 that of script(3) and so on, so no entry equals
    // the script that book() gave the same number.
    for (int number = 1; number <= episodes; ++number)
        entries.push_back({{"number", number}, {"script", script(number + 1)}});
    return entries;
}

Json shotDocument(int shots)
{
    Json list = Json::array();
    for (int i = 1; i <= shots; ++i) {
        list.push_back({{"id", i},
                        {"name", "Shot " + std::to_string(i)},
                        {"prompt", "Lanterns float on the dark river."},
                        {"framing", "wide"},
                        {"duration", 5},
                        {"characterIds", {"c1"}},
                        {"sceneId", "s1"},
                        {"startState", "calm"},
                        {"endState", "calm"}});
    }
    Json document = Json::object();
    document["title"] = "Ferry";
    document["script"] = "Script.";
    document["stage"] = 2;
    document["shots"] = std::move(list);
    document["characters"] = Json::array({{{"id", "c1"}, {"name", "Mei"}}});
    document["scenes"] = Json::array({{{"id", "s1"}, {"name", "Deck"}}});
    // The version switch is timed on what tavviCreateVersion returns, not on the plain document
    // built above.
    return tavviCreateVersion(document);
}

} // namespace

int main()
{
    report("tavviParseBook per episode", 10, 100, [](int episodes) {
        // Built outside the timed lambda, so the figure covers the parsing alone and not the
        // making of the book.
        const QString text = tavviBookText(book(episodes));
        return nanosecondsPerRun([&text] { return std::size_t(tavviParseBook(text, 1).size()); });
    });
    report("tavviApplyBook per episode", 10, 100, [](int episodes) {
        const Json document = book(episodes);
        const Json entries = changedEntries(episodes);
        return nanosecondsPerRun([&document, &entries] {
            return std::size_t(tavviApplyBook(document, entries).size());
        });
    });
    report("tavviBookText per episode", 10, 100, [](int episodes) {
        const Json document = book(episodes);
        return nanosecondsPerRun(
            [&document] { return std::size_t(tavviBookText(document).size()); });
    });
    report("tavviSwitchVersion per shot", 200, 2000, [](int shots) {
        const Json document = shotDocument(shots);
        return nanosecondsPerRun([&document] {
            return std::size_t(tavviSwitchVersion(document, QStringLiteral("original")).size());
        });
    });
    return 0;
}
