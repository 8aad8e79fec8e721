/*
 * Answers a project's storyboard and production requests from an in-memory board.
 * storyboardAnswer() is the way in: it checks the expected head before a new revision is made, and
 * setRevision() then replaces revision and groups together. Work moves on by being read, as each
 * GET of a workspace runs one polling step. The usual order is generate, poll, adopt, resolve
 * bindings, preflight, start production and poll again, since a preflight stays blocked until the
 * bindings are resolved and production asks for a ready preflight. Ids come from the counter
 * shared with the film stage.
 */
#include "dev_service/studio_workflow.h"

#include <QString>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

const QString kNoPriceModel = u"motion-lite"_s;

// An empty text stands for a missing key, another type or a map that is no object, so a status
// comparison simply fails on a malformed row.
QString textOf(const Json &map, const char *key)
{
    const auto found = map.is_object() ? map.find(key) : map.end();
    return map.is_object() && found != map.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// Null comes back for a map that is no object as well as for a missing key. Lookups can therefore
// be nested, as in revision, then "id", without a check at each level, but a missing key and a
// stored null look the same.
Json valueOf(const Json &map, const char *key)
{
    return map.is_object() ? map.value(key, Json()) : Json();
}

// The list is a copy, so changing its rows does not reach the board. Code that edits a stored row
// goes through findById() or the workspace's own array instead.
Json listOf(const Json &map, const char *key)
{
    const Json value = valueOf(map, key);
    return value.is_array() ? value : Json::array();
}

FakeResponse staleHead()
{
    return FakeResponse::error(409,
                               u"storyboard_head_conflict"_s,
                               u"The storyboard changed elsewhere. Reload it first."_s);
}

FakeResponse missingRecord(const RecordedRequest &request)
{
    return FakeResponse::error(
        404, u"not_found"_s, u"No studio record for %1 %2"_s.arg(request.method, request.path));
}

// Points into the given array, so the result must not be used after that array has grown or been
// replaced. Returns null when no row has the id.
Json *findById(Json &rows, const QString &id)
{
    for (Json &row : rows) {
        if (textOf(row, "id") == id)
            return &row;
    }
    return nullptr;
}

// Two candidates made from the story's scenes, or from a default outline without scenes.
Json suggestions(const Json &storyWorkspace, int serial)
{
    Json scenes = listOf(storyWorkspace, "scenes");
    if (scenes.empty()) {
        // This outline stands in for a story without scenes, so a finished job has two groups per
        // candidate to show even then.
        scenes =
            Json::parse(R"([{"title": "Arrival", "summary": "The stranger steps off the boat."},
            {"title": "The question", "summary": "Someone asks why she came back."}])");
    }
    Json candidates = Json::array();
    for (int variant = 0; variant < 2; ++variant) {
        Json groups = Json::array();
        // Each scene becomes one group of 4000 ms, in scene order. Its two microshots fill that
        // length without a gap, 0 to 1500 and 1500 to 4000, and the spoken line at 2000 to 3200
        // lies inside the second. Changing one of these numbers means changing the others with it.
        for (const Json &scene : scenes) {
            const std::string title = textOf(scene, "title").toStdString();
            const std::string summary = textOf(scene, "summary").toStdString();
            Json group = Json::object();
            group["title"] = variant == 0 ? title : title + " (close coverage)";
            group["narrativeJob"] = summary;
            group["feltIntent"] = variant == 0 ? "Unease" : "Intimacy";
            group["targetDurationMs"] = 4000;
            group["lightingAndEnvironment"] = "Low practical light, wind outside";
            group["performanceIntent"] = "Held back, then a crack of fear";
            group["continuityLocks"] = Json::array({"Oilskin coat stays wet"});
            group["microshots"] =
                Json::array({Json({{"microshotKey", "a"},
                                   {"startMs", 0},
                                   {"endMs", 1500},
                                   {"shotSize", variant == 0 ? "wide" : "medium"},
                                   {"camera", "static"},
                                   {"action", summary},
                                   {"sound", "Surf against rocks"},
                                   {"dialogue", ""},
                                   {"dialogueLines", Json::array()}}),
                             Json({{"microshotKey", "b"},
                                   {"startMs", 1500},
                                   {"endMs", 4000},
                                   {"shotSize", "close-up"},
                                   {"camera", "slow push in"},
                                   {"action", "She turns towards the sound."},
                                   {"sound", "A voice under the wind"},
                                   {"dialogue", "She answers the voice."},
                                   {"dialogueLines",
                                    Json::array({Json({{"speakerStableKey", "mara"},
                                                       {"speakerName", "Mara"},
                                                       {"text", "Who's there?"},
                                                       {"speechType", "dialogue"},
                                                       {"emotion", "afraid"},
                                                       {"startMs", 2000},
                                                       {"endMs", 3200}})})}})});
            group["assetBindings"] = Json::array();
            group["metadata"] = Json({{"audioPolicy", "keep_native_all"}});
            groups.push_back(std::move(group));
        }
        Json content = Json::object();
        content["title"] =
            variant == 0 ? "Storyboard: wide coverage" : "Storyboard: close coverage";
        content["groups"] = std::move(groups);
        // The serial separates one job's candidates from another's, and the variant separates the
        // pair: serial 4 gives "storyboard-candidate-4-1" and "storyboard-candidate-4-2".
        candidates.push_back(Json(
            {{"id",
              "storyboard-candidate-" + std::to_string(serial) + "-" + std::to_string(variant + 1)},
             {"status", "suggested"},
             {"content", std::move(content)}}));
    }
    return candidates;
}

} // namespace

