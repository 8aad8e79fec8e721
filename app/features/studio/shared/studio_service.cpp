/*
 * Sends the studio's HTTP requests as coroutines and turns the JSON answers into value types. A
 * call fills an ApiCallOptions, hands it to the ApiClient, awaits the response and parses either
 * the whole body or one object in it through requiredMap. Creating, deleting, adopting, generating
 * and saving a graph carry a fresh idempotency key, while updateProjectStage relies on the lock
 * version alone. The coroutines take their parameters by value, since they may still need them
 * after the caller's own arguments are gone. loadWorkspace is the one that joins several requests.
 */
#include "features/studio/shared/studio_service.h"

#include "features/studio/shared/studio_json.h"

#include "core/api/api_client.h"
#include "core/api/api_request_exception.h"
#include "core/api/encode_path_segment.h"

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kProjectsPath = u"/api/studio/projects"_s;
const QString kCanvasesPath = u"/api/studio/canvases"_s;

// The id is encoded as a single segment, so that a slash inside it does not add a level to the
// path.
QString projectPath(const QString &projectId)
{
    return kProjectsPath + u'/' + encodePathSegment(projectId);
}

QString canvasPath(const QString &canvasId)
{
    return kCanvasesPath + u'/' + encodePathSegment(canvasId);
}

// The object under key of the answer; anything else is a broken answer.
Json requiredMap(const HttpResponse &response, std::string_view key)
{
    // A null under the key is no object either, so {"project": null} fails just like an answer
    // without "project".
    const Json *value = JsonRead::find(response.json(), key);
    if (!value || !value->is_object())
        throw ApiRequestException(u"Studio returned an invalid response"_s);
    return *value;
}

// Shared by the project and canvas lists. An empty cursor is left out of the query altogether,
// which asks for the first page. The limit applies before loadProjectPage filters, so a page of 12
// from the server may reach the caller with fewer projects.
Json pageQuery(const QString &cursor)
{
    Json query = Json::object();
    query["status"] = "active";
    query["limit"] = 12;
    if (!cursor.isEmpty())
        query["cursor"] = cursor;
    return query;
}

// Gives null when the workspace has no such head, so adoptStoryCandidate still names all three
// heads in its body.
Json headId(const StudioStoryWorkspace &workspace, QStringView key)
{
    const std::optional<StudioRevisionHead> head = workspace.head(key);
    return head ? Json(head->id) : Json();
}

// A request that has ended, and when: the failure that came first in time is the one a
// joined load reports.
template <typename T> struct Settled
{
    // settle fills either value or failure, so value may be read only once failure is known to be
    // null.
    std::optional<T> value;
    std::exception_ptr failure;
    // Place in the count shared by the joined requests: 0 for the one that ended first, whether it
    // succeeded or failed.
    int order = 0;
};

// Awaits the task and stores its exception instead of letting it out, so one failed request does
// not end the join while others are still running. The counter is held by shared_ptr and so lives
// as long as any task that counts on it.
template <typename T>
QCoro::Task<Settled<T>> settle(QCoro::Task<T> task, std::shared_ptr<int> endings)
{
    Settled<T> settled;
    try {
        settled.value = co_await std::move(task);
    } catch (...) {
        settled.failure = std::current_exception();
    }
    // Counted only after the await has ended. The counter is a plain int, so the joined tasks must
    // all resume on one thread.
    settled.order = (*endings)++;
    co_return settled;
}

} // namespace

// The client is held by reference and must outlive the service.
StudioService::StudioService(ApiClient &apiClient, StudioKeySource keys)
    : m_apiClient(apiClient), m_keys(std::move(keys))
{}

