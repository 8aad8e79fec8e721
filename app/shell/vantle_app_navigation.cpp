// How pages reach the root's services: the content navigator rule, the openers of the areas
// and the settings page builders.
#include "shell/vantle_app.h"

#include "core/strings/app_strings_scope.h"
#include "features/account/account_texts.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/desktop/unavailable_area_page.h"
#include "platform/navigation/app_navigator.h"
#include "features/permissions/method_channel_system_settings_launcher.h"
#include "features/permissions/permission_management_page.h"
#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "features/auth/login_page.h"
#include "features/auth/register_page.h"
#include "features/legal/legal_document_page.h"
#include "features/account/desktop_organization_menu.h"
#include "features/appearance/appearance_preference_section.h"
#include "shell/settings/drawer_settings_page.h"
#include "platform/controls/settings_action_row.h"
#include "shell/desktop_settings_layout.h"

#include <QAbstractButton>
#include "shell/chat_shell_page.h"
#include "shell/chat_shell_state.h"
#include "shell/shell_texts.h"

namespace {

using Title = UnavailableAreaPage::Title;

// A text of the shared table.
Title title(const QString &(AppStrings::*text)() const)
{
    return [text](const AppStrings &strings) { return (strings.*text)(); };
}

// An area's text, read through its accessor in the language of the table in force.
template <typename Texts> Title title(QString (Texts::*text)() const)
{
    return [text](const AppStrings &strings) { return (Texts(strings).*text)(); };
}

} // namespace

AppNavigator *VantleApp::contentNavigatorFor(const QWidget *context) const
{
    AppNavigator *nearest = context ? AppNavigator::of(context) : nullptr;
    if (!nearest)
        nearest = m_rootNavigator;
    if (nearest == m_rootNavigator && m_contentNavigator)
        return m_contentNavigator;
    return nearest;
}

void VantleApp::push(const QWidget *context, QWidget *page,
                     std::optional<DesktopRailDestination> place)
{
    AppNavigator *navigator = contentNavigatorFor(context);
    if (!navigator) {
        delete page;
        return;
    }
    navigator->push(AppRoute::page(page, page->objectName(),
                                   place ? DesktopRail::routeArgument(*place) : QVariant()));
}

void VantleApp::openPage(const QWidget *context, const PageBuilder &builder)
{
    if (builder)
        push(context, builder(), std::nullopt);
}

void VantleApp::openStorage(const QWidget *context)
{
    push(context, new UnavailableAreaPage(title(&AppStrings::storageTitle)),
         DesktopRailDestination::storage);
}

void VantleApp::openVideoCreation(const QWidget *context)
{
    push(context, new UnavailableAreaPage(title(&ShellTexts::createVideosLabel)),
         DesktopRailDestination::video);
}

void VantleApp::openImageCreation(const QWidget *context)
{
    push(context, new UnavailableAreaPage(title(&ShellTexts::generateImagesLabel)),
         DesktopRailDestination::image);
}

void VantleApp::openStudio(const QWidget *context)
{
    push(context, new UnavailableAreaPage(title(&ShellTexts::dramaStudioLabel)),
         DesktopRailDestination::studio);
}

void VantleApp::openMarketplace(const QWidget *context)
{
    push(context, new UnavailableAreaPage(title(&AppStrings::marketplaceTitle)),
         DesktopRailDestination::marketplace);
}

void VantleApp::openLogin(const QWidget *context, bool tagged)
{
    // The shell's opener tags the route for the rail; a page's sign-in opener does not.
    push(context,
         new LoginPage(*m_authSession, *m_apiClient, m_captchaTokenProvider, m_versionInfo),
         tagged ? std::optional(DesktopRailDestination::login) : std::nullopt);
}

void VantleApp::openRegister(const QWidget *context)
{
    push(context, new RegisterPage(*m_authSession, *m_apiClient, m_captchaTokenProvider),
         DesktopRailDestination::register_);
}

void VantleApp::openDeveloperDocs(const QWidget *context, std::optional<QString>)
{
    push(context, new UnavailableAreaPage(title(&ShellTexts::developerDocsTitle)), std::nullopt);
}

void VantleApp::openBilling(const QWidget *context, bool, std::optional<QString>)
{
    push(context, new UnavailableAreaPage(title(&AppStrings::billingCenterTitle)), std::nullopt);
}

SettingsPageBuilders VantleApp::settingsPageBuilders()
{
    const auto unavailable = [](Title name) {
        return [name] { return static_cast<QWidget *>(new UnavailableAreaPage(name)); };
    };
    SettingsPageBuilders builders;
    builders.insert(SettingsDestination::help, unavailable(title(&ShellTexts::settingsHelpLabel)));
    builders.insert(SettingsDestination::billing,
                    unavailable(title(&AppStrings::billingCenterTitle)));
    builders.insert(SettingsDestination::accountDeletion,
                    unavailable(title(&AccountTexts::deleteAccountLabel)));
    const QPointer<VantleApp> self = this;
    builders.insert(SettingsDestination::permissions, [self]() -> QWidget * {
        if (!self)
            return new QWidget;
        return new PermissionManagementPage(*self->m_permissionStatusReader,
                                            *self->m_systemSettingsLauncher);
    });
    builders.insert(SettingsDestination::dashboard,
                    unavailable(title(&ShellTexts::settingsDashboardLabel)));
    builders.insert(SettingsDestination::usage,
                    unavailable(title(&ShellTexts::settingsUsageLabel)));
    builders.insert(SettingsDestination::developer,
                    unavailable(title(&ShellTexts::settingsDeveloperLabel)));
    builders.insert(SettingsDestination::developerDocs,
                    unavailable(title(&ShellTexts::developerDocsTitle)));
    builders.insert(SettingsDestination::memberQuotas,
                    unavailable(title(&ShellTexts::settingsQuotasLabel)));
    builders.insert(SettingsDestination::auditLog,
                    unavailable(title(&ShellTexts::settingsAuditLogLabel)));
    builders.insert(SettingsDestination::referral,
                    unavailable(title(&AppStrings::referralRewardsTitle)));
    return builders;
}

