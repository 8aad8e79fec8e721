/*
 * Builds the menu for one draft value; skills start unset, so it reports itself as loading until
 * they or a failure arrive.
 */
#include "features/dev_agent/page/claude_skill_menu.h"

#include "features/dev_agent/page/project_workspace.h"

#include <utility>

ClaudeSkillMenu::ClaudeSkillMenu(std::shared_ptr<ProjectWorkspace> chat,
                                 DraftValue value,
                                 QString query,
                                 QString orgId)
    : chat(std::move(chat))
    , value(std::move(value))
    , query(std::move(query))
    , orgId(std::move(orgId))
{}
