/*
 * Answers the studio's project, canvas and asset requests from memory, so that writes are visible
 * to later reads. A request goes from the registered handler to StudioStores, which picks or makes
 * the organisation's StudioStore, and from there through answer(), which locks and replays, to
 * route() and the handler for its first path segment. The fixtures' GET bodies are read once, by
 * seed(), as starting state; after that the pages, graphs, workspaces and jobs held in the store
 * are what requests read and change. Generated stories move forward only when their job is polled,
 * and saves are guarded by lock versions.
 */
#include "dev_service/studio.h"
#include "dev_service/studio_assets.h"
#include "dev_service/studio_script_edits.h"
#include "dev_service/studio_story.h"
#include "dev_service/studio_workflow.h"

#include "dev_service_fixtures.h"
#include "fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <memory>

using Json = nlohmann::ordered_json;
using namespace Qt::StringLiterals;

namespace {

const QString kProjects = u"/api/studio/projects"_s;
const QString kCanvases = u"/api/studio/canvases"_s;
const QString kAssets = u"/api/studio/assets"_s;

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// "now-45s", "now-3h", "now-2d" as that moment before now; other values as they are.
void resolveRelativeTimes(Json &json)
{
    // The pattern is anchored at both ends, so a sentence that merely contains "now-3h" is left
    // alone.
    static const QRegularExpression relative(u"^now-(\\d+)([smhd])$"_s);
    if (json.is_object() || json.is_array()) {
        // The loop takes references, so nested values are rewritten in place; for an object it
        // visits the values and leaves the keys.
        for (Json &value : json)
            resolveRelativeTimes(value);
        return;
    }
    if (!json.is_string())
        return;
    const QRegularExpressionMatch match =
        relative.match(QString::fromStdString(json.get<std::string>()));
    if (!match.hasMatch())
        return;
    const qint64 count = match.captured(1).toLongLong();
    const QChar unit = match.captured(2).front();
    // The pattern lets only s, m, h and d through, so the last branch can only be days. "now-3h"
    // gives 3 * 3600 = 10800 seconds, "now-2d" gives 2 * 86400 = 172800.
    const qint64 seconds = unit == u's'   ? count
                           : unit == u'm' ? count * 60
                           : unit == u'h' ? count * 3600
                                          : count * 86400;
    // Whole seconds in UTC, while nowText() writes milliseconds too; code that compares the two as
    // strings has to allow for that.
    json = QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODate).toStdString();
}