QCoro::Task<StudioWorkspace> StudioService::loadWorkspace()
{
    const auto endings = std::make_shared<int>(0);
    const QString modesPath = u"/api/studio/creation-modes"_s;
    ApiCallOptions modesOptions;
    // A QCoro task starts running when it is created, so all three requests are under way before
    // the first co_await below. Awaiting them in a fixed order therefore does not put them in
    // sequence, and it has no say in which failure is reported.
    QCoro::Task<HttpResponse> modesRequest = m_apiClient.get(modesPath, std::move(modesOptions));
    QCoro::Task<StudioProjectPage> projectsRequest = loadProjectPage();
    QCoro::Task<StudioCanvasPage> canvasesRequest = loadCanvasPage();
    QCoro::Task<Settled<HttpResponse>> modesTask = settle(std::move(modesRequest), endings);
    QCoro::Task<Settled<StudioProjectPage>> projectsTask =
        settle(std::move(projectsRequest), endings);
    QCoro::Task<Settled<StudioCanvasPage>> canvasesTask =
        settle(std::move(canvasesRequest), endings);
    const Settled<HttpResponse> modes = co_await std::move(modesTask);
    const Settled<StudioProjectPage> projects = co_await std::move(projectsTask);
    const Settled<StudioCanvasPage> canvases = co_await std::move(canvasesTask);

    std::exception_ptr failure;
    int failureOrder = 0;
    // Keeps the failure with the lowest order. If modes failed with order 2 and projects with
    // order 0, modes is taken first and then replaced, because 0 < 2. A request that succeeded has
    // a null candidate and is passed over.
    const auto consider = [&failure, &failureOrder](std::exception_ptr candidate, int order) {
        if (candidate && (!failure || order < failureOrder)) {
            failure = candidate;
            failureOrder = order;
        }
    };
    consider(modes.failure, modes.order);
    consider(projects.failure, projects.order);
    consider(canvases.failure, canvases.order);
    if (failure)
        std::rethrow_exception(failure);

    // No failure was recorded, so all three values are set and can be dereferenced.
    StudioWorkspace workspace;
    workspace.modes = StudioJson::records<StudioCreationMode>(modes.value->json(), "modes");
    workspace.projects = projects.value->projects;
    workspace.nextProjectCursor = projects.value->nextCursor;
    workspace.canvases = canvases.value->canvases;
    workspace.nextCanvasCursor = canvases.value->nextCursor;
    co_return workspace;
}

QCoro::Task<StudioProjectPage> StudioService::loadProjectPage()
{
    return loadProjectPage(QString());
}

