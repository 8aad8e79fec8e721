#pragma once

#include "features/dev_agent/view/development_suggestion_panel.h"
#include "platform/scope_follower.h"

class AiDevelopmentPageState;

// The "/" menu of the current chat's draft: the enabled Claude plugin skills matching the typed
// name. Shown only while the menu still applies to the draft.
class DevelopmentSkillMenu : public DevelopmentSuggestionPanel
{
    Q_OBJECT

public:
    explicit DevelopmentSkillMenu(AiDevelopmentPageState &state, QWidget *parent = nullptr);

    // Reads the state again; true while the menu shows.
    bool refresh();

private:
    AiDevelopmentPageState &m_state;
    ScopeFollower m_follower{this, ScopeFollower::both([this]() { refresh(); })};
};
