/*
 * Declares a page that hands its callbacks and services on to the drawer it hosts and keeps only
 * its own title in step with the language.
 */
#pragma once

#include "core/app_version_info.h"
#include "core/shared_task.h"
#include "platform/desktop/page_app_bar.h"
#include "platform/desktop/page_scaffold.h"
#include "platform/scope_follower.h"

#include <functional>

class SignedOutDrawer;
class VantleAppearanceController;

// "Settings" for a signed-out user: the page frame around the signed-out drawer.
class SignedOutSettingsPage : public PageScaffold
{
    Q_OBJECT

public:
    SignedOutSettingsPage(std::function<void()> onLogin,
                          std::function<void()> onRegister,
                          VantleAppearanceController &appearance,
                          SharedTask<AppVersionInfo> versionInfo,
                          QWidget *parent = nullptr);

    SignedOutDrawer *drawer() const { return m_drawer; }

private:
    void refreshTitle();

    // Borrowed: the drawer is a child of the page's body, which deletes it.
    SignedOutDrawer *m_drawer = nullptr;
    // Initialised before the constructor body, when m_drawer is still null; refreshTitle therefore
    // uses only the app bar, which the base class already received.
    ScopeFollower m_scopes{this, ScopeFollower::texts([this] { refreshTitle(); })};
};