QCoro::Task<StudioProjectPage> StudioService::loadProjectPage(QString cursor)
{
    ApiCallOptions options;
    options.queryParameters = pageQuery(cursor);
    QCoro::Task<HttpResponse> request = m_apiClient.get(kProjectsPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    StudioProjectPage page = StudioProjectPage::fromJson(response.json());
    // Other modes and the novel hub's stories have pages of their own; the cursor stays the
    // server's, so a short page may still have a next one.
    page.projects.removeIf([](const StudioProject &project) {
        // Either test is enough to drop a project: one with mode "story_creation" still goes when
        // its hubTab is "ai_novel".
        return project.creationMode != u"story_creation" ||
               JsonRead::string(project.metadata, "hubTab") == u"ai_novel";
    });
    co_return page;
}

QCoro::Task<StudioCanvasPage> StudioService::loadCanvasPage()
{
    return loadCanvasPage(QString());
}

QCoro::Task<StudioCanvasPage> StudioService::loadCanvasPage(QString cursor)
{
    ApiCallOptions options;
    options.queryParameters = pageQuery(cursor);
    QCoro::Task<HttpResponse> request = m_apiClient.get(kCanvasesPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    // Canvases are passed on unfiltered, unlike projects.
    co_return StudioCanvasPage::fromJson(response.json());
}

QCoro::Task<StudioProject> StudioService::createStoryProject(QString title)
{
    Json body = Json::object();
    // Blanks are cut at both ends, so a title of spaces goes out as an empty string.
    body["title"] = title.trimmed();
    body["creationMode"] = "story_creation";
    ApiCallOptions options;
    options.data = std::move(body);
    options.headers = keyHeaders(u"studio-project");
    QCoro::Task<HttpResponse> request = m_apiClient.post(kProjectsPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StudioProject::fromJson(requiredMap(response, "project"));
}

QCoro::Task<StudioCanvas> StudioService::createCanvas(QString languageCode,
                                                      StudioCanvasTemplate canvasTemplate,
                                                      QString title)
{
    Json body = Json::object();
    body["title"] = title.trimmed();
    body["template"] = studioCanvasTemplateApiValue(canvasTemplate);
    // Only the exact code "zh" matches; "zh-CN" or "ZH" is sent as "en".
    body["locale"] = languageCode == u"zh" ? "zh" : "en";
    ApiCallOptions options;
    options.data = std::move(body);
    options.headers = keyHeaders(u"studio-canvas");
    QCoro::Task<HttpResponse> request = m_apiClient.post(kCanvasesPath, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StudioCanvas::fromJson(requiredMap(response, "canvas"));
}

QCoro::Task<> StudioService::deleteCanvas(QString canvasId)
{
    ApiCallOptions options;
    options.headers = keyHeaders(u"studio-canvas-delete");
    QCoro::Task<HttpResponse> request =
        m_apiClient.deleteResource(canvasPath(canvasId), std::move(options));
    // The response is not read: the delete has succeeded when the await ends without an exception.
    co_await std::move(request);
}

QCoro::Task<> StudioService::deleteProject(QString projectId)
{
    ApiCallOptions options;
    options.headers = keyHeaders(u"studio-project-delete");
    QCoro::Task<HttpResponse> request =
        m_apiClient.deleteResource(projectPath(projectId), std::move(options));
    co_await std::move(request);
}

QCoro::Task<StudioProjectDeletionSummary>
StudioService::loadProjectDeletionSummary(QString projectId)
{
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request =
        m_apiClient.get(projectPath(projectId) + u"/deletion-summary"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StudioProjectDeletionSummary::fromJson(requiredMap(response, "summary"));
}

QCoro::Task<StudioProject> StudioService::loadProject(QString projectId)
{
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(projectPath(projectId), std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StudioProject::fromJson(requiredMap(response, "project"));
}

QCoro::Task<StudioProject> StudioService::updateProjectStage(StudioProject project,
                                                             QString stageKey,
                                                             QString substageKey,
                                                             std::optional<Json> metadataPatch)
{
    // No key: the lock version is this write's guard.
    Json body = Json::object();
    body["stageKey"] = stageKey;
    // Sent even when empty, as an empty string.
    body["substageKey"] = substageKey;
    // Taken from the project passed in, so a caller making several updates must pass the project
    // returned by the previous one; an older copy names a stale version and is refused.
    body["expectedLockVersion"] = project.lockVersion;
    // Without a patch the key is absent from the body, not null.
    if (metadataPatch)
        body["metadataPatch"] = *metadataPatch;
    ApiCallOptions options;
    options.data = std::move(body);
    QCoro::Task<HttpResponse> request =
        m_apiClient.patch(projectPath(project.id), std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StudioProject::fromJson(requiredMap(response, "project"));
}

QCoro::Task<StudioStoryWorkspace> StudioService::loadStoryWorkspace(QString projectId)
{
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request =
        m_apiClient.get(projectPath(projectId) + u"/story-workspace"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StudioStoryWorkspace::fromJson(response.json());
}

QCoro::Task<> StudioService::adoptStoryCandidate(QString candidateId,
                                                 QString projectId,
                                                 StudioStoryWorkspace workspace)
{
    // The expected heads come from the workspace the caller holds and are not loaded anew.
    // Fetching them here would defeat the check, since they would then match the server's current
    // heads instead of the ones the caller worked from.
    Json body = Json::object();
    body["expectedStoryPlanHead"] = headId(workspace, u"story.plan");
    body["expectedStoryFullHead"] = headId(workspace, u"story.full");
    body["expectedScriptHead"] = headId(workspace, u"story.script");
    ApiCallOptions options;
    options.data = std::move(body);
    options.headers = keyHeaders(u"studio-story-adopt");
    const QString path = projectPath(projectId) + u"/story-candidates/"_s +
                         encodePathSegment(candidateId) + u"/adopt"_s;
    QCoro::Task<HttpResponse> request = m_apiClient.post(path, std::move(options));
    co_await std::move(request);
}

QCoro::Task<StudioStoryGenerationJob>
StudioService::generateStory(std::optional<QString> expectedSourceHeadRevisionId,
                             StudioStoryGenerationInput input,
                             QString projectId)
{
    // Made once and used in both the body and the header; a second idempotencyKey call would give
    // one command two different keys.
    const QString key = m_keys.idempotencyKey(u"studio-story-generate");
    Json body = Json::object();
    body["sourceText"] = input.sourceText.trimmed();
    if (input.model)
        body["model"] = *input.model;
    body["sourceType"] = input.sourceType;
    body["aspectRatio"] = input.aspectRatio;
    body["videoResolution"] = input.videoResolution;
    body["contentLocale"] = input.contentLocale;
    body["idempotencyKey"] = key;
    // Unlike the optional inputs around it, this key is sent even without a value, as null, which
    // tells the server that no head is expected.
    body["expectedSourceHeadRevisionId"] =
        expectedSourceHeadRevisionId ? Json(*expectedSourceHeadRevisionId) : Json();
    if (input.targetDurationSeconds)
        body["targetDurationSeconds"] = *input.targetDurationSeconds;
    // Trimming comes before the emptiness test, so an audience of blanks is left out of the body;
    // genre is handled alike.
    if (const QString audience = input.audience.trimmed(); !audience.isEmpty())
        body["audience"] = audience;
    if (const QString genre = input.genre.trimmed(); !genre.isEmpty())
        body["genre"] = genre;
    ApiCallOptions options;
    options.data = std::move(body);
    options.headers = HttpHeaders{{u"idempotency-key"_s, key}};
    QCoro::Task<HttpResponse> request = m_apiClient.post(
        projectPath(projectId) + u"/commands/generate-story"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    // The answer describes a job; its later state is read with loadStoryGenerationJob, using the
    // job's id and the same project id.
    co_return StudioStoryGenerationJob::fromJson(requiredMap(response, "job"));
}

QCoro::Task<StudioStoryGenerationJob> StudioService::loadStoryGenerationJob(QString jobId,
                                                                            QString projectId)
{
    ApiCallOptions options;
    // Each id is encoded by itself, so the slashes written here keep separating the segments.
    const QString path =
        projectPath(projectId) + u"/story-generation-jobs/"_s + encodePathSegment(jobId);
    QCoro::Task<HttpResponse> request = m_apiClient.get(path, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StudioStoryGenerationJob::fromJson(requiredMap(response, "job"));
}

QCoro::Task<StudioCanvasGraph> StudioService::loadCanvasGraph(QString canvasId)
{
    ApiCallOptions options;
    QCoro::Task<HttpResponse> request = m_apiClient.get(canvasPath(canvasId), std::move(options));
    const HttpResponse response = co_await std::move(request);
    // The graph is read from the whole body, not from under a key, so requiredMap has no part
    // here.
    co_return StudioCanvasGraph::fromJson(response.json());
}

QCoro::Task<StudioCanvasGraph> StudioService::saveCanvasGraph(StudioCanvasGraph graph)
{
    ApiCallOptions options;
    // The body holds the complete graph, not a difference, so a node missing from the argument is
    // missing from the save. Continue from the returned graph, since its canvas carries the lock
    // version that the next save has to name.
    options.data = canvasGraphBody(graph);
    options.headers = keyHeaders(u"studio-canvas-graph");
    QCoro::Task<HttpResponse> request =
        m_apiClient.put(canvasPath(graph.canvas.id) + u"/graph"_s, std::move(options));
    const HttpResponse response = co_await std::move(request);
    co_return StudioCanvasGraph::fromJson(response.json());
}

// Builds a new service on each call from this one's client and key source, so a key source
// replaced in a test applies there too.
StudioWorkflowService StudioService::workflow() const
{
    return StudioWorkflowService(m_apiClient, m_keys);
}

Json StudioService::canvasGraphBody(const StudioCanvasGraph &graph)
{
    // Starts as an array because a default Json is null: a graph without nodes must send [], and
    // the same goes for edges.
    Json nodes = Json::array();
    for (const StudioCanvasNode &node : graph.nodes)
        nodes.push_back(node.toJson());
    Json edges = Json::array();
    for (const StudioCanvasEdge &edge : graph.edges)
        edges.push_back(edge.toJson());
    Json body = Json::object();
    body["nodes"] = std::move(nodes);
    body["edges"] = std::move(edges);
    body["viewport"] = graph.canvas.viewport.toJson();
    body["expectedLockVersion"] = graph.canvas.lockVersion;
    return body;
}

HttpHeaders StudioService::keyHeaders(QStringView prefix) const
{
    // Made once per call: every attempt of the call sends this same map.
    return HttpHeaders{{u"idempotency-key"_s, m_keys.idempotencyKey(prefix)}};
}
