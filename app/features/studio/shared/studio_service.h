#pragma once

#include "features/studio/shared/studio_canvas.h"
#include "features/studio/shared/studio_canvas_graph.h"
#include "features/studio/shared/studio_canvas_page.h"
#include "features/studio/shared/studio_canvas_template.h"
#include "features/studio/shared/studio_key_source.h"
#include "features/studio/shared/studio_project.h"
#include "features/studio/shared/studio_project_deletion_summary.h"
#include "features/studio/shared/studio_project_page.h"
#include "features/studio/shared/studio_story_generation_input.h"
#include "features/studio/shared/studio_story_generation_job.h"
#include "features/studio/shared/studio_story_workspace.h"
#include "features/studio/shared/studio_workflow_service.h"
#include "features/studio/shared/studio_workspace.h"

#include "core/http/http_headers.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ApiClient;

// The studio's client of story projects, canvases and the story workspace under
// "/api/studio/". Its writes carry an idempotency key made once per call, so the client's
// repeats of one call share it and two calls never do; conflicts of lock versions and
// expected heads come back as the server's failures. It keeps no state besides the client.
class StudioService
{
public:
    explicit StudioService(ApiClient &apiClient, StudioKeySource keys = StudioKeySource::system());

    // The creation modes and the first pages of projects and canvases, loaded side by side;
    // fails with the failure that came first once all three have ended.
    QCoro::Task<StudioWorkspace> loadWorkspace();
    // Active story projects (without the novel hub's), and the server's next cursor even when
    // the filter left the page short. An empty cursor asks for the first page.
    QCoro::Task<StudioProjectPage> loadProjectPage();
    QCoro::Task<StudioProjectPage> loadProjectPage(QString cursor);
    QCoro::Task<StudioCanvasPage> loadCanvasPage();
    QCoro::Task<StudioCanvasPage> loadCanvasPage(QString cursor);

    QCoro::Task<StudioProject> createStoryProject(QString title);
    // languageCode "zh" makes a Chinese canvas, every other an English one.
    QCoro::Task<StudioCanvas>
    createCanvas(QString languageCode, StudioCanvasTemplate canvasTemplate, QString title);
    QCoro::Task<> deleteCanvas(QString canvasId);
    QCoro::Task<> deleteProject(QString projectId);
    QCoro::Task<StudioProjectDeletionSummary> loadProjectDeletionSummary(QString projectId);

    QCoro::Task<StudioProject> loadProject(QString projectId);
    // Guarded by the project's lock version; the answer carries the next one.
    QCoro::Task<StudioProject> updateProjectStage(StudioProject project,
                                                  QString stageKey,
                                                  QString substageKey,
                                                  std::optional<Json> metadataPatch);

    QCoro::Task<StudioStoryWorkspace> loadStoryWorkspace(QString projectId);
    // Names the heads the candidate was made against; the server refuses stale ones.
    QCoro::Task<>
    adoptStoryCandidate(QString candidateId, QString projectId, StudioStoryWorkspace workspace);
    QCoro::Task<StudioStoryGenerationJob>
    generateStory(std::optional<QString> expectedSourceHeadRevisionId,
                  StudioStoryGenerationInput input,
                  QString projectId);
    QCoro::Task<StudioStoryGenerationJob> loadStoryGenerationJob(QString jobId, QString projectId);

    QCoro::Task<StudioCanvasGraph> loadCanvasGraph(QString canvasId);
    // Guarded by the canvas's lock version; the answer is the saved graph.
    QCoro::Task<StudioCanvasGraph> saveCanvasGraph(StudioCanvasGraph graph);

    // The generic client of the studio's other resources, on the same API client.
    StudioWorkflowService workflow() const;

    // The body of a graph save: nodes, edges, viewport, expected lock version.
    static Json canvasGraphBody(const StudioCanvasGraph &graph);

private:
    HttpHeaders keyHeaders(QStringView prefix) const;

    ApiClient &m_apiClient;
    StudioKeySource m_keys;
};
