#pragma once

#include "features/studio/studio_script_editing_actions_state.h"

#include "platform/scope_follower.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The Script stage's row of editing actions over its state: the last failure in the error
// colour, a wrapping row of outlined buttons ("Generate a new direction" only with a base
// candidate), all disabled while an action runs, and a bar under them meanwhile.
class StudioScriptEditingActions : public QWidget
{
    Q_OBJECT

public:
    explicit StudioScriptEditingActions(StudioScriptEditingActionsInputs inputs,
                                        QWidget *parent = nullptr);
    ~StudioScriptEditingActions() override;

    StudioScriptEditingActionsState &state() { return *m_state; }
    // The page's suggested candidate and story model, as they change.
    void update(std::optional<QString> baseCandidateId, std::optional<QString> model);

private:
    QPushButton *
    addButton(const QString &key, char32_t icon, StudioScriptEditingActionsState::Action action);
    void refreshTexts();
    void refresh();

    std::unique_ptr<StudioScriptEditingActionsState> m_state;
    QLabel *m_error = nullptr;
    QPushButton *m_editPlan = nullptr;
    QPushButton *m_editFull = nullptr;
    QPushButton *m_editScenes = nullptr;
    QPushButton *m_revise = nullptr;
    QPushButton *m_direction = nullptr;
    QProgressBar *m_progress = nullptr;
    QWidget *m_row = nullptr;
    ScopeFollower m_scopes{this, ScopeFollower::both([this] { refreshTexts(); })};
};
