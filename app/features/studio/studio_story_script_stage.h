#pragma once

#include "features/studio/shared/studio_story_workspace.h"
#include "features/studio/studio_story_stage_parts.h"

#include "platform/scope_follower.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;
class SegmentedSelector;
class StudioStoryCreativeInput;
class StudioStoryWorkspacePageState;

// The Script stage: the upload and model buttons, the place of the script editing actions,
// the stage header, the card of a running generation, the three sections' selector and the
// chosen section (input, story plan, scenes).
class StudioStoryScriptStage : public QWidget
{
    Q_OBJECT

public:
    explicit StudioStoryScriptStage(StudioStoryWorkspacePageState &state,
                                    QWidget *parent = nullptr);

    // The empty column where the script editing actions go ("studio-story-script-actions").
    QVBoxLayout *scriptActionsSlot() const { return m_actionsColumn; }
    StudioStoryCreativeInput *creativeInput() const { return m_input; }
    SegmentedSelector *sections() const { return m_sections; }

    void refresh();

private:
    void refreshTexts();
    void rebuildPlan(const StudioStoryWorkspace &workspace);
    void rebuildScenes(const StudioStoryWorkspace &workspace);

    StudioStoryWorkspacePageState &m_state;
    StudioStoryEmptyCard m_noData;
    QWidget *m_content = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_model = nullptr;
    QWidget *m_actions = nullptr;
    QVBoxLayout *m_actionsColumn = nullptr;
    StudioStoryStageHeader m_header;
    StudioStoryStatusCard m_generating;
    SegmentedSelector *m_sections = nullptr;
    StudioStoryCreativeInput *m_input = nullptr;
    QWidget *m_planHolder = nullptr;
    QWidget *m_scenesHolder = nullptr;
    QPointer<QWidget> m_plan;
    QPointer<QWidget> m_scenes;
    QPointer<QPushButton> m_adopt;
    QPointer<QPushButton> m_openScenes;
    QPointer<QPushButton> m_continue;
    // The workspace the plan and scenes views were built from, and in which language.
    std::optional<StudioStoryWorkspace> m_shown;
    bool m_shownChinese = false;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
