#pragma once

#include "core/app_config.h"
#include "core/app_version_info.h"
#include "core/auth/secure_store.h"
#include "core/preferences.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "core/shared_task.h"
#include "platform/desktop/desktop_rail_destination.h"
#include "features/auth/captcha_token_provider.h"
#include "platform/navigation/settings_page_builders.h"
#include "shell/settings/drawer_settings_inputs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AccountDeletionService;
class AiSharingController;
class ApiClient;
class AppearanceBinding;
class ApiKeyService;
class AppNavigator;
class AppStringsScope;
class AppVersionService;
class AuthSessionController;
class BillingService;
class BinaryMessenger;
class ChatService;
class ChatShellPage;
class ContentReportService;
class DashboardService;
class DesktopWindowChrome;
class DeveloperDocsGuideService;
class DeveloperDocsService;
class DeveloperService;
class HttpClient;
class ImageService;
class LiveKitSessionService;
class MarketplaceService;
class MethodChannelSystemSettingsLauncher;
class OrgManagementService;
class PlatformBrightness;
class PermissionStatusReader;
class QTranslator;
class ReferralService;
class ReportedContentController;
class StorageService;
class StudioService;
class SupabaseAuthService;
class SupportService;
class ThemeScope;
class UsageService;
class VideoService;

// The root of the application: creates every long-lived service and controller once, in a
// fixed order, owns them for the life of the window, and builds the window's content: the
// scopes every page finds by walking up, the root navigator, and on it the launch and
// update gates in front of the chat shell. Pages only borrow what it owns.
class VantleApp : public QWidget
{
    Q_OBJECT

public:
    // What the process supplies; tests pass stores in memory.
    struct Platform
    {
        std::unique_ptr<Preferences> preferences;
        std::unique_ptr<SecureStore> secureStore;
        // Loaded by the caller; none makes one whose load starts here.
        std::unique_ptr<VantleAppearanceController> appearance;
    };
    using PageBuilder = std::function<QWidget *()>;

    VantleApp(AppConfig config, BinaryMessenger &messenger, Platform platform,
              QWidget *parent = nullptr);
    ~VantleApp() override;

    const AppConfig &config() const { return m_config; }
    AuthSessionController &session() const { return *m_authSession; }
    ApiClient &apiClient() const { return *m_apiClient; }
    AiSharingController &aiSharing() const { return *m_aiSharing; }
    ChatService &chatService() const { return *m_chatService; }
    VantleAppearanceController &appearance() const { return *m_appearance; }
    AppNavigator *rootNavigator() const;
    // The shell's nested navigator once the shell exists, else null.
    AppNavigator *contentNavigator() const;
    ChatShellPage *chatShell() const;
    // Completes when the session start has finished, however it ended.
    SharedTask<void> startup() const { return m_startup; }

    // Where a page opened from context goes: from the root level (rail, drawer, a root
    // dialog) into the content navigator once it exists; otherwise the nearest navigator.
    AppNavigator *contentNavigatorFor(const QWidget *context) const;
    void openPage(const QWidget *context, const PageBuilder &builder);
    void openStorage(const QWidget *context);
    void openVideoCreation(const QWidget *context);
    void openImageCreation(const QWidget *context);
    void openStudio(const QWidget *context);
    void openMarketplace(const QWidget *context);
    void openLogin(const QWidget *context, bool tagged);
    void openRegister(const QWidget *context);
    void openDeveloperDocs(const QWidget *context, std::optional<QString> initialSlug = {});
    void openBilling(const QWidget *context,
                     bool balanceRequired = false,
                     std::optional<QString> balanceRequiredMessage = {});
    // The settings pages by destination, in the panel's order.
    SettingsPageBuilders settingsPageBuilders();

private:
    void compose(Platform platform);
    QWidget *buildView();
    QWidget *buildShell();
    DrawerSettingsInputs drawerSettingsInputs();
    // Theme and language follow the user's choice (and the desktop's brightness for the
    // system theme) in every open view at once.
    void followAppearance();
    void followLanguage();
    void push(const QWidget *context, QWidget *page, std::optional<DesktopRailDestination> place);

    AppConfig m_config;
    BinaryMessenger &m_messenger;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<HttpClient> m_authTransport;
    std::unique_ptr<HttpClient> m_apiTransport;

    std::unique_ptr<AuthSessionController> m_authSession;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<AiSharingController> m_aiSharing;
    std::unique_ptr<ChatService> m_chatService;
    std::unique_ptr<LiveKitSessionService> m_liveKitSessionService;
    std::unique_ptr<SupportService> m_supportService;
    std::unique_ptr<BillingService> m_billingService;
    std::unique_ptr<ReferralService> m_referralService;
    std::unique_ptr<DashboardService> m_dashboardService;
    std::unique_ptr<UsageService> m_usageService;
    std::unique_ptr<ApiKeyService> m_apiKeyService;
    std::unique_ptr<DeveloperDocsService> m_developerDocsService;
    std::unique_ptr<DeveloperDocsGuideService> m_developerDocsGuideService;
    std::unique_ptr<DeveloperService> m_developerService;
    std::unique_ptr<OrgManagementService> m_orgManagementService;
    std::unique_ptr<MarketplaceService> m_marketplaceService;
    std::unique_ptr<StudioService> m_studioRepository;
    std::unique_ptr<ImageService> m_imageService;
    std::unique_ptr<StorageService> m_storageService;
    std::unique_ptr<VideoService> m_videoService;
    std::unique_ptr<AccountDeletionService> m_accountDeletionRepository;
    std::unique_ptr<MethodChannelSystemSettingsLauncher> m_systemSettingsLauncher;
    std::unique_ptr<PermissionStatusReader> m_permissionStatusReader;
    std::unique_ptr<VantleAppearanceController> m_appearance;
    // The captcha challenge in a web view over the root navigator.
    CaptchaTokenProvider m_captchaTokenProvider;
    SharedTask<AppVersionInfo> m_versionInfo;
    SharedTask<void> m_startup;
    std::unique_ptr<AppVersionService> m_appVersionService;
    std::unique_ptr<ContentReportService> m_contentReportService;
    std::unique_ptr<ReportedContentController> m_reportedContent;

    QPointer<ThemeScope> m_themeScope;
    QPointer<AppStringsScope> m_stringsScope;
    QPointer<DesktopWindowChrome> m_chrome;
    QPointer<AppNavigator> m_rootNavigator;
    QPointer<AppNavigator> m_contentNavigator;
    QPointer<ChatShellPage> m_chatShell;
    std::unique_ptr<PlatformBrightness> m_platformBrightness;
    std::unique_ptr<AppearanceBinding> m_appearanceBinding;
    std::unique_ptr<QTranslator> m_qtTranslator;
};
