#pragma once

#include "core/app_config.h"
#include "core/app_version_info.h"
#include "core/auth/secure_store.h"
#include "core/preferences.h"
#include "core/shared_task.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/navigation/app_area_registry.h"
#include "platform/navigation/desktop_rail_destination.h"
#include "platform/navigation/settings_page_builders.h"
#include "shell/drawer_settings_inputs.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AiSharingController;
class ApiClient;
class AppClock;
class AppearanceBinding;
class AppModule;
struct AppServices;
class AppNavigator;
class AppRouter;
class ChatModule;
class ChatService;
class AppStringsScope;
class AppVersionService;
class AuthSessionController;
class BinaryMessenger;
class ChatShellPage;
class ContentReportService;
class DesktopWindowChrome;
class HttpClient;
class PhotoLibrary;
class ImageFileCache;
class MediaFileCache;
class PlatformBrightness;
class QTranslator;
class ReportedContentController;
class SupabaseAuthService;
class ThemeScope;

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
        // The clock of everything the root makes; none is Qt's. Outlives the root.
        AppClock *clock = nullptr;
    };
    using PageBuilder = std::function<QWidget *()>;

    VantleApp(AppConfig config,
              BinaryMessenger &messenger,
              Platform platform,
              QWidget *parent = nullptr);
    ~VantleApp() override;

    const AppConfig &config() const { return m_config; }
    AuthSessionController &session() const { return *m_authSession; }
    ApiClient &apiClient() const { return *m_apiClient; }
    AiSharingController &aiSharing() const { return *m_aiSharing; }
    ChatService &chatService() const;
    const AppAreaRegistry &areas() const { return m_areas; }
    AppRouter &router() const { return *m_router; }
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
    // One line per area: each module builds its services and registers its pages.
    void registerAreas(AppServices &services);
    template <class Module> Module *addModule(AppServices &services);
    // Theme and language follow the user's choice (and the desktop's brightness for the
    // system theme) in every open view at once.
    void followAppearance();
    void followLanguage();
    void push(const QWidget *context, QWidget *page, std::optional<DesktopRailDestination> place);

    AppConfig m_config;
    BinaryMessenger &m_messenger;
    AppClock *m_clock = nullptr;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<HttpClient> m_authTransport;
    std::unique_ptr<HttpClient> m_apiTransport;
    // The one image cache and the one download cache of the application.
    std::unique_ptr<ImageFileCache> m_imageCache;
    std::unique_ptr<MediaFileCache> m_mediaCache;

    std::unique_ptr<AuthSessionController> m_authSession;
    std::unique_ptr<ApiClient> m_apiClient;
    std::unique_ptr<AiSharingController> m_aiSharing;
    std::unique_ptr<PhotoLibrary> m_photoLibrary;
    std::unique_ptr<AppServices> m_services;
    AppAreaRegistry m_areas;
    std::vector<std::unique_ptr<AppModule>> m_modules;
    ChatModule *m_chat = nullptr;
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<VantleAppearanceController> m_appearance;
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