// Returns true for the two parts it owns, even when the body has no "workspace", and seed() then
// leaves the film alone. In that case the board keeps what it had, which at first is the empty
// defaults.
bool StudioWorkflowStore::seedStoryboard(const QString &projectId,
                                         const QString &part,
                                         const Json &body)
{
    if (part == u"storyboard-workspace") {
        Storyboard &board = m_storyboards[projectId];
        board.workspace = body.value("workspace", board.workspace);
        // Read from beside the workspace, not from inside it. It lets a fixture start with
        // resolved bindings, so that a preflight can be ready without the resolving command.
        board.materialized = body.value("bindingsResolved", false);
        return true;
    }
    if (part == u"production-workspace") {
        m_storyboards[projectId].production =
            body.value("workspace", m_storyboards[projectId].production);
        return true;
    }
    return false;
}

// Gives none for a path that no branch takes, which leaves it to the caller. The branches run from
// top to bottom, and those that change the storyboard test the head before they touch the board.
std::optional<FakeResponse> StudioWorkflowStore::storyboardAnswer(const RecordedRequest &request,
                                                                  const QString &projectId,
                                                                  const QStringList &segments,
                                                                  const Json &storyWorkspace)
{
    const QString part = segments.value(0);
    const QString method = request.method;
    const Json body = request.json();
    // Creates an empty board for a project that was not seeded, so the workspaces can be read and
    // a generation started without fixtures.
    Storyboard &board = m_storyboards[projectId];
    // Null until a first revision exists. A first adoption therefore passes with
    // "expectedStoryboardHead" null or left out, while later ones have to name the current id.
    const Json head = valueOf(valueOf(board.workspace, "revision"), "id");
    const QByteArray host = request.header("host");
    if (part == u"storyboard-workspace" && method == u"GET") {
        // Polling comes before the reply, so the job states and any new candidates it brings are
        // already in this answer.
        pollStoryboard(board, storyWorkspace);
        return FakeResponse::json(Json({{"workspace", board.workspace}}));
    }
    if (part == u"production-workspace" && method == u"GET") {
        pollProduction(board, projectId);
        // Addresses are completed on a copy for this reply. The stored records keep their bare
        // paths, so another host name in a later request gets addresses that fit it.
        return FakeResponse::json(Json({{"workspace", absolute(board.production, host)}}));
    }
    if (part == u"media" && method == u"GET") {
        const QByteArray type = segments.value(1) == u"dubbing" ? "audio/mpeg" : "video/mp4";
        // The bytes repeat the requested path, which ties a preview to its take. Nothing is looked
        // up, so an id that was not produced gets bytes too.
        return FakeResponse::bytes(QByteArray("KESTRIN-PREVIEW:") + segments.join(u'/').toUtf8(),
                                   type);
    }
    if (part == u"assets" && segments.size() == 3 && segments[2] == u"candidates") {
        for (const Json &asset : listOf(storyWorkspace, "assets")) {
            if (textOf(asset, "id") != segments[1])
                continue;
            Json candidates = Json::array();
            // The draft candidate is listed for each known asset. An adopted one follows when the
            // asset has a reference artifact, so the list has one or two rows.
            const Json reference = valueOf(asset, "referenceArtifactId");
            candidates.push_back(Json({{"id", "candidate-" + segments[1].toStdString() + "-0"},
                                       {"status", "candidate"},
                                       {"artifactId", "artifact-draft"}}));
            if (!reference.is_null()) {
                candidates.push_back(Json({{"id", "candidate-" + segments[1].toStdString()},
                                           {"status", "adopted"},
                                           {"artifactId", reference}}));
            }
            return FakeResponse::json(Json({{"candidates", candidates}}));
        }
        return missingRecord(request);
    }
    const QString command = part == u"commands" ? segments.value(1) : QString();
    if (command == u"generate-storyboard") {
        // The reply is the job alone, as candidates appear later through polling. The duration
        // limit is stored on the job, with 12 when none is given, and suggestions() does not read
        // it.
        Json job = Json({{"id", "storyboard-job-" + std::to_string(++m_serial)},
                         {"status", "queued"},
                         {"maxGroupDurationSeconds", body.value("maxGroupDurationSeconds", 12)}});
        Json &jobs = board.workspace["storyboardGenerationJobs"];
        jobs.insert(jobs.begin(), job);
        return FakeResponse::json(Json({{"job", job}}), 202);
    }
    if (part == u"storyboard-candidates" && segments.value(2) == u"adopt") {
        // The head is compared first, so a stale caller gets the conflict even if its candidate is
        // gone as well.
        if (body.value("expectedStoryboardHead", Json()) != head)
            return staleHead();
        Json *candidate = findById(board.workspace["candidates"], segments.value(1));
        // A candidate that was adopted or superseded before counts as missing, so the same one
        // cannot be adopted twice.
        if (!candidate || textOf(*candidate, "status") != u"suggested")
            return missingRecord(request);
        // The chosen candidate is still "suggested" here and is marked superseded along with the
        // rest. Its own status therefore has to be set after the loop. Rows with another status
        // stay as they are.
        for (Json &other : board.workspace["candidates"]) {
            if (textOf(other, "status") == u"suggested")
                other["status"] = "superseded";
        }
        (*candidate)["status"] = "adopted";
        // A copy, so the fields added below go into the revision and not into the stored
        // candidate.
        Json content = valueOf(*candidate, "content");
        content["storyboardVersion"] = 1;
        content["plannerVersion"] = "storyboard-planner-v1";
        content["textOnly"] = true;
        content["staticPreviewsGenerated"] = false;
        content["assumptions"] = Json::array({"Runtime stays under two minutes"});
        // Ties the storyboard to the script it was made from. It is null when the story has no
        // script head.
        content["sourceScriptRevisionId"] =
            valueOf(valueOf(valueOf(storyWorkspace, "heads"), "story.script"), "id");
        setRevision(board, projectId, std::move(content), storyWorkspace);
        return FakeResponse::json(Json({{"revision", board.workspace["revision"]}}));
    }
    if (part == u"storyboard-revisions" && method == u"POST") {
        if (body.value("expectedStoryboardHead", Json()) != head)
            return staleHead();
        const Json content = body.value("content", Json());
        // Refused before setRevision(), which would otherwise replace the groups with an empty
        // list and move the head.
        if (!content.is_object())
            return FakeResponse::error(400, u"invalid_body"_s, u"A revision needs content."_s);
        setRevision(board, projectId, content, storyWorkspace);
        return FakeResponse::json(Json({{"revision", board.workspace["revision"]}}), 201);
    }
    if (command == u"materialize-storyboard-bindings") {
        // The extra null test is needed because a missing expectation equals a missing head.
        // Without it, the command would make a revision out of no storyboard at all.
        if (body.value("expectedStoryboardHead", Json()) != head || head.is_null())
            return staleHead();
        // The current groups as content, each binding given its asset's adopted reference.
        Json content = valueOf(board.workspace["revision"], "content");
        content["groups"] = Json::array();
        // The groups come from the workspace rather than from the revision's content, as audio
        // policy changes are written only to the workspace. Reading them here carries those
        // changes into the new revision.
        for (Json group : listOf(board.workspace, "groups")) {
            // The id and position, and the asset name and description below, are what
            // setRevision() adds for display. They are taken out so that the saved content does
            // not hold them.
            group.erase("id");
            group.erase("position");
            // For a group without bindings this access leaves a null, which the loop passes over.
            // It is why setRevision() tests for an array before it walks the bindings.
            for (Json &binding : group["assetBindings"]) {
                binding.erase("assetName");
                binding.erase("promptDescription");
                for (const Json &asset : listOf(storyWorkspace, "assets")) {
                    // A binding that already names an artifact keeps it, so resolving again does
                    // not replace an earlier choice. An asset without a reference leaves the
                    // binding null.
                    if (valueOf(asset, "id") == valueOf(binding, "assetId") &&
                        valueOf(binding, "referenceArtifactId").is_null())
                        binding["referenceArtifactId"] = valueOf(asset, "referenceArtifactId");
                }
            }
            content["groups"].push_back(std::move(group));
        }
        // The order matters: setRevision() clears the materialized flag, so the flag has to be set
        // after it or the next preflight would stay blocked.
        setRevision(board, projectId, std::move(content), storyWorkspace);
        board.materialized = true;
        return FakeResponse::json(Json({{"revision", board.workspace["revision"]}}));
    }
    if (command == u"preflight-production")
        return preflight(board, body);
    if (command == u"start-production" || command == u"retake-production-group")
        return startProduction(board, body, command == u"retake-production-group");
    if (part == u"generation-groups" && segments.value(2) == u"audio-policy" && method == u"PUT") {
        // Changes the group in place, with no head check and no new revision, so a caller's head
        // stays current. Policy and settings are both replaced, and one left out of the body falls
        // back to its default.
        Json *group = findById(board.workspace["groups"], segments.value(1));
        if (!group)
            return missingRecord(request);
        (*group)["metadata"]["audioPolicy"] = body.value("policy", Json("keep_native_all"));
        (*group)["metadata"]["audioSettings"] = body.value("settings", Json::object());
        return FakeResponse::json(Json({{"group", *group}}));
    }
    if (part == u"generation-groups" && segments.value(2) == u"takes" &&
        segments.value(4) == u"select") {
        const QString groupId = segments.value(1);
        Json *take = findById(board.production["takes"], segments.value(3));
        const Json available = take ? listOf(*take, "availableInGroupIds") : Json::array();
        // A take may be chosen for the group it was made for or for a group listed in its
        // "availableInGroupIds". An unknown take and one that serves other groups get the same
        // 404.
        const bool serves =
            take && (textOf(*take, "generationGroupId") == groupId ||
                     std::find(available.begin(), available.end(), Json(groupId.toStdString())) !=
                         available.end());
        if (!serves)
            return missingRecord(request);
        // Keyed by group, so a new choice replaces the group's earlier one and leaves the other
        // groups alone.
        board.production["selectedTakeByGroup"][groupId.toStdString()] = (*take)["id"];
        return FakeResponse::json(
            Json({{"selectedTakeByGroup", board.production["selectedTakeByGroup"]}}));
    }
    if (part == u"production-jobs" && segments.value(2) == u"retry") {
        Json *job = findById(board.production["jobs"], segments.value(1));
        if (!job)
            return missingRecord(request);
        // A queued, running or finished job is refused, as starting it again would let one job
        // produce a second take.
        if (textOf(*job, "status") != u"failed")
            return FakeResponse::error(
                409, u"job_not_retryable"_s, u"Only a failed job can be retried."_s);
        (*job)["status"] = "queued";
        // Removed so that the queued job no longer shows why it failed before. The counter below
        // starts again at 0, which gives the retry its full run of three reads.
        job->erase("errorMessage");
        board.polls[segments.value(1)] = 0;
        return FakeResponse::json(Json({{"job", *job}}), 202);
    }
    if (part == u"takes" && segments.value(2) == u"dubbing-preview") {
        Json *take = findById(board.production["takes"], segments.value(1));
        if (!take)
            return missingRecord(request);
        (*take)["dubbingPreview"] = Json({{"status", "running"}, {"previewUrl", nullptr}});
        // The prefix keeps preview counters apart from job counters, which live in the same hash.
        board.polls[u"dub:"_s + segments.value(1)] = 0;
        return FakeResponse::json(Json({{"variant", (*take)["dubbingPreview"]}}), 202);
    }
    return std::nullopt;
}

