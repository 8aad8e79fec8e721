/*
 * Decides which captions a job gets and times the ones it has to derive. captionsOf picks the
 * source from the request body: another job's captions or shots, captions sent along, or shots
 * chosen by id. Derived captions come from tavviDevDialogueCaptions, which takes the words from
 * dialogueOf and places each shot after the summed lengths of those before it.
 */
#include "dev_service/tavvi_captions.h"

#include "dev_service/tavvi_jobs.h"

#include <algorithm>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

// A caption may start at 180 at the latest and is cut off at 181, so one starting right at the
// limit can still last a second.
constexpr double kLatestStart = 180;
constexpr double kLatestEnd = 181;
constexpr double kInset = 0.5;

// Gives a shared null for a missing key or a value that isn't an object, so calls can be nested
// without checking each level. The reference points into value, which has to outlive it.
const Json &at(const Json &value, const char *key)
{
    static const Json none;
    return value.is_object() && value.contains(key) ? value[key] : none;
}

std::string text(const Json &value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::string dialogueOf(const Json &project, qint64 episode, const Json &shot)
{
    const Json &id = at(shot, "id");
    const std::string key = id.is_number_integer() ? std::to_string(id.get<qint64>()) : "";
    // Groups are keyed by episode number and then shot id, both as decimal strings.
    const Json &group =
        at(at(at(at(project, "webDetails"), "shotGroups"), std::to_string(episode).c_str()),
           key.c_str());
    std::string words;
    for (const Json &micro : at(group, "shots").is_array() ? at(group, "shots") : Json::array()) {
        const std::string line = text(at(micro, "dialogue"));
        if (!line.empty())
            words += (words.empty() ? "" : " ") + line;
    }
    return words.empty() ? text(at(shot, "name")) : words;
}

} // namespace

Json tavviDevDialogueCaptions(const Json &project, qint64 episode, const Json &shots)
{
    Json captions = Json::array();
    double offset = 0;
    for (const Json &shot : shots.is_array() ? shots : Json::array()) {
        const Json &duration = at(shot, "duration");
        const double length = duration.is_number() ? duration.get<double>() : 4;
        // Shots of 4 and 6 seconds give captions at 0.5 to 3.5 and 4.5 to 9.5.
        const double start = offset + kInset;
        const double end = std::min(offset + length - kInset, kLatestEnd);
        // Advanced before the skip below, so a shot without a caption still takes up its time and
        // later captions stay in place.
        offset += length;
        const std::string words = dialogueOf(project, episode, shot);
        // A shot of one second or less has no room left between the insets and gets no caption.
        if (words.empty() || start > kLatestStart || end <= start)
            continue;
        captions.push_back({{"start", start}, {"end", end}, {"text", words}});
    }
    return captions;
}

Json TavviJobs::captionsOf(const QString &projectId,
                           const Json &project,
                           const Json &record,
                           const Json &body)
{
    const Json &number = at(body, "episodeNumber");
    const qint64 episode = number.is_number_integer() ? number.get<qint64>() : 1;
    if (text(at(body, "kind")) == "subtitles") {
        const Job *source = find(projectId, QString::fromStdString(text(at(body, "sourceJobId"))));
        if (!source)
            return Json::array();
        // Captions the source job already has win over ones derived from its shots.
        if (source->captions.is_array() && !source->captions.empty())
            return source->captions;
        return tavviDevDialogueCaptions(project, episode, at(source->record, "inputShots"));
    }
    // An empty array counts too: it means no captions, even with autoSubtitles on.
    if (at(body, "captions").is_array())
        return at(body, "captions");
    if (at(body, "autoSubtitles") != Json(true))
        return Json::array();
    Json shots = Json::array();
    const Json &ids = at(body, "shotIds");
    // Walking the ids in the outer loop puts the shots in the requested order, not the record's.
    for (const Json &id : ids.is_array() ? ids : Json::array()) {
        for (const Json &shot : at(record, "inputShots")) {
            if (at(shot, "id") == id)
                shots.push_back(shot);
        }
    }
    return tavviDevDialogueCaptions(project, episode, shots);
}
