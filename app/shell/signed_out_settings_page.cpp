/*
 * Places the signed-out drawer in the body of a page and titles the app bar from the current
 * string table. The title is set at the end of construction and again whenever the scope follower
 * reports new texts.
 */
#include "shell/signed_out_settings_page.h"

#include "core/strings/app_strings_scope.h"
#include "platform/desktop/page_app_bar.h"
#include "shell/signed_out_drawer.h"

#include <QVBoxLayout>

SignedOutSettingsPage::SignedOutSettingsPage(std::function<void()> onLogin,
                                             std::function<void()> onRegister,
                                             VantleAppearanceController &appearance,
                                             SharedTask<AppVersionInfo> versionInfo,
                                             QWidget *parent)
    : PageScaffold(new PageAppBar, new QWidget, parent)
{
    setObjectName(QStringLiteral("signed-out-settings-page"));
    auto *layout = new QVBoxLayout(body());
    // Without margins the drawer gets the full width of the body, the width it chooses its form
    // by.
    layout->setContentsMargins(0, 0, 0, 0);
    // Built under the page, so that it finds the page's scopes from the start.
    m_drawer = new SignedOutDrawer(
        std::move(onLogin), std::move(onRegister), appearance, std::move(versionInfo), body());
    layout->addWidget(m_drawer);
    refreshTitle();
}

void SignedOutSettingsPage::refreshTitle()
{
    appBar()->setTitle(strings(this).settingsLabel());
}