// Makes content the new head and derives the workspace's groups from it. The revision keeps the
// content as it was given, while the groups are copies with id, position and asset details added.
// For project "p1" the second group is "p1-group-2", whatever it was called before. The selected
// takes and production jobs are left untouched.
void StudioWorkflowStore::setRevision(Storyboard &board,
                                      const QString &projectId,
                                      Json content,
                                      const Json &storyWorkspace)
{
    Json revision = Json::object();
    revision["id"] = "storyboard-rev-w" + std::to_string(++m_serial);
    revision["content"] = content;
    Json groups = Json::array();
    int position = 0;
    for (Json group : listOf(content, "groups")) {
        ++position;
        // Ids by position, so production records stay with their group across revisions.
        group["id"] = projectId.toStdString() + "-group-" + std::to_string(position);
        group["position"] = position;
        if (group.contains("assetBindings") && group["assetBindings"].is_array()) {
            // Name and description are copied from the asset as it is now. If the asset is renamed
            // later, the groups show the new name only once another revision is made.
            for (Json &binding : group["assetBindings"]) {
                for (const Json &asset : listOf(storyWorkspace, "assets")) {
                    if (valueOf(asset, "id") != valueOf(binding, "assetId"))
                        continue;
                    binding["assetName"] = valueOf(asset, "name");
                    binding["promptDescription"] = valueOf(
                        valueOf(valueOf(asset, "currentRevision"), "definition"), "description");
                }
            }
        }
        groups.push_back(std::move(group));
    }
    board.workspace["revision"] = revision;
    board.workspace["groups"] = groups;
    // New content may bring unresolved bindings, so each revision takes readiness away until they
    // are resolved again.
    board.materialized = false;
}

