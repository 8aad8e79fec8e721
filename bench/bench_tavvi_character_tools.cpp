// Times what one keystroke in a character's card costs the character tools: the inputs the
// workspace hands over (what the tools read of the draft and the character's jobs) and the
// tools' rebuild from them (the candidates of the selected costume with their current test, the
// auditions, the fields, selects and cards brought up to date), for 100 and 1,000 jobs and
// for 10 and 100 episodes; prints the cost per job or episode and the ratio between the
// sizes (linear keeps it near 1).

#include "bench_per_entry.h"

#include "features/studio/shared/tavvi/tavvi_asset_details.h"
#include "features/studio/tavvi/tavvi_character_tools.h"
#include "features/studio/tavvi/tavvi_collapsible_section.h"

#include "core/strings/app_strings_scope.h"

#include <QApplication>
#include <QToolButton>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

constexpr int kShots = 20;

Json document(int episodes)
{
    Json shots = Json::array();
    for (int id = 1; id <= kShots; ++id)
        shots.push_back({{"id", id},
                         {"name", "Shot " + std::to_string(id)},
                         {"prompt", "Lanterns float on the dark river while the ferry turns."},
                         {"characterIds", {"mei"}}});
    Json list = Json::array();
    for (int number = 1; number <= episodes; ++number)
        list.push_back({{"number", number}, {"script", "Some lines."}, {"shots", shots}});
    Json made = {{"style", "noir"},
                 {"ratio", "9:16"},
                 {"shots", shots},
                 {"characters", {{{"id", "mei"}, {"name", "Mei"}, {"description", "A traveller"}}}},
                 {"episodes", std::move(list)}};
    tavviSetAssetDetails(made,
                         made["characters"][0],
                         {{"costumes",
                           {{{"id", "cloak"},
                             {"name", "Cloak"},
                             {"scene", ""},
                             {"description", "Grey"},
                             {"prompt", ""}},
                            {{"id", "dress"},
                             {"name", "Dress"},
                             {"scene", ""},
                             {"description", "Red"},
                             {"prompt", ""}}}},
                          {"voice", {{"text", "Hello"}}}});
    return made;
}

// One job in ten is a costume image of Mei, one in ten an audition; the rest are shot media.
QList<TavviJob> jobs(int count, const Json &draft)
{
    const Json &mei = draft["characters"][0];
    const Json snapshot = {
        {"id", "cloak"}, {"name", "Cloak"}, {"scene", ""}, {"description", "Grey"}, {"prompt", ""}};
    QList<TavviJob> made;
    for (int i = 0; i < count; ++i) {
        Json entry = {{"id", "job-" + std::to_string(i)},
                      {"kind", i % 10 == 1 ? "audio" : "image"},
                      {"status", "succeeded"},
                      {"shotId", 1 + i % kShots}};
        if (i % 10 == 0)
            entry.update({{"characterId", "mei"},
                          {"webCostume",
                           {{"id", "cloak"},
                            {"stage", i % 20 == 0 ? "reference" : "look"},
                            {"snapshot", snapshot}}},
                          {"inputCharacter", mei},
                          {"inputContext", {{"style", "noir"}, {"ratio", "9:16"}}},
                          {"referenceJobIds", {"ref"}}});
        else if (i % 10 == 1)
            entry["webVoice"] = "mei";
        made.append(TavviJob::fromJson(entry));
    }
    return made;
}

struct Card
{
    Card(int jobCount, int episodes) : draft(document(episodes)), listed(jobs(jobCount, draft))
    {
        tools = new TavviCharacterTools(inputs(), &window);
        window.setChild(tools);
        window.resize(480, 1200);
        window.show();
        tools->costumeSection()->toggle()->setChecked(true);
        tools->voiceSection()->toggle()->setChecked(true);
        tools->state()->selectCostume(QStringLiteral("cloak"));
        QApplication::processEvents();
    }

    TavviCharacterToolsInputs inputs() const
    {
        TavviCharacterToolsInputs made =
            TavviCharacterToolsInputs::of(draft, draft["characters"][0], listed, {});
        made.imageModel = QStringLiteral("img");
        made.onDetails = [](const Json &) {
        };
        return made;
    }

    std::size_t handOver() const { return std::size_t(inputs().jobs.size()); }

    std::size_t rebuild()
    {
        tools->setInputs(prepared);
        return std::size_t(tools->candidates().size());
    }

    AppStringsScope window{AppStrings::english()};
    Json draft;
    QList<TavviJob> listed;
    TavviCharacterToolsInputs prepared = inputs();
    TavviCharacterTools *tools = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    report("inputs per job", 100, 1000, [](int count) {
        Card card(count, 10);
        return nanosecondsPerRun([&card] { return card.handOver(); });
    });
    report("rebuild per job", 100, 1000, [](int count) {
        Card card(count, 10);
        return nanosecondsPerRun([&card] { return card.rebuild(); });
    });
    report("inputs per episode", 10, 100, [](int episodes) {
        Card card(100, episodes);
        return nanosecondsPerRun([&card] { return card.handOver(); });
    });
    report("rebuild per episode", 10, 100, [](int episodes) {
        Card card(100, episodes);
        return nanosecondsPerRun([&card] { return card.rebuild(); });
    });
    return 0;
}
