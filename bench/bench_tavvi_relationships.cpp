// Derives the relationship views of drafts of 10 and 100 episodes (30 shots of 8 characters
// each, no directed relationship, so every shot is counted), and types into the relationship
// field of the page over both drafts: deriving stays linear in the episodes, and a keystroke
// costs the same whatever the draft's size.

#include "bench_per_entry.h"

#include "features/studio/tavvi/tavvi_relationships.h"
#include "features/studio/tavvi/tavvi_relationships_derivation.h"
#include "features/studio/tavvi/tavvi_strings.h"

#include "core/strings/app_strings.h"
#include "platform/controls/counted_text_field.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <string>

using BenchPerEntry::nanosecondsPerRun;
using BenchPerEntry::report;

namespace {

constexpr int kCharacters = 12;
constexpr int kShots = 30;
constexpr int kPerShot = 8;

// Builds a draft in which the cast of a shot depends on the episode and shot numbers, so
// neighbouring shots have different casts. It needs at least one episode, since the top-level
// shots are taken from the first row.
Json draftOf(int episodes)
{
    Json characters = Json::array();
    for (int i = 0; i < kCharacters; ++i)
        characters.push_back(
            {{"id", "c" + std::to_string(i)}, {"name", "Character " + std::to_string(i)}});
    Json rows = Json::array();
    for (int e = 1; e <= episodes; ++e) {
        Json shots = Json::array();
        for (int s = 0; s < kShots; ++s) {
            Json ids = Json::array();
            // Steps of 5 through 12 characters do not repeat within a shot, because 5 and 12 share
            // no factor. Episode 1, shot 0 gets 1, 6, 11, 4, 9, 2, 7, 0. A step such as 4 would
            // name the same character more than once.
            for (int k = 0; k < kPerShot; ++k)
                ids.push_back("c" + std::to_string((e + s + k * 5) % kCharacters));
            shots.push_back({{"id", s + 1}, {"characterIds", ids}});
        }
        rows.push_back(
            {{"number", e}, {"title", ""}, {"script", ""}, {"stage", 2}, {"shots", shots}});
    }
    Json draft = {{"characters", characters}, {"episodeNumber", 1}, {"episodes", rows}};
    // Mirrors the open episode: episodeNumber is 1, so the top level carries the shots of the
    // first row.
    draft["shots"] = rows[0]["shots"];
    return draft;
}

// Returns the time of one insertion into the label field of a shown page. The text goes in through
// insert() and not through key events, and the timed body runs no event loop, so the figure covers
// what the change sets off directly.
double keystroke(int episodes)
{
    TavviRelationshipsPage page(draftOf(episodes), [] { return true; });
    page.resize(900, 1200);
    page.show();
    QApplication::processEvents();
    // Found by its object name, and its editor is expected to be a QLineEdit; a change to either
    // on the page has to be followed here.
    auto *field = page.findChild<CountedTextField *>(QStringLiteral("tavvi-relationship-label"));
    auto *editor = qobject_cast<QLineEdit *>(field->editor());
    int typed = 0;
    // The text is cleared on every hundredth run before the letter goes in, so its length never
    // passes 100: run 99 leaves 99 letters, run 100 leaves 1 and run 199 leaves 100.
    return nanosecondsPerRun([&] {
        // Stays under the field's limit: type, then start again.
        if (++typed % 100 == 0)
            editor->clear();
        editor->insert(QStringLiteral("a"));
        return std::size_t(editor->text().size());
    });
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TavviStrings texts(AppStrings::english());

    report("relationships derive (per episode)", 10, 100, [&](int episodes) {
        // The draft and the empty edge list are made before the timing starts, and the same ones
        // serve all runs of a size.
        const Json draft = draftOf(episodes);
        const Json edges = Json::array();
        return nanosecondsPerRun([&] {
            const TavviRelationshipsDerivation derived =
                TavviRelationshipsDerivation::derive(draft, edges, std::nullopt, texts);
            return std::size_t(derived.cooccurrence.size());
        });
    });

    // Printed as plain times and not divided by the episodes, so a cost that does not depend on
    // the draft shows as a ratio near 1.
    const double small = keystroke(10);
    const double large = keystroke(100);
    std::printf("relationship keystroke %6d: %11.1f ns  %6d: %11.1f ns  ratio %.2f\n",
                10,
                small,
                100,
                large,
                large / small);
    return 0;
}
