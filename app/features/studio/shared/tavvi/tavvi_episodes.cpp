/*
 * Moves episode data between a document's top level and its "episodes" list. tavviSyncEpisodes
 * writes the working copy back into the current episode, tavviEpisodes gives a list that is never
 * empty, and tavviChangeEpisode uses both before it loads another episode into the top level. That
 * order matters, since loading overwrites the working copy. Results are new values, so a thrown
 * error leaves the caller's document unchanged.
 */
#include "features/studio/shared/tavvi/tavvi_episodes.h"

#include "core/format_exception.h"
#include "features/studio/shared/tavvi/tavvi_document.h"
#include "features/studio/shared/tavvi/tavvi_type_error.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *kWorkingKeys[] = {"script", "stage", "shots", "junctions", "style"};

// The value under key when it is not null, else fallback.
Json valueOr(const Json &object, std::string_view key, const Json &fallback)
{
    // A stored null counts as absent, so it cannot hide the fallback.
    const Json &value = tavviAt(object, key);
    return value.is_null() ? fallback : value;
}

// The episode's style, else the document's, else the default.
Json styleOf(const Json &episode, const Json &document)
{
    return valueOr(episode, "style", valueOr(document, "style", kTavviDefaultStyle));
}

} // namespace

Json tavviNewEpisode(qint64 number, const Json &style)
{
    Json episode = Json::object();
    episode["number"] = number;
    episode["title"] = "";
    episode["script"] = "";
    episode["stage"] = 0;
    episode["shots"] = Json::array();
    episode["junctions"] = nullptr;
    episode["style"] = style;
    return episode;
}

qint64 tavviEpisodeNumber(const Json &episode)
{
    const Json &number = tavviAt(episode, "number");
    // Both signed and unsigned integers pass; 2.0 is a float and fails.
    if (!number.is_number_integer())
        throw TavviTypeError(u"The episode number is not an integer."_s);
    return number.get<qint64>();
}

Json tavviSyncEpisodes(const Json &document)
{
    const Json &rows = tavviAt(document, "episodes");
    const bool hasEpisodes =
        rows.is_array() &&
        std::any_of(rows.begin(), rows.end(), [](const Json &row) { return row.is_object(); });
    // The list is not created here, so a document with one implicit episode keeps its shape.
    if (!hasEpisodes)
        return tavviMap(document);
    // The list is rebuilt below, so it is not copied twice; its key keeps its place.
    Json copy = Json::object();
    // The null placeholder reserves the position of "episodes" among the keys until the rebuilt
    // list is assigned.
    for (auto entry = document.begin(); entry != document.end(); ++entry)
        copy[entry.key()] = entry.key() == "episodes" ? Json() : entry.value();
    const Json current = valueOr(document, "episodeNumber", 1);
    Json episodes = Json::array();
    for (const Json &row : rows) {
        if (!row.is_object())
            continue;
        Json episode = row;
        if (tavviSame(tavviAt(row, "number"), current)) {
            for (const char *key : kWorkingKeys) {
                const auto found = document.find(key);
                // A key missing at the top level keeps the row's own value, but one present as
                // null overwrites it.
                if (found != document.end())
                    episode[key] = *found;
            }
        } else {
            // Writes the inherited style into the row, so the row keeps it when the top-level
            // style later changes with the current episode.
            episode["style"] = styleOf(row, document);
        }
        episodes.push_back(std::move(episode));
    }
    copy["episodes"] = std::move(episodes);
    return copy;
}

Json tavviEpisodes(const Json &document)
{
    Json rows = tavviRows(tavviAt(document, "episodes"));
    if (!rows.empty())
        return rows;
    // Stands for the implicit episode; working keys the document lacks become null rather than
    // being left out.
    Json episode = Json::object();
    episode["number"] = 1;
    episode["title"] = "";
    for (const char *key : kWorkingKeys)
        episode[key] = tavviAt(document, key);
    rows.push_back(std::move(episode));
    return rows;
}

Json tavviChangeEpisode(const Json &document, qint64 number, bool add)
{
    // The sync's result holds fresh values already (a Json copy is deep): it is the copy.
    Json base = tavviSyncEpisodes(document);
    Json list = tavviEpisodes(base);
    if (add) {
        if (list.size() >= size_t(kTavviEpisodeLimit))
            throw FormatException(u"episode_limit"_s);
        qint64 largest = 0;
        for (const Json &episode : list)
            largest = std::max(largest, tavviEpisodeNumber(episode));
        // Counts on from the largest number, not from the list's size: episodes 1, 2 and 5 are
        // followed by 6. The number passed in is ignored when adding.
        number = largest + 1;
        list.push_back(tavviNewEpisode(number, valueOr(base, "style", kTavviDefaultStyle)));
    }
    const Json wanted = number;
    const Json *target = nullptr;
    for (const Json &episode : list) {
        if (tavviSame(tavviAt(episode, "number"), wanted)) {
            target = &episode;
            break;
        }
    }
    if (!target)
        throw FormatException(u"episode_not_found"_s);
    // Copied so that it does not depend on the list, which is moved into result next.
    const Json chosen = *target;
    Json result = std::move(base);
    result["episodes"] = std::move(list);
    result["episodeNumber"] = number;
    result["script"] = tavviAt(chosen, "script");
    result["stage"] = tavviAt(chosen, "stage");
    result["shots"] = tavviAt(chosen, "shots");
    result["junctions"] = tavviAt(chosen, "junctions");
    // result still holds the former top-level style while styleOf reads it, so an episode without
    // a style inherits that one.
    result["style"] = styleOf(chosen, result);
    return result;
}
