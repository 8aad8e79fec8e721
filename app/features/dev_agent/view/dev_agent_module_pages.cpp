// The pages the module builds, here beside them: the module's own folder stays below the view
// folder.
#include "features/dev_agent/dev_agent_module.h"

#include "features/dev_agent/page/ai_development_page_state.h"
#include "features/dev_agent/view/ai_development_page.h"

QWidget *DevAgentModule::createWorkspacePage(AuthSessionController &session,
                                             Preferences &preferences,
                                             AppClock &clock)
{
    return new AiDevelopmentPage(
        std::make_unique<AiDevelopmentPageState>(session, preferences, clock), clock);
}

bool DevAgentModule::workspacePageAllowsPop(const QWidget *page)
{
    const auto *workspace = qobject_cast<const AiDevelopmentPage *>(page);
    return !workspace || workspace->allowsPop();
}