DrawerSettingsInputs VantleApp::drawerSettingsInputs()
{
    const QPointer<VantleApp> self = this;
    const auto settingsOpener = [self](SettingsDestination destination) {
        return [self, destination] {
            if (self)
                self->openPage(nullptr, self->settingsPageBuilders().builder(destination));
        };
    };
    DrawerSettingsInputs inputs;
    inputs.builders = settingsPageBuilders();
    inputs.openers.billing = [self] {
        if (self)
            self->openBilling(nullptr);
    };
    inputs.openers.referral = settingsOpener(SettingsDestination::referral);
    inputs.openers.dashboard = settingsOpener(SettingsDestination::dashboard);
    inputs.openers.usage = settingsOpener(SettingsDestination::usage);
    inputs.openers.developer = settingsOpener(SettingsDestination::developer);
    inputs.openers.memberQuotas = settingsOpener(SettingsDestination::memberQuotas);
    inputs.openers.auditLog = settingsOpener(SettingsDestination::auditLog);
    inputs.openers.accountDeletion = settingsOpener(SettingsDestination::accountDeletion);
    inputs.signOut = [self] {
        if (self && self->m_chatShell)
            runDetached(self->m_chatShell->state().signOut(), QStringLiteral("sign-out"));
    };
    inputs.appearance = m_appearance.get();
    inputs.versionInfo = m_versionInfo;
    inputs.legalDocumentPage = [](AuthSessionController &session,
                                  const QString &documentKey) -> QWidget * {
        return new LegalDocumentPage(session, documentKey);
    };
    return inputs;
}

QWidget *VantleApp::buildShell()
{
    const QPointer<VantleApp> self = this;
    // Root-level openers: their pages land in the content navigator.
    const auto opener = [self](void (VantleApp::*open)(const QWidget *)) {
        return [self, open] {
            if (self)
                (self.data()->*open)(nullptr);
        };
    };
    const auto settingsOpener = [self](SettingsDestination destination) {
        return [self, destination] {
            if (self)
                self->openPage(nullptr, self->settingsPageBuilders().builder(destination));
        };
    };

    ChatShellInputs inputs;
    inputs.session = m_authSession.get();
    inputs.chatService = m_chatService.get();
    inputs.liveKitSessionService = m_liveKitSessionService.get();
    inputs.openLogin = [self] {
        if (self)
            self->openLogin(nullptr, true);
    };
    inputs.openRegister = opener(&VantleApp::openRegister);
    inputs.openMarketplace = opener(&VantleApp::openMarketplace);
    inputs.openStudio = opener(&VantleApp::openStudio);
    inputs.openImage = opener(&VantleApp::openImageCreation);
    inputs.openVideo = opener(&VantleApp::openVideoCreation);
    inputs.openStorage = opener(&VantleApp::openStorage);
    inputs.openAiDevelopment = [self] {
        if (self && self->m_contentNavigator)
            self->push(nullptr, new UnavailableAreaPage(title(&ShellTexts::aiDevelopmentLabel)),
                       DesktopRailDestination::aiDevelopment);
    };
    inputs.openBilling = [self] {
        if (self)
            self->openBilling(nullptr);
    };
    inputs.openBalanceRequired = [self] {
        if (self)
            self->openBilling(nullptr, true, strings(self).rechargePromptMessage());
    };
    inputs.openReferral = settingsOpener(SettingsDestination::referral);
    inputs.openDashboard = settingsOpener(SettingsDestination::dashboard);
    inputs.openUsage = settingsOpener(SettingsDestination::usage);
    inputs.openDeveloper = settingsOpener(SettingsDestination::developer);
    inputs.openDeveloperDocs = [self] {
        if (self)
            self->openDeveloperDocs(nullptr);
    };
    inputs.openMemberQuotas = settingsOpener(SettingsDestination::memberQuotas);
    inputs.openAuditLog = settingsOpener(SettingsDestination::auditLog);
    inputs.openPermissions = settingsOpener(SettingsDestination::permissions);
    inputs.openAccountDeletion = settingsOpener(SettingsDestination::accountDeletion);
    inputs.settingsBuilders = settingsPageBuilders();
    inputs.appearance = m_appearance.get();
    inputs.signedInSettingsPage = [self](QWidget *parent) -> QWidget * {
        if (!self)
            return new QWidget(parent);
        return new DrawerSettingsPage(*self->m_authSession, self->drawerSettingsInputs(), parent);
    };
    inputs.organizationMenu = [](AuthSessionController &session,
                                 std::function<bool()> returnToChat,
                                 QWidget *parent) -> QWidget * {
        return new DesktopOrganizationMenu(session, std::move(returnToChat), parent);
    };
    inputs.versionInfo = m_versionInfo;

    auto *shell = new ChatShellPage(std::move(inputs));
    m_chatShell = shell;
    m_contentNavigator = shell->contentNavigator();
    m_chrome->setContentNavigator(m_contentNavigator);
    return shell;
}