// Lenient lookup: a missing key, a value that is not a string and a json that is no object all
// give an empty string, so callers can't tell these cases from a stored "".
QString text(const Json &json, const char *key)
{
    // For a non-object, found is just end(); is_object() is tested again below before found is
    // dereferenced.
    const auto found = json.is_object() ? json.find(key) : json.end();
    return json.is_object() && found != json.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// Returns a copy, or an empty object when the key is missing or holds another type. Changing the
// result does not change json, so writers go through operator[] instead.
Json object(const Json &json, const char *key)
{
    const auto found = json.is_object() ? json.find(key) : json.end();
    return json.is_object() && found != json.end() && found->is_object() ? *found : Json::object();
}

// Like object(), a copy with an empty fallback, which lets callers loop over the result without
// checking the type first.
Json array(const Json &json, const char *key)
{
    const auto found = json.is_object() ? json.find(key) : json.end();
    return json.is_object() && found != json.end() && found->is_array() ? *found : Json::array();
}

// The decoded segments of the request's path below "/api/studio/".
QStringList segmentsOf(const RecordedRequest &request)
{
    // The query is cut off first, and the path is split before it is decoded, so an id containing
    // an encoded slash (%2F) stays one segment.
    const QByteArray path = request.target.split('?').constFirst();
    QStringList segments;
    for (const QByteArray &segment : path.split('/'))
        segments.append(QUrl::fromPercentEncoding(segment));
    // "", "api", "studio", ...
    return segments.mid(3);
}

// Used for stale lock versions, a stale story plan head and projects that may not be deleted, so a
// client sees the same error code for all three.
FakeResponse conflict(const QString &message)
{
    return FakeResponse::error(409, u"studio_lock_conflict"_s, message);
}

FakeResponse notFound(const RecordedRequest &request)
{
    return FakeResponse::error(
        404, u"not_found"_s, u"No studio record for %1 %2"_s.arg(request.method, request.path));
}

// The studio of one organisation. answer() takes m_mutex and the private methods rely on that
// without locking themselves; as QMutex is not recursive, none of them may call answer(). seed()
// takes no lock and has to finish before other threads can reach the store.
class StudioStore
{
public:
    void seed(const DevServiceFixtures &fixtures);
    FakeResponse answer(const RecordedRequest &request);

private:
    // A page as the cursor that asks for it gets it; the first page has an empty cursor.
    struct Page
    {
        QString cursor;
        // Sent back as it stands in the seed; null when the seed names no further page.
        Json nextCursor;
        QList<Json> items;
    };
    // A story generation run. No timer drives it: pollJob() counts the polls and derives the
    // status from them, which keeps the timing the same on each run.
    struct Job
    {
        // Checked on polling, so a job can only be read through the project it belongs to.
        QString projectId;
        // The job as clients see it. The workspace's "storyGenerationJobs" holds a second copy,
        // whose status pollJob() has to keep in step.
        Json record;
        int polls = 0;
        // "succeeded", or how a seeded job ends instead ("failed").
        QString outcome = QStringLiteral("succeeded");
    };

    FakeResponse route(const RecordedRequest &request, const QStringList &segments);
    FakeResponse projects(const RecordedRequest &request, const QStringList &segments);
    FakeResponse canvases(const RecordedRequest &request, const QStringList &segments);
    FakeResponse page(const QList<Page> &pages, const RecordedRequest &request, const char *key);
    FakeResponse updateStage(Json &project, const Json &body);
    FakeResponse adopt(const QString &projectId, const QString &candidateId, const Json &body);
    FakeResponse generateStory(const QString &projectId, const Json &body);
    FakeResponse pollJob(const QString &projectId, const QString &jobId);
    // A seeded workspace's unfinished jobs run on over polls; "jobOutcomes" beside its
    // "workspace" names the ones that fail.
    void seedJobs(const QString &projectId, const Json &body);
    FakeResponse uploadSource(const QString &projectId, const RecordedRequest &request);
    FakeResponse saveGraph(Json &canvas, const Json &body);
    Json graphOf(const Json &canvas) const;
    // A grid of count nodes of every type, each joined to the next.
    static void generateGraph(Json &graph, int count);
    // The pointer leads into the page's list, so it is valid only until items are added to or
    // removed from that list.
    Json *find(QList<Page> &pages, const QString &id);
    bool remove(QList<Page> &pages, const QString &id);
    // One counter serves all prefixes: the first project made may be "project-1" and the next
    // source "source-2". Numbers are thus not consecutive within one kind.
    QString nextId(const QString &prefix) { return u"%1-%2"_s.arg(prefix).arg(++m_serial); }

    QMutex m_mutex;
    QList<Page> m_projectPages;
    QList<Page> m_canvasPages;
    // Canvas id to {"nodes", "edges"}.
    QHash<QString, Json> m_graphs;
    // Canvases whose lock version moves on after their first load.
    QSet<QString> m_contested;
    // Project id to the "workspace" of its story workspace.
    QHash<QString, Json> m_workspaces;
    // Project id to the seeded "summary" of its deletion summary; projects created later have no
    // entry.
    QHash<QString, Json> m_summaries;
    QHash<QString, Job> m_jobs;
    // Method, target and key of a write to its first answer.
    QHash<QString, FakeResponse> m_replays;
    int m_serial = 0;
    StudioWorkflowStore m_workflow;
    StudioAssetsStore m_assets;
};

// Turns the fixtures' GET routes into state. Only the first response of a route counts, and the
// shape of the path decides which map or page list it fills; other paths are passed over here.
void StudioStore::seed(const DevServiceFixtures &fixtures)
{
    m_workflow.seed(fixtures);
    for (const DevServiceRoute &route : fixtures.routes()) {
        if (route.method != u"GET" || route.responses.isEmpty())
            continue;
        // With exceptions switched off, a body that does not parse becomes a discarded value,
        // which is_object() rejects, so one malformed body does not stop the seeding.
        Json body = Json::parse(route.responses.constFirst().body.toStdString(), nullptr, false);
        if (!body.is_object())
            continue;
        // Done before anything is copied out of body, so the stored items, workspaces and
        // summaries all carry real times.
        resolveRelativeTimes(body);
        // Stays empty when the route matches on no "cursor" query, which marks the first page.
        QString cursor;
        for (const auto &[name, value] : route.match.query) {
            if (name == u"cursor")
                cursor = value;
        }
        // "/api/studio/canvases/c1" splits into "", "api", "studio", "canvases", "c1", and mid(3)
        // leaves "canvases", "c1".
        const QStringList segments = route.path.split(u'/').mid(3);
        if (route.path == kProjects || route.path == kCanvases) {
            const bool projects = route.path == kProjects;
            Page page{.cursor = cursor, .nextCursor = body.value("nextCursor", Json())};
            for (const Json &item : array(body, projects ? "projects" : "canvases"))
                page.items.append(item);
            (projects ? m_projectPages : m_canvasPages).append(std::move(page));
        } else if (segments.size() == 2 && segments[0] == u"canvases") {
            Json graph = Json::object();
            graph["nodes"] = array(body, "nodes");
            graph["edges"] = array(body, "edges");
            // Adds to the nodes and edges the seed lists itself; the default of 0 adds nothing.
            generateGraph(graph, body.value("generatedNodes", 0));
            m_graphs.insert(segments[1], graph);
            if (body.value("lockMovesAfterFirstLoad", false))
                m_contested.insert(segments[1]);
        } else if (segments.size() == 3 && segments[2] == u"story-workspace") {
            m_workspaces.insert(segments[1], object(body, "workspace"));
            seedJobs(segments[1], body);
        } else if (segments.size() == 3 && segments[2] == u"deletion-summary") {
            m_summaries.insert(segments[1], object(body, "summary"));
        }
    }
    // Orders only by whether the cursor is empty, so the stable sort moves the first page to the
    // front and keeps the others in fixture order. New projects and canvases are prepended to
    // first(), which must therefore be the page without a cursor.
    const auto firstPageFirst = [](const Page &a, const Page &b) {
        return a.cursor.isEmpty() && !b.cursor.isEmpty();
    };
    std::stable_sort(m_projectPages.begin(), m_projectPages.end(), firstPageFirst);
    std::stable_sort(m_canvasPages.begin(), m_canvasPages.end(), firstPageFirst);
    // Guarantees that first() exists for later creations, and that listing an empty studio gives
    // an empty page rather than an "invalid_cursor" error.
    if (m_projectPages.isEmpty())
        m_projectPages.append(Page{});
    if (m_canvasPages.isEmpty())
        m_canvasPages.append(Page{});
}

FakeResponse StudioStore::answer(const RecordedRequest &request)
{
    // Held for the whole request, because handlers check state, such as a lock version, and then
    // change it; a second request in between would make that check worthless.
    const QMutexLocker locker(&m_mutex);
    const QByteArray key = request.header("idempotency-key");
    // The same key on another method or target counts as a new request. The body is not part of
    // it, so a repeat with a different body still gets the first answer.
    const QString replayKey =
        request.method + u' ' + QString::fromUtf8(request.target) + u' ' + QString::fromUtf8(key);
    if (!key.isEmpty() && m_replays.contains(replayKey))
        return m_replays.value(replayKey);
    FakeResponse response = route(request, segmentsOf(request));
    // Answers below 500 are kept, conflicts included, so a client that retries after a 409 needs a
    // new key. A 5xx is not kept, and the retry runs again.
    if (!key.isEmpty() && response.status < 500)
        m_replays.insert(replayKey, response);
    return response;
}

FakeResponse StudioStore::route(const RecordedRequest &request, const QStringList &segments)
{
    // value(0) gives an empty string for a path with no segments, where operator[] would be out of
    // range.
    if (segments.value(0) == u"projects")
        return projects(request, segments);
    if (segments.value(0) == u"canvases")
        return canvases(request, segments);
    // Reached by paths outside projects and canvases, such as the style presets. It gets the
    // workspaces of all projects, since no project id has been picked out here.
    if (std::optional<FakeResponse> assets = m_assets.globalAnswer(request, segments, m_workspaces))
        return *assets;
    return notFound(request);
}

FakeResponse
StudioStore::page(const QList<Page> &pages, const RecordedRequest &request, const char *key)
{
    const QString cursor = request.queryValue(u"cursor");
    for (const Page &page : pages) {
        if (page.cursor != cursor)
            continue;
        Json body = Json::object();
        // Set before the loop so that a page without items still sends an empty array under the
        // key.
        body[key] = Json::array();
        for (const Json &item : page.items)
            body[key].push_back(item);
        body["nextCursor"] = page.nextCursor;
        return FakeResponse::json(body);
    }
    return FakeResponse::error(400, u"invalid_cursor"_s, u"Unknown cursor"_s);
}

// Works from the shortest path to the longest: the list, then one project, then its parts. The
// project is looked up before any part is handled, so parts of an unknown or deleted project give
// 404.
FakeResponse StudioStore::projects(const RecordedRequest &request, const QStringList &segments)
{
    const Json body = request.json();
    if (segments.size() == 1) {
        if (request.method == u"GET")
            return page(m_projectPages, request, "projects");
        if (request.method != u"POST")
            return notFound(request);
        const QString now = nowText();
        Json project = Json::object();
        project["id"] = nextId(u"project"_s).toStdString();
        project["creationMode"] = body.value("creationMode", Json("story_creation"));
        project["status"] = "active";
        project["title"] = body.value("title", Json(""));
        project["lastStageKey"] = "source";
        project["lastSubstageKey"] = nullptr;
        project["lockVersion"] = 1;
        project["canDelete"] = true;
        project["createdAt"] = now.toStdString();
        project["updatedAt"] = now.toStdString();
        project["modeVersion"] = 1;
        project["metadata"] = Json::object();
        // Newest first, and always on the first page, so a client that reloads the list without a
        // cursor sees it.
        m_projectPages.first().items.prepend(project);
        // The empty lists and heads are there from the start because adopt(), generateStory() and
        // pollJob() insert into them or loop over them.
        m_workspaces.insert(QString::fromStdString(project["id"].get<std::string>()),
                            Json::parse(R"({"heads":{},"sourceMaterials":[],"scenes":[],
                                "assets":[],"candidates":[],"storyGenerationJobs":[]})"));
        return FakeResponse::json(Json({{"project", project}}), 201);
    }
    const QString id = segments[1];
    Json *project = find(m_projectPages, id);
    if (!project)
        return notFound(request);
    if (segments.size() == 2) {
        if (request.method == u"GET")
            return FakeResponse::json(Json({{"project", *project}}));
        if (request.method == u"PATCH")
            return updateStage(*project, body);
        if (request.method == u"DELETE") {
            // A project without a "canDelete" value counts as not deletable.
            if (project->value("canDelete", Json(false)) != true)
                return conflict(u"This project cannot be deleted."_s);
            // Leaves project pointing at a removed item, so it must not be used after this. The
            // project's jobs stay in m_jobs but can no longer be reached, since the lookup above
            // fails first.
            remove(m_projectPages, id);
            m_workspaces.remove(id);
            return FakeResponse::json(Json({{"deleted", true}}));
        }
        return notFound(request);
    }
    // Paths of one and two segments have all returned by now, so index 2 exists.
    const QString part = segments[2];
    if (request.method == u"GET" && segments.size() == 3 && part == u"story-workspace") {
        Json answer = Json::object();
        answer["project"] = *project;
        answer["workspace"] = m_workspaces.value(id, Json::object());
        return FakeResponse::json(answer);
    }
    if (request.method == u"GET" && segments.size() == 3 && part == u"deletion-summary") {
        Json summary = m_summaries.value(id, Json::object());
        // A seeded summary's own answer stands, even against the project's card.
        if (!summary.contains("canDelete"))
            summary["canDelete"] = project->value("canDelete", Json(false)) == true;
        // Fills only the gaps: a seeded count stays, a missing one becomes 0, so the answer always
        // has all four.
        for (const char *count : {"assetCount", "storyboardGroupCount", "videoCount", "filmCount"})
            summary[count] = summary.value(count, 0);
        return FakeResponse::json(Json({{"summary", summary}}));
    }
    if (request.method == u"POST" && segments.size() == 5 && part == u"story-candidates" &&
        segments[4] == u"adopt")
        return adopt(id, segments[3], body);
    if (request.method == u"POST" && segments.size() == 4 && part == u"commands" &&
        segments[3] == u"generate-story")
        return generateStory(id, body);
    if (request.method == u"GET" && segments.size() == 4 && part == u"story-generation-jobs")
        return pollJob(id, segments[3]);
    // From here on, handlers are offered the path below the project in turn, for example
    // "source-materials", "upload". An empty optional passes the request on and the first answer
    // wins, so the order matters where two of them accept the same path.
    if (std::optional<FakeResponse> assets =
            m_assets.answer(request, id, segments.mid(2), m_workspaces[id]))
        return *assets;
    if (std::optional<FakeResponse> storyboard =
            m_workflow.storyboardAnswer(request, id, segments.mid(2), m_workspaces.value(id)))
        return *storyboard;
    if (request.method == u"POST" && segments.size() == 4 && part == u"source-materials" &&
        segments[3] == u"upload")
        return uploadSource(id, request);
    if (m_workspaces.contains(id)) {
        // Lends the script edits this store's counter, so the ids they ask for can't repeat one
        // handed out by nextId() elsewhere.
        const StudioScriptEdits::NextId next = [this](const char *prefix) {
            return nextId(QString::fromLatin1(prefix)).toStdString();
        };
        if (std::optional<FakeResponse> edit =
                StudioScriptEdits::answer(request, m_workspaces[id], segments.mid(2), next))
            return *edit;
    }
    if (std::optional<FakeResponse> stage = m_workflow.answer(request, id, segments.mid(2)))
        return *stage;
    return notFound(request);
}

// Optimistic locking: the client sends the version it last read. A body without
// "expectedLockVersion" compares as null and is refused like a stale one, before anything is
// changed.
FakeResponse StudioStore::updateStage(Json &project, const Json &body)
{
    if (body.value("expectedLockVersion", Json()) != project["lockVersion"])
        return conflict(u"This project was changed elsewhere. Reload it and try again."_s);
    project["lastStageKey"] = body.value("stageKey", Json(""));
    project["lastSubstageKey"] = body.value("substageKey", Json());
    const Json patch = object(body, "metadataPatch");
    // A shallow merge: keys not in the patch stay, a nested object is replaced as a whole, and a
    // null is stored rather than removing the key.
    for (const auto &[key, value] : patch.items())
        project["metadata"][key] = value;
    // A client that saved with version 1 gets 2 back and has to send 2 next time.
    project["lockVersion"] = project["lockVersion"].get<qint64>() + 1;
    project["updatedAt"] = nowText().toStdString();
    return FakeResponse::json(Json({{"project", project}}));
}

// Makes a candidate's plan the current one and rebuilds the scenes and script from it. The checks
// come first, so a stale head or an unknown candidate leaves plan, scenes and script as they were.
FakeResponse
StudioStore::adopt(const QString &projectId, const QString &candidateId, const Json &body)
{
    Json &workspace = m_workspaces[projectId];
    Json &heads = workspace["heads"];
    // Null while no plan has been adopted, so the first adoption must send null or leave the field
    // out; later ones must name the id of the current head.
    const Json current = heads.contains("story.plan") ? heads["story.plan"]["id"] : Json();
    if (body.value("expectedStoryPlanHead", Json()) != current)
        return conflict(u"The story plan changed since this candidate was made."_s);
    for (Json &candidate : workspace["candidates"]) {
        if (text(candidate, "id") != candidateId)
            continue;
        candidate["status"] = "adopted";
        // Counts on from the head being replaced: without one, 0 makes the new head revision 1,
        // and the next adoption makes it 2.
        const qint64 revision =
            heads.contains("story.plan") ? heads["story.plan"].value("revisionNumber", 0) : 0;
        Json head = Json::object();
        head["id"] = nextId(u"plan-head"_s).toStdString();
        head["revisionNumber"] = revision + 1;
        head["content"] = object(object(candidate, "content"), "storyPlan");
        heads["story.plan"] = head;
        // The server writes the scene script from the adopted plan.
        workspace["scenes"] = StudioStoryDev::scenesFromPlan(head["content"], nextId(u"scene"_s));
        // The script has its own revision count, as its head may have moved on separately from the
        // plan's.
        const qint64 scriptRevision =
            heads.contains("story.script") ? heads["story.script"].value("revisionNumber", 0) : 0;
        Json script = Json::object();
        script["id"] = nextId(u"script-head"_s).toStdString();
        script["revisionNumber"] = scriptRevision + 1;
        script["content"] = Json({{"sceneCount", workspace["scenes"].size()}});
        heads["story.script"] = script;
        return FakeResponse::json(Json({{"candidate", candidate}}));
    }
    return FakeResponse::error(404, u"not_found"_s, u"No such candidate"_s);
}

// Only queues the work: the 202 answer carries a "queued" job, and the candidate appears once
// pollJob() has been called often enough.
FakeResponse StudioStore::generateStory(const QString &projectId, const Json &body)
{
    Job job{.projectId = projectId};
    job.record = Json::object();
    job.record["id"] = nextId(u"story-job"_s).toStdString();
    job.record["status"] = "queued";
    job.record["sourceText"] = body.value("sourceText", Json(""));
    job.record["errorCode"] = nullptr;
    job.record["errorMessage"] = nullptr;
    // A new direction of an existing candidate.
    if (body.contains("baseCandidateId")) {
        // The presence of this key is what later makes pollJob() build the plan with
        // directionPlan() instead of the default three beats.
        job.record["baseCandidateId"] = body["baseCandidateId"];
        job.record["directionBrief"] = body.value("directionBrief", Json(""));
        job.record["revisionIntensity"] = body.value("revisionIntensity", Json("light"));
    }
    const QString jobId = QString::fromStdString(job.record["id"].get<std::string>());
    // Newest first, the same order in which pollJob() adds candidates.
    m_workspaces[projectId]["storyGenerationJobs"].insert(
        m_workspaces[projectId]["storyGenerationJobs"].begin(), job.record);
    m_jobs.insert(jobId, job);
    return FakeResponse::json(Json({{"job", job.record}}), 202);
}

// Each call moves the job on. A queued job answers "running" to the first poll and its outcome to
// the second, when a successful one also leaves a candidate; a failed one leaves none.
FakeResponse StudioStore::pollJob(const QString &projectId, const QString &jobId)
{
    const auto found = m_jobs.find(jobId);
    if (found == m_jobs.end() || found->projectId != projectId)
        return FakeResponse::error(404, u"not_found"_s, u"No such job"_s);
    Job &job = *found;
    ++job.polls;
    // Read before the status is overwritten, since the check below needs to know whether the job
    // had already succeeded.
    const QString before = text(job.record, "status");
    const bool done = job.polls >= 2;
    job.record["status"] = done ? job.outcome.toStdString() : std::string("running");
    Json &workspace = m_workspaces[projectId];
    for (Json &listed : workspace["storyGenerationJobs"]) {
        if (text(listed, "id") == jobId)
            listed["status"] = job.record["status"];
    }
    // True only on the poll that completes the job. On a third poll before is already "succeeded",
    // so no second candidate is added.
    if (before != u"succeeded" && done && job.outcome == u"succeeded") {
        Json candidate = Json::object();
        candidate["id"] = nextId(u"candidate"_s).toStdString();
        candidate["status"] = "suggested";
        Json plan = Json::object();
        plan["logline"] = job.record["sourceText"];
        plan["beats"] = Json::array();
        for (const char *beat : {"Setup", "Turn", "Resolution"})
            plan["beats"].push_back(
                Json({{"title", beat}, {"summary", "The story's " + std::string(beat) + "."}}));
        if (job.record.contains("baseCandidateId"))
            plan = StudioScriptEdits::directionPlan(workspace, job.record);
        candidate["content"] = Json({{"storyPlan", plan}});
        candidate["metadata"] = Json({{"jobId", jobId.toStdString()}});
        workspace["candidates"].insert(workspace["candidates"].begin(), candidate);
    }
    return FakeResponse::json(Json({{"job", job.record}}));
}

void StudioStore::seedJobs(const QString &projectId, const Json &body)
{
    const Json outcomes = object(body, "jobOutcomes");
    for (const Json &record : array(object(body, "workspace"), "storyGenerationJobs")) {
        const QString status = text(record, "status");
        // Finished jobs stay in the workspace but don't enter m_jobs, so polling one of them gives
        // 404.
        if (status != u"queued" && status != u"leased" && status != u"running")
            continue;
        // The poll count starts at 0 whatever the seeded status, so even a job seeded as "running"
        // takes two polls to end.
        Job job{.projectId = projectId, .record = record};
        // The plan it leaves tells of the story's first source.
        for (const Json &material : array(object(body, "workspace"), "sourceMaterials")) {
            // Once a text is set, contains() is true and later materials are ignored; a
            // "sourceText" in the record itself wins over all of them.
            if (!job.record.contains("sourceText") && !text(material, "textContent").isEmpty())
                job.record["sourceText"] = material["textContent"];
        }
        const QString id = text(record, "id");
        // A job that "jobOutcomes" does not name keeps the default "succeeded".
        if (const QString outcome = text(outcomes, id.toUtf8().constData()); !outcome.isEmpty())
            job.outcome = outcome;
        m_jobs.insert(id, job);
    }
}

FakeResponse StudioStore::uploadSource(const QString &projectId, const RecordedRequest &request)
{
    const Json material = StudioStoryDev::uploadedMaterial(request, nextId(u"source"_s));
    // Appended at the end, unlike jobs and candidates, which go to the front.
    m_workspaces[projectId]["sourceMaterials"].push_back(material);
    Json answer = Json::object();
    answer["sourceMaterial"] = material;
    answer["textContent"] = material["textContent"];
    return FakeResponse::json(answer, 201);
}

FakeResponse StudioStore::canvases(const RecordedRequest &request, const QStringList &segments)
{
    const Json body = request.json();
    if (segments.size() == 1) {
        if (request.method == u"GET")
            return page(m_canvasPages, request, "canvases");
        if (request.method != u"POST")
            return notFound(request);
        const QString now = nowText();
        const Json canvasTemplate = body.value("template", Json("blank"));
        Json canvas = Json::object();
        canvas["id"] = nextId(u"canvas"_s).toStdString();
        canvas["projectId"] = nullptr;
        canvas["title"] = body.value("title", Json(""));
        canvas["status"] = "active";
        canvas["lockVersion"] = 1;
        canvas["canDelete"] = true;
        canvas["createdAt"] = now.toStdString();
        canvas["updatedAt"] = now.toStdString();
        canvas["metadata"] = {{"template", canvasTemplate},
                              {"locale", body.value("locale", Json("en"))}};
        canvas["viewport"] = {{"x", 0.0}, {"y", 0.0}, {"zoom", 0.9}};
        // A new canvas starts from the first seeded canvas of its template.
        Json graph = {{"nodes", Json::array()}, {"edges", Json::array()}};
        // as_const keeps the loop from detaching the list, which a range-for over a non-const
        // QList may do.
        for (const Page &page : std::as_const(m_canvasPages)) {
            for (const Json &seeded : page.items) {
                // The test for empty nodes ends the copying at the first match that has any; a
                // match with an empty graph is passed over and the search goes on. "blank" never
                // copies.
                if (canvasTemplate != "blank" &&
                    object(seeded, "metadata").value("template", Json()) == canvasTemplate &&
                    graph["nodes"].empty()) {
                    graph = m_graphs.value(text(seeded, "id"), graph);
                }
            }
        }
        m_graphs.insert(QString::fromStdString(canvas["id"].get<std::string>()), graph);
        m_canvasPages.first().items.prepend(canvas);
        return FakeResponse::json(Json({{"canvas", canvas}}), 201);
    }
    const QString id = segments[1];
    Json *canvas = find(m_canvasPages, id);
    if (!canvas)
        return notFound(request);
    if (segments.size() == 2 && request.method == u"GET") {
        // Built before the version moves. With version 1 stored, the client receives 1 while the
        // store goes to 2, so its first save is refused with a 409; remove() returns true only
        // once, so a reload then gets 2 and can save.
        const Json answer = graphOf(*canvas);
        // Someone else saves this canvas right after its first load.
        if (m_contested.remove(id))
            (*canvas)["lockVersion"] = (*canvas)["lockVersion"].get<qint64>() + 1;
        return FakeResponse::json(answer);
    }
    if (segments.size() == 2 && request.method == u"DELETE") {
        m_graphs.remove(id);
        // Ends the life of the item canvas points to; only id is used around it.
        remove(m_canvasPages, id);
        return FakeResponse::json(Json({{"deleted", true}}));
    }
    if (segments.size() == 3 && segments[2] == u"graph" && request.method == u"PUT")
        return saveGraph(*canvas, body);
    return notFound(request);
}

// Replaces the whole graph rather than merging: nodes or edges missing from the body are stored as
// empty lists. The version check works as in updateStage().
FakeResponse StudioStore::saveGraph(Json &canvas, const Json &body)
{
    if (body.value("expectedLockVersion", Json()) != canvas["lockVersion"])
        return conflict(u"This canvas was changed elsewhere. Reload it and try again."_s);
    Json graph = Json::object();
    graph["nodes"] = array(body, "nodes");
    graph["edges"] = array(body, "edges");
    m_graphs.insert(text(canvas, "id"), graph);
    canvas["viewport"] = object(body, "viewport");
    canvas["lockVersion"] = canvas["lockVersion"].get<qint64>() + 1;
    canvas["updatedAt"] = nowText().toStdString();
    // Answered after the changes, so the client gets the new lock version it needs for its next
    // save.
    return FakeResponse::json(graphOf(canvas));
}

void StudioStore::generateGraph(Json &graph, int count)
{
    static const char *const kTypes[] = {"text", "image", "video", "skill"};
    for (int i = 0; i < count; ++i) {
        const std::string id = "n" + std::to_string(i);
        const char *type = kTypes[i % 4];
        // Rows of 50, with types repeating every four nodes. Node 53 has type "image" (53 % 4 =
        // 1), x = 3 * 380 = 1140, y = 1 * 260 = 260 and the title "Node 54".
        graph["nodes"].push_back(
            {{"id", id},
             {"type", type},
             {"position", {{"x", (i % 50) * 380}, {"y", (i / 50) * 260}}},
             {"data", {{"kind", type}, {"title", "Node " + std::to_string(i + 1)}}}});
        // The last node has no successor, so count nodes get count - 1 edges: 3 nodes give e0 (n0
        // to n1) and e1 (n1 to n2).
        if (i + 1 < count) {
            graph["edges"].push_back({{"id", "e" + std::to_string(i)},
                                      {"source", id},
                                      {"target", "n" + std::to_string(i + 1)},
                                      {"role", "flow"},
                                      {"data", {{"role", "flow"}}}});
        }
    }
}

// A canvas listed in the seed without a graph of its own gets empty node and edge lists.
Json StudioStore::graphOf(const Json &canvas) const
{
    const Json graph = m_graphs.value(text(canvas, "id"), Json::object());
    Json answer = Json::object();
    answer["canvas"] = canvas;
    answer["nodes"] = array(graph, "nodes");
    answer["edges"] = array(graph, "edges");
    return answer;
}

// Looks through all pages, not just the first, and returns null when no item has the id.
Json *StudioStore::find(QList<Page> &pages, const QString &id)
{
    for (Page &page : pages) {
        for (Json &item : page.items) {
            if (text(item, "id") == id)
                return &item;
        }
    }
    return nullptr;
}

// Stops at the first page that held the id, and returns false when none did.
bool StudioStore::remove(QList<Page> &pages, const QString &id)
{
    for (Page &page : pages) {
        if (page.items.removeIf([&id](const Json &item) { return text(item, "id") == id; }) > 0)
            return true;
    }
    return false;
}

// One store per organisation ("x-org-id"), made on its first request: the seed for every
// organisation but Harbor Studio, whose studio starts empty.
class StudioStores
{
public:
    explicit StudioStores(const DevServiceFixtures &fixtures) : m_fixtures(fixtures) {}

    FakeResponse answer(const RecordedRequest &request)
    {
        const QString org = QString::fromUtf8(request.header("x-org-id"));
        std::shared_ptr<StudioStore> store;
        {
            // Guards only the map and the making of a store. It is released before the request is
            // answered, so a slow request in one organisation does not hold up the others.
            const QMutexLocker locker(&m_mutex);
            store = m_stores.value(org);
            if (!store) {
                store = std::make_shared<StudioStore>();
                // Seeded before it enters the map and under the lock, so simultaneous first
                // requests share one store and none sees it half filled.
                store->seed(org == u"org-harbor-studio" ? m_empty : m_fixtures);
                m_stores.insert(org, store);
            }
        }
        return store->answer(request);
    }

private:
    // A copy, because stores are seeded on an organisation's first request, which can come after
    // registerStudioDevService() has returned and the caller's fixtures are gone.
    const DevServiceFixtures m_fixtures;
    const DevServiceFixtures m_empty;
    QMutex m_mutex;
    QHash<QString, std::shared_ptr<StudioStore>> m_stores;
};

} // namespace

void registerStudioDevService(FakeService &service, const DevServiceFixtures &fixtures)
{
    // Has to come before the removals below, since serving afterwards would put the fixture routes
    // back.
    fixtures.serve(service);
    const auto store = std::make_shared<StudioStores>(fixtures);
    // The store answers for these paths; their fixture routes were only its seed.
    for (const DevServiceRoute &route : fixtures.routes()) {
        if (route.path.startsWith(kProjects) || route.path.startsWith(kCanvases))
            service.removeRoute(route.method, route.path);
    }
    // Captures the shared pointer by value, so the stores live as long as a route holds the
    // handler.
    const FakeService::Handler handler = [store](const RecordedRequest &request) {
        return store->answer(request);
    };
    // Registers the same handler for all five methods; which of them a path accepts is decided in
    // the store, where a project or canvas request that nothing takes ends in notFound().
    for (const char *method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
        service.route(method, kProjects + u'*', handler);
        service.route(method, kCanvases + u'*', handler);
        service.route(method, kAssets + u'*', handler);
        service.route(method, u"/api/studio/style-presets"_s, handler);
    }
}
