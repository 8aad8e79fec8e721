#pragma once

#include "features/studio/studio_story_workflow_panel_state.h"

#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class StudioAssetsStageView;
class StudioFilmStageView;
class StudioStoryboardStageView;

// The server-driven view of a story project's assets, storyboard and film stages over its
// state: an error card with "Reload", a spinner while loading, the stage's sections, a bar
// while an action runs and the continue button when the page gives one.
class StudioStoryWorkflowPanel : public QWidget
{
    Q_OBJECT

public:
    explicit StudioStoryWorkflowPanel(StudioStoryWorkflowPanelInputs inputs,
                                      QWidget *parent = nullptr);
    ~StudioStoryWorkflowPanel() override;

    StudioStoryWorkflowPanelState &state() { return *m_state; }
    // A new record of the same project only updates; another id or stage reloads.
    void setProject(const StudioProject &project, const QString &stage);

    // A tonal action button at the start of its line, disabled while busy, while a write
    // awaits its reload or when enabled says no; pressing it runs action as a panel action.
    QWidget *button(const QString &label,
                    StudioStoryWorkflowPanelState::Action action,
                    std::function<bool()> enabled,
                    char32_t icon,
                    const QString &key,
                    QWidget *parent);
    // Enabled state of every control that follows busy and the stage's flags.
    void refreshControls();

private:
    void refresh();
    void refreshStage();

    std::unique_ptr<StudioStoryWorkflowPanelState> m_state;
    struct PanelButton
    {
        QPointer<QPushButton> button;
        std::function<bool()> enabled;
    };
    QList<PanelButton> m_buttons;
    QWidget *m_errorCard = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_reload = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_stageBody = nullptr;
    StudioFilmStageView *m_film = nullptr;
    StudioStoryboardStageView *m_storyboard = nullptr;
    StudioAssetsStageView *m_assets = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_continue = nullptr;
    QVBoxLayout *m_column = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refresh(); })};
};