// Takes each unfinished job one read further: "queued" on the first, "running" on the second,
// "succeeded" on the third. The candidates are made on that third read from the scenes as they are
// then, not as they were when the job was queued. They are added behind the earlier ones, which
// keep their status.
void StudioWorkflowStore::pollStoryboard(Storyboard &board, const Json &storyWorkspace)
{
    for (Json &job : board.workspace["storyboardGenerationJobs"]) {
        const QString status = textOf(job, "status");
        if (status != u"queued" && status != u"running")
            continue;
        const int polls = ++board.polls[textOf(job, "id")];
        if (polls < 3) {
            job["status"] = polls == 1 ? "queued" : "running";
            continue;
        }
        job["status"] = "succeeded";
        for (Json candidate : suggestions(storyWorkspace, ++m_serial))
            board.workspace["candidates"].push_back(std::move(candidate));
    }
}

// Moves on production jobs first, in the same three reads as storyboard jobs, and then the dubbing
// previews. A finished job adds exactly one take, since its new status keeps it out of later
// reads.
void StudioWorkflowStore::pollProduction(Storyboard &board, const QString &projectId)
{
    for (Json &job : board.production["jobs"]) {
        const QString status = textOf(job, "status");
        if (status != u"queued" && status != u"running")
            continue;
        const QString id = textOf(job, "id");
        const int polls = ++board.polls[id];
        if (polls < 3) {
            job["status"] = polls == 1 ? "queued" : "running";
            continue;
        }
        job["status"] = "succeeded";
        const Json groupId = valueOf(job, "generationGroupId");
        // Numbered within the group and counted before the new take is added: with two takes
        // already there, the next is number 3.
        int number = 1;
        for (const Json &take : board.production["takes"])
            number += valueOf(take, "generationGroupId") == groupId ? 1 : 0;
        const std::string takeId = "take-" + std::to_string(++m_serial);
        board.production["takes"].push_back(
            Json({{"id", takeId},
                  {"generationGroupId", groupId},
                  {"availableInGroupIds", Json::array()},
                  {"takeNumber", number},
                  {"status", "succeeded"},
                  {"previewUrl",
                   "/api/studio/projects/" + projectId.toStdString() + "/media/takes/" + takeId +
                       ".mp4"},
                  {"rawPreviewUrl", nullptr},
                  {"dubbingPreview", nullptr}}));
    }
    for (Json &take : board.production["takes"]) {
        // Most takes have null here, as a preview exists only after it was asked for, and the
        // object test passes those over.
        Json &dubbing = take["dubbingPreview"];
        if (!dubbing.is_object() || textOf(dubbing, "status") != u"running")
            continue;
        const std::string takeId = textOf(take, "id").toStdString();
        // One step shorter than a job: the first read leaves the preview running and the second
        // finishes it.
        if (++board.polls[u"dub:"_s + QString::fromStdString(takeId)] < 2)
            continue;
        dubbing["status"] = "succeeded";
        dubbing["previewUrl"] =
            "/api/studio/projects/" + projectId.toStdString() + "/media/dubbing/" + takeId + ".mp3";
    }
}

