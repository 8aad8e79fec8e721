/*
 * Fills the suggestion panel from the page state's current skill menu. refresh() runs at
 * construction and whenever the scope follower fires; it empties and hides the panel when no menu
 * applies, and otherwise hands the rows and a selection callback to setContent.
 */
#include "features/dev_agent/view/development_skill_menu.h"

#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/page/claude_skill_menu.h"
#include "features/dev_agent/view/development_workspace_texts.h"

using namespace Qt::StringLiterals;

DevelopmentSkillMenu::DevelopmentSkillMenu(AiDevelopmentPageState &state, QWidget *parent)
    : DevelopmentSuggestionPanel(u"ai-development-claude-skill-menu"_s, parent), m_state(state)
{
    connect(&m_state, &AiDevelopmentPageState::suggestionHighlightMoved, this, [this]() {
        if (isVisible())
            scrollToHighlighted();
    });
    refresh();
}

bool DevelopmentSkillMenu::refresh()
{
    const std::shared_ptr<ClaudeSkillMenu> menu = m_state.claudeSkillMenu();
    if (!menu || !m_state.showsSkillMenu(m_state.workspace())) {
        // Emptied as well as hidden, which also drops the callback and the old menu it keeps
        // alive.
        setContent({}, {}, {}, -1, {});
        hide();
        return false;
    }
    const DevelopmentWorkspaceTexts texts = DevelopmentWorkspaceTexts::of(this);
    const QList<DevelopmentPluginSkill> skills = menu->listed();
    QString status;
    if (skills.isEmpty())
        status = menu->loadFailed    ? texts.skillsLoadFailed()
                 : menu->isLoading() ? texts.skillsLoading()
                                     : texts.skillsNoMatches();
    QList<DevelopmentSuggestionRow::Content> rows;
    for (const DevelopmentPluginSkill &skill : skills)
        rows.append({QIcon(), u'/' + skill.name, skill.description});
    // The callback keeps the very list the rows were built from, so a row's index still names the
    // skill it showed even if the menu's own list has changed since.
    AiDevelopmentPageState *state = &m_state;
    setContent(
        texts.skillsHeading(), status, rows, menu->highlighted, [state, menu, skills](int index) {
            if (index >= 0 && index < skills.size())
                state->selectClaudeSkill(menu, skills.at(index));
        });
    show();
    return true;
}
