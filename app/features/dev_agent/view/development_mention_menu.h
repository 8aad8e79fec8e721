#pragma once

#include "features/dev_agent/view/development_suggestion_panel.h"
#include "platform/scope_follower.h"

class AiDevelopmentPageState;

// The "@" menu of the current chat's draft: the three kinds of pick while nothing follows the
// "@", then the best project files and folders for the query. Shown only while the draft is
// still the mention's value.
class DevelopmentMentionMenu : public DevelopmentSuggestionPanel
{
    Q_OBJECT

public:
    explicit DevelopmentMentionMenu(AiDevelopmentPageState &state, QWidget *parent = nullptr);

    // Reads the state again; true while the menu shows.
    bool refresh();

private:
    AiDevelopmentPageState &m_state;
    ScopeFollower m_follower{this, ScopeFollower::both([this]() { refresh(); })};
};