// Checks one group, or the whole storyboard when "generationGroupId" is null or left out, and
// files the result under a new id. startProduction() looks it up by that id, so production rests
// on what was found here. An unknown group gets a 404 and nothing is filed.
FakeResponse StudioWorkflowStore::preflight(Storyboard &board, const Json &body)
{
    const Json revision = valueOf(board.workspace, "revision");
    const Json groupId = body.value("generationGroupId", Json());
    Json groups = Json::array();
    for (const Json &group : listOf(board.workspace, "groups")) {
        if (groupId.is_null() || valueOf(group, "id") == groupId)
            groups.push_back(group);
    }
    if (!groupId.is_null() && groups.empty())
        return FakeResponse::error(404, u"not_found"_s, u"No such shot group."_s);
    Json issues = Json::array();
    Json warnings = Json::array();
    // At most one issue is reported: without a storyboard there are no bindings to resolve, so the
    // second is tested only when a revision exists.
    if (revision.is_null())
        issues.push_back(
            Json({{"code", "no_storyboard"}, {"message", "Adopt a storyboard first."}}));
    else if (!board.materialized)
        issues.push_back(
            Json({{"code", "bindings_unresolved"},
                  {"message", "Asset bindings are not resolved. Resolve asset bindings first."}}));
    double seconds = 0;
    for (const Json &group : groups) {
        const Json duration = valueOf(group, "targetDurationMs");
        // Adds up the seconds for the price, at 0.5 USD each. Two groups of 4000 ms make 8 seconds
        // and cost 4.0, and a group without a numeric duration adds nothing.
        seconds += duration.is_number() ? duration.get<double>() / 1000.0 : 0.0;
        // A warning only informs. The status below depends on the issues alone, so groups without
        // bindings can still be produced.
        if (listOf(group, "assetBindings").empty()) {
            warnings.push_back(
                Json({{"code", "no_bindings"},
                      {"message",
                       "\"" + textOf(group, "title").toStdString() +
                           "\" has no bound assets; characters may drift between shots."}}));
        }
    }
    const std::string id = "preflight-" + std::to_string(++m_serial);
    Json preflight = Json::object();
    preflight["preflightId"] = id;
    preflight["status"] = issues.empty() ? "ready" : "blocked";
    preflight["scope"] = groupId.is_null() ? "storyboard" : "single";
    preflight["generationGroupId"] = groupId;
    preflight["requestedModelName"] = body.value("requestedModelName", Json());
    preflight["aspectRatio"] = body.value("aspectRatio", Json("16:9"));
    // For the model without a price the "pricing" key is left out altogether, rather than set to
    // null or zero.
    if (QString::fromStdString(body.value("requestedModelName", std::string())) != kNoPriceModel)
        preflight["pricing"] =
            Json({{"currency", "USD"}, {"totalEstimatedCostUsd", seconds * 0.5}});
    preflight["blockingIssues"] = issues;
    preflight["warnings"] = warnings;
    board.preflights.insert(QString::fromStdString(id), preflight);
    return FakeResponse::json(Json({{"preflight", preflight}}));
}

