#pragma once

#include "platform/navigation/app_module.h"

class AppClock;
class AuthSessionController;
class Preferences;
class QWidget;

// The coding agent that works on a local project: its page on the rail.
class DevAgentModule : public AppModule
{
public:
    DevAgentModule(AppServices &services, AppAreaRegistry &registry);
    ~DevAgentModule() override;

    // The AI development page over a new state for the user signed in now.
    static QWidget *
    createWorkspacePage(AuthSessionController &session, Preferences &preferences, AppClock &clock);
    // Whether back navigation may leave the page made above.
    static bool workspacePageAllowsPop(const QWidget *page);
};
