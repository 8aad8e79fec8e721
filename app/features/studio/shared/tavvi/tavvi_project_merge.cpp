/*
 * Merges a local draft with the server's document, using their common base to tell who changed
 * what. Each document is first normalized so that episodes are matched by number instead of list
 * position, then merged() walks all three together, and the result is turned back into an episode
 * list with a working copy of the current episode. Changes that cannot be combined throw
 * project_save_conflict.
 */
#include "features/studio/shared/tavvi/tavvi_project_merge.h"

#include "core/format_exception.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_episodes.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"
#include "features/studio/shared/tavvi/tavvi_web_details.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The current episode's fields as repeated at the document's top level; normalized() drops them
// and the merge writes them back from the merged episode.
constexpr const char *kWorkingKeys[] = {"script", "stage", "shots", "junctions", "style"};

[[noreturn]] void conflict()
{
    throw FormatException(u"project_save_conflict"_s);
}

// The document without its working copy, with "episodes" as a map from the episode number's
// text to the episode laid over the defaults.
Json normalized(const Json &document)
{
    Json result = Json::object();
    for (auto entry = document.begin(); entry != document.end(); ++entry) {
        const std::string &key = entry.key();
        // Leaving the working copy in would merge the same edits twice, once here and once inside
        // the episode.
        if (key != "episodeNumber" && key != "episodes" &&
            std::none_of(std::begin(kWorkingKeys),
                         std::end(kWorkingKeys),
                         [&key](const char *working) { return key == working; }))
            result[key] = entry.value();
    }
    const Json &documentStyle = tavviAt(document, "style");
    Json episodes = Json::object();
    for (const Json &episode : tavviEpisodes(tavviSyncEpisodes(document))) {
        // Defaults keep a field missing on one side from looking like a change: an episode without
        // "stage" equals one with stage 0.
        Json entry = Json::object();
        entry["title"] = "";
        entry["script"] = "";
        entry["stage"] = 0;
        entry["shots"] = Json::array();
        entry["junctions"] = nullptr;
        const Json &ownStyle = tavviAt(episode, "style");
        entry["style"] = !ownStyle.is_null()        ? ownStyle
                         : !documentStyle.is_null() ? documentStyle
                                                    : Json(kTavviDefaultStyle);
        // Runs after the defaults so that the episode's own fields replace them.
        for (auto field = episode.begin(); field != episode.end(); ++field)
            entry[field.key()] = field.value();
        episodes[tavviKey(tavviEpisodeNumber(episode))] = std::move(entry);
    }
    result["episodes"] = std::move(episodes);
    return result;
}

// Takes the side that differs from base: base "A", local "B", remote "A" gives "B". When both
// differ, objects are merged key by key, but lists and plain values conflict, so two different
// edits to one shot list are not combined.
Json merged(const Json &base, const Json &local, const Json &remote, std::string_view key)
{
    if (tavviSame(local, base))
        return remote;
    if (tavviSame(remote, base))
        return local;
    if (tavviSame(local, remote))
        return local;
    // Differing stages do not block a save; the local one wins.
    if (key == "stage")
        return local;
    if (!base.is_object() || !local.is_object() || !remote.is_object())
        conflict();
    // "number" marks an episode. Script and shots are separate keys and would merge without
    // complaint, so a script changed on one side and shots on the other must be caught here.
    if (base.contains("number")) {
        const auto changed = [&base](const Json &side, const char *field) {
            return !tavviSame(tavviAt(side, field), tavviAt(base, field));
        };
        if ((changed(local, "script") && changed(remote, "shots")) ||
            (changed(remote, "script") && changed(local, "shots")))
            conflict();
    }
    Json result = Json::object();
    // Visits the names of all three sides, so additions and deletions are both seen; contains()
    // keeps a name from being merged again.
    for (const Json *side : {&base, &local, &remote}) {
        for (auto entry = side->begin(); entry != side->end(); ++entry) {
            const std::string &name = entry.key();
            if (!result.contains(name))
                result[name] =
                    merged(tavviAt(base, name), tavviAt(local, name), tavviAt(remote, name), name);
        }
    }
    return result;
}

bool hasEpisodes(const Json &document)
{
    return !tavviRows(tavviAt(document, "episodes")).empty();
}

} // namespace

Json mergeTavviProjectDocuments(const Json &base, const Json &local, const Json &remote)
{
    const Json normalBase = normalized(base);
    const Json normalLocal = normalized(local);
    // A draft that lacks an episode of the base is refused, so episodes cannot be deleted through
    // this merge.
    for (auto episode = normalBase["episodes"].begin(); episode != normalBase["episodes"].end();
         ++episode) {
        if (!normalLocal["episodes"].contains(episode.key()))
            conflict();
    }
    Json result = merged(normalBase, normalLocal, normalized(remote), {});

    // An episode the server deleted and the draft left alone merges to null: it is gone.
    Json episodes = Json::array();
    for (const Json &episode : result["episodes"]) {
        if (episode.is_object())
            episodes.push_back(episode);
    }
    // The map is keyed by text, where "10" can come before "2", so numeric order is restored here.
    std::stable_sort(episodes.begin(), episodes.end(), [](const Json &a, const Json &b) {
        return tavviEpisodeNumber(a) < tavviEpisodeNumber(b);
    });
    const qint64 current = tavviCurrentEpisode(local);
    const auto chosen = std::find_if(episodes.begin(), episodes.end(), [current](const Json &e) {
        return tavviEpisodeNumber(e) == current;
    });
    // The draft's current episode must survive, since the working copy is taken from it; if the
    // server deleted it, the save conflicts.
    if (chosen == episodes.end())
        conflict();
    // Copied because the list that chosen points into is moved away below.
    const Json episode = *chosen;

    // Normalizing always creates "episodes", so it is kept only if at least one input really had
    // some.
    const bool withEpisodes = hasEpisodes(base) || hasEpisodes(local) || hasEpisodes(remote);
    if (withEpisodes)
        result["episodes"] = std::move(episodes);
    else
        result.erase("episodes");
    for (const char *key : kWorkingKeys)
        result[key] = tavviAt(episode, key);
    if (withEpisodes)
        result["episodeNumber"] = current;
    return result;
}