// Queues one job per chosen group, but only under a preflight that was ready. The takes come
// later, when pollProduction() finishes the jobs.
FakeResponse StudioWorkflowStore::startProduction(Storyboard &board, const Json &body, bool retake)
{
    const QString preflightId = QString::fromStdString(body.value("preflightId", std::string()));
    const Json preflight = board.preflights.value(preflightId);
    // An unknown or missing id looks up a null value, whose status is empty, so it is refused just
    // like a blocked preflight.
    if (textOf(preflight, "status") != u"ready")
        return FakeResponse::error(
            409, u"preflight_not_ready"_s, u"Check readiness again before producing."_s);
    const Json groupId = body.value("generationGroupId", Json());
    // No group means the whole storyboard, which a check of one group does not cover.
    if (groupId.is_null() && textOf(preflight, "scope") == u"single")
        return FakeResponse::error(
            409, u"preflight_scope_single"_s, u"This preflight covers one shot group only."_s);
    if (retake && groupId.is_null())
        return FakeResponse::error(400, u"invalid_body"_s, u"A retake names its group."_s);
    Json jobs = Json::array();
    for (const Json &group : listOf(board.workspace, "groups")) {
        if (!groupId.is_null() && valueOf(group, "id") != groupId)
            continue;
        Json job = Json({{"id", "production-job-" + std::to_string(++m_serial)},
                         {"generationGroupId", valueOf(group, "id")},
                         {"status", "queued"}});
        // Each job goes to the front of the stored list but to the end of the reply. For groups 1
        // and 2 the reply lists 1, 2 and the workspace lists 2, 1.
        board.production["jobs"].insert(board.production["jobs"].begin(), job);
        jobs.push_back(job);
    }
    return FakeResponse::json(Json({{"jobs", jobs}}), 202);
}

// Addresses of this service ("/api/...") made absolute for the host that asked.
Json StudioWorkflowStore::absolute(Json value, const QByteArray &host)
{
    // Walks down through the values of objects and arrays; keys are not changed. The value is
    // passed by copy, so the caller's original stays as it was.
    if (value.is_object() || value.is_array()) {
        for (Json &item : value)
            item = absolute(item, host);
        return value;
    }
    // Tests for the prefix at position 0, so a text that merely mentions "/api/" further on is
    // left alone, and so is an address that is already complete.
    if (value.is_string() && value.get<std::string>().rfind("/api/", 0) == 0)
        return "http://" + host.toStdString() + value.get<std::string>();
    return value;
}
