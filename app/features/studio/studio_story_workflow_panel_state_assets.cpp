/*
 * Stores values for the workflow panel; replacing the style preview emits changed(), marking a
 * refresh doesn't.
 */
#include "features/studio/studio_story_workflow_panel_state.h"

void StudioStoryWorkflowPanelState::markRefreshPending()
{
    m_refreshPending = true;
}

void StudioStoryWorkflowPanelState::setStylePreview(Json preview)
{
    m_stylePreview = std::move(preview);
    Q_EMIT changed();
}
