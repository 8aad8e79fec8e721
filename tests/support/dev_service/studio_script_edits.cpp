/*
 * Applies script edits to a story workspace held as JSON and builds a plan for a direction job.
 * answer() handles three POST paths and returns no value for the rest. Two of them save through
 * moveHead(), which replaces the current revision of a type only if the request names it, while
 * the scene revision is computed and returned without being stored. Ids come from the caller's
 * nextId.
 */
#include "dev_service/studio_script_edits.h"

#include <QString>

#include <cmath>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Returns a reference and copies nothing; a missing key or a non-object gives a shared null. The
// reference leads into the map, so it must not outlive it or be used after the map changes.
const Json &entry(const Json &map, const char *key)
{
    static const Json none;
    const auto found = map.is_object() ? map.find(key) : map.end();
    return map.is_object() && found != map.end() ? *found : none;
}

FakeResponse staleHead()
{
    return FakeResponse::error(
        409,
        u"story_revision_conflict"_s,
        u"This story changed since you opened it. Reload it and try again."_s);
}

// Moves the head of type on to content, when expected names the current one.
std::optional<Json> moveHead(Json &workspace,
                             const std::string &type,
                             const Json &expected,
                             Json content,
                             const StudioScriptEdits::NextId &nextId)
{
    Json &heads = workspace["heads"];
    if (!heads.is_object())
        heads = Json::object();
    // A copy, because the entry in heads is overwritten below. For a type without a head it is
    // null, so a first revision is accepted only when the expected id is null or absent.
    const Json old = entry(heads, type.c_str());
    if (expected != entry(old, "id"))
        return std::nullopt;
    const Json &number = entry(old, "revisionNumber");
    Json head = Json::object();
    head["id"] = nextId("head");
    // Counts on from the old head, 3 to 4, and starts at 1 when there is no whole number to count
    // from.
    head["revisionNumber"] = number.is_number_integer() ? number.get<qint64>() + 1 : 1;
    head["content"] = std::move(content);
    heads[type] = head;
    return head;
}

// The scenes as the server keeps them: the edited seconds back in milliseconds.
Json storedScenes(const Json &scenes)
{
    Json stored = Json::array();
    // Each scene is copied, so the request body stays as it was. Anything but an array gives an
    // empty list, and entries that are not objects are dropped.
    for (Json scene : scenes.is_array() ? scenes : Json::array()) {
        if (!scene.is_object())
            continue;
        const Json seconds = entry(scene, "targetDurationSeconds");
        // 2.5 seconds become 2500. Rounding keeps a product just below a whole number from losing
        // a millisecond. Without a number of seconds, a "targetDurationMs" already in the scene
        // stays.
        if (seconds.is_number())
            scene["targetDurationMs"] = qint64(std::llround(seconds.get<double>() * 1000.0));
        scene.erase("targetDurationSeconds");
        stored.push_back(std::move(scene));
    }
    return stored;
}

// The fake's revision: the instruction worked into the scene's purpose and action.
Json revisedScene(const Json &scene, const Json &instruction)
{
    const std::string asked = instruction.is_string() ? instruction.get<std::string>() : "";
    const std::string summary = entry(scene, "summary").is_string()
                                    ? entry(scene, "summary").get<std::string>()
                                    : std::string();
    const std::string action = entry(scene, "actionText").is_string()
                                   ? entry(scene, "actionText").get<std::string>()
                                   : std::string();
    Json revised = Json::object();
    // With the instruction "colder", the summary "Ana waits" becomes "Ana waits (colder)" and an
    // empty one becomes "colder". The action text gets "Revised: colder" at its end.
    revised["summary"] = summary.empty() ? asked : summary + " (" + asked + ")";
    revised["actionText"] = action + (action.empty() ? "" : " ") + "Revised: " + asked;
    return revised;
}

} // namespace

std::optional<FakeResponse> StudioScriptEdits::answer(const RecordedRequest &request,
                                                      Json &workspace,
                                                      const QStringList &segments,
                                                      const NextId &nextId)
{
    if (request.method != u"POST")
        return std::nullopt;
    const Json body = request.json();
    if (segments == QStringList{u"revisions"_s}) {
        const Json &type = entry(body, "revisionType");
        // This check also guarantees that "content" exists, which the lookup on the const body
        // below relies on.
        if (!type.is_string() || !entry(body, "content").is_object())
            return FakeResponse::error(
                400, u"invalid_revision"_s, u"A revision needs its type and content"_s);
        const std::optional<Json> head = moveHead(workspace,
                                                  type.get<std::string>(),
                                                  entry(body, "expectedHeadRevisionId"),
                                                  body["content"],
                                                  nextId);
        if (!head)
            return staleHead();
        return FakeResponse::json(Json({{"revision", *head}}), 201);
    }
    if (segments == QStringList{u"script-revisions"_s}) {
        const Json scenes = storedScenes(entry(body, "scenes"));
        Json content = Json::object();
        // Counts the scenes that were kept, without the dropped entries. The head holds only this
        // number; the scenes themselves go into the workspace.
        content["sceneCount"] = scenes.size();
        const std::optional<Json> head = moveHead(
            workspace, "story.script", entry(body, "expectedHeadRevisionId"), content, nextId);
        if (!head)
            return staleHead();
        // Written only after the head has moved, so a stale request leaves the stored scenes
        // untouched.
        workspace["scenes"] = scenes;
        return FakeResponse::json(Json({{"revision", *head}}), 201);
    }
    if (segments == QStringList{u"commands"_s, u"revise-scene"_s}) {
        const Json &model = entry(body, "model");
        if (!model.is_string() || model.get<std::string>().empty())
            return FakeResponse::error(400, u"model_required"_s, u"Choose a story model first"_s);
        Json revision = Json::object();
        revision["id"] = nextId("scene-revision");
        revision["model"] = model;
        // Only the reworked summary and action text are returned, and the workspace is not
        // changed.
        revision["scene"] = revisedScene(entry(body, "scene"), entry(body, "instruction"));
        return FakeResponse::json(Json({{"revision", revision}}));
    }
    return std::nullopt;
}

// Starts from a copy of the story plan in the job's base candidate, then sets the logline to the
// direction brief and records the intensity. The stored candidate keeps its own plan.
Json StudioScriptEdits::directionPlan(const Json &workspace, const Json &job)
{
    Json plan = Json::object();
    for (const Json &candidate : entry(workspace, "candidates")) {
        if (entry(candidate, "id") == entry(job, "baseCandidateId"))
            plan = entry(entry(candidate, "content"), "storyPlan");
    }
    // Without a matching candidate or a usable plan the result starts empty; setting a key on a
    // list or a text would throw.
    if (!plan.is_object())
        plan = Json::object();
    plan["logline"] = entry(job, "directionBrief");
    plan["revisionIntensity"] = entry(job, "revisionIntensity");
    return plan;
}
