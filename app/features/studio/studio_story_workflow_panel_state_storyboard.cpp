/*
 * Takes over new storyboard values by move; the preflight and the requested model name emit
 * changed(), a new model list doesn't.
 */
#include "features/studio/studio_story_workflow_panel_state.h"

void StudioStoryWorkflowPanelState::setPreflight(Json preflight)
{
    m_preflight = std::move(preflight);
    Q_EMIT changed();
}

void StudioStoryWorkflowPanelState::setVideoModels(QList<Json> models)
{
    m_videoModels = std::move(models);
}

void StudioStoryWorkflowPanelState::setRequestedModelName(QString name)
{
    m_requestedModelName = std::move(name);
    Q_EMIT changed();
}
