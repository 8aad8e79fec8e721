/*
 * Wires up the application: compose creates the services, buildView nests the scopes and gates
 * around the root navigator, and followAppearance ties theme and language to the stored
 * preferences. The constructor runs them in that order, since each uses what the one before it
 * made. The session start is launched in compose but does its work only once the event loop runs,
 * and the launch gate waits for it. Teardown relies on both the destructor's explicit steps and
 * the reverse declaration order of the members.
 */
#include "shell/vantle_app.h"

#include "core/api/api_client.h"
#include "core/app_clock.h"
#include "core/app_lifecycle.h"
#include "core/app_services.h"
#include "core/auth/auth_session_controller.h"
#include "core/auth/keychain_secure_store.h"
#include "core/auth/supabase_auth_service.h"
#include "core/consent/ai_sharing_controller.h"
#include "core/consent/ai_sharing_scope.h"
#include "core/debug_printer.h"
#include "core/detached_task.h"
#include "core/http/api_transport.h"
#include "core/http/http_client.h"
#include "core/images/image_cache_scope.h"
#include "core/images/image_file_cache.h"
#include "core/media/media_file_cache.h"
#include "core/notifications/task_notifications_scope.h"
#include "core/preferences.h"
#include "core/reporting/content_report_scope.h"
#include "core/reporting/content_report_service.h"
#include "core/reporting/reported_content_controller.h"
#include "core/strings/app_strings_scope.h"
#include "core/theme/desktop_brightness.h"
#include "core/theme/theme_scope.h"
#include "core/theme/vantle_text_scale_boundary.h"
#include "core/version/app_version_service.h"
#include "features/chat/chat_module.h"
#include "features/consent/ai_sharing_dialog_prompt.h"
#include "features/legal/legal_consent_gate.h"
#include "platform/appearance/appearance_binding.h"
#include "platform/appearance/platform_brightness.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/controls/app_viewport.h"
#include "platform/controls/keyboard_dismiss_boundary.h"
#include "platform/desktop/desktop_popover_scope.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/navigation/app_module.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"
#include "platform/navigation/app_router_scope.h"
#include "platform/photo_library.h"
#include "shell/app_version_gate.h"
#include "shell/chat_shell_page.h"
#include "shell/launch/launch_gate.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDBusConnection>
#include <QLibraryInfo>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

// Turns the shared task into the plain task the launch gate takes. The parameter is a copy held in
// the coroutine frame, so the shared state lives as long as the wait.
QCoro::Task<> awaitShared(SharedTask<void> task)
{
    co_await task;
}

QCoro::Task<> startSession(QPointer<AuthSessionController> session)
{
    // One turn of the event loop first: the launch screen is built before the stored session
    // is read, so its minimum time is not spent behind that work. The application may be gone
    // by then.
    QTimer turn;
    // The timer sits in the coroutine frame and so survives the suspension. With a timeout of 0 it
    // fires as soon as control is back in the event loop.
    turn.setSingleShot(true);
    turn.start(0);
    co_await qCoro(turn).waitForTimeout();
    if (!session)
        co_return;
    co_await session->initialize();
}

// Nothing is awaited inside; the coroutine form lets the version be handed out as a shared task
// that several readers can await.
QCoro::Task<AppVersionInfo> readVersionInfo(AppEnvironment environment)
{
    co_return AppVersionInfo::fromPlatform(environment);
}

} // namespace

VantleApp::VantleApp(AppConfig config,
                     BinaryMessenger &messenger,
                     Platform platform,
                     QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_messenger(messenger)
{
    setObjectName(QStringLiteral("app-root"));
    setWindowTitle(m_config.appName);
    // Has to run before buildView, which dereferences the services made here. followAppearance
    // comes last because it needs the theme and strings scopes from buildView.
    compose(std::move(platform));
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(buildView());
    followAppearance();
}

VantleApp::~VantleApp()
{
    // The authorizer was installed with the AI sharing controller, which is declared after the
    // client and so destroyed before it. Taking it out first keeps the client from calling into a
    // dead controller.
    m_apiClient->setAiSharingAuthorizer({});
    m_reportedContent->dispose();
    // The pages borrow the services below: they go first.
    delete layout();
    // Left to the base class, the children would be deleted only after the members, as base
    // destructors run last. Only direct children are listed, because each deletes its own
    // descendants; a recursive list would delete those twice.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // The session controller is declared before the client and outlives it, so it must let go of
    // the pointer here.
    m_authSession->attachApiClient(nullptr);
}

AppNavigator *VantleApp::rootNavigator() const
{
    return m_rootNavigator;
}

AppNavigator *VantleApp::contentNavigator() const
{
    return m_contentNavigator;
}

ChatShellPage *VantleApp::chatShell() const
{
    return m_chatShell;
}

// Each part the platform leaves empty is replaced by the default one. The stores and the
// appearance controller are moved in and owned; the clock is only borrowed.
void VantleApp::compose(Platform platform)
{
    m_clock = platform.clock ? platform.clock : &AppClock::system();
    m_preferences = platform.preferences ? std::move(platform.preferences)
                                         : Preferences::open(Preferences::defaultFilePath());
    m_secureStore = platform.secureStore ? std::move(platform.secureStore)
                                         : std::make_unique<KeychainSecureStore>();
    // The sign-in service gets a transport of its own, separate from the one the API client uses
    // below.
    m_authTransport = createApiTransport();

    // The order matters: each object is made from those before it, and nothing is awaited.
    m_authSession = std::make_unique<AuthSessionController>(
        m_config,
        std::make_unique<SupabaseAuthService>(
            *m_secureStore, *m_preferences, m_messenger, *m_authTransport, *m_clock),
        *m_preferences,
        AuthSessionController::Settings{},
        *m_clock);
    m_apiTransport = createApiTransport();
    m_imageCache = std::make_unique<ImageFileCache>(ImageFileCache::defaultDirectory());
    // Pictures of the API itself may need the session headers; no other host gets them.
    m_imageCache->setApiOrigin(m_config.apiBaseUrl);
    m_mediaCache = std::make_unique<MediaFileCache>(MediaFileCache::defaultDirectory());
    m_apiClient = std::make_unique<ApiClient>(
        *m_authSession, m_config, *m_apiTransport, m_mediaCache.get(), *m_clock);
    m_aiSharing = std::make_unique<AiSharingController>(*m_apiClient, *m_authSession);
    installAiSharingAuthorizer(*m_apiClient, *m_aiSharing);

    m_appearance = std::move(platform.appearance);
    if (!m_appearance)
        m_appearance = std::make_unique<VantleAppearanceController>(*m_preferences);
    // A controller from the caller may be loaded already and is then left alone. A failed load is
    // only logged, so the start goes on with the values the controller holds.
    if (!m_appearance->isLoaded()) {
        try {
            m_appearance->load();
        } catch (const std::exception &error) {
            DebugPrinter::instance().print(
                QStringLiteral("Could not load desktop appearance preferences: ") +
                QString::fromUtf8(error.what()));
        }
    }
    m_versionInfo = SharedTask<AppVersionInfo>(readVersionInfo(m_config.environment));
    m_photoLibrary = std::make_unique<PhotoLibrary>();
    // Gathers what the area modules are built from, so everything dereferenced here has to exist
    // by now. It comes before registerAreas, and the areas are registered before the router is
    // made from them.
    m_services = std::make_unique<AppServices>(AppServices{
        .config = m_config,
        .messenger = m_messenger,
        .preferences = *m_preferences,
        .session = *m_authSession,
        .api = *m_apiClient,
        .aiSharing = *m_aiSharing,
        .imageCache = *m_imageCache,
        .mediaCache = *m_mediaCache,
        .clock = *m_clock,
        .versionInfo = m_versionInfo,
        .photoLibrary = m_photoLibrary.get(),
    });
    registerAreas(*m_services);
    // The router may ask for a navigator at a later time, so the callback holds a guarded pointer
    // and answers null once the root is gone.
    const QPointer<VantleApp> self = this;
    m_router = std::make_unique<AppRouter>(m_areas, [self](const QWidget *context) {
        return self ? self->contentNavigatorFor(context) : nullptr;
    });

    // The client needs the controller for tokens and the controller needs the client for
    // its profile calls: attached here, before the session starts.
    m_authSession->attachApiClient(m_apiClient.get());
    // The coroutine runs at once up to its first wait, the zero timer. The session is thus
    // initialised after this function has returned to the event loop, not in the middle of
    // composing.
    m_startup = SharedTask<void>(startSession(QPointer(m_authSession.get())));
    m_appVersionService = std::make_unique<AppVersionService>(m_config, createApiTransport());
    m_contentReportService = std::make_unique<ContentReportService>(*m_apiClient);
    // A plain pointer is enough: the report service is declared before the controller that holds
    // the callback, so it is destroyed after it.
    ContentReportService *reports = m_contentReportService.get();
    m_reportedContent = std::make_unique<ReportedContentController>(
        *m_authSession, m_config.apiBaseUrl, *m_preferences, [reports] {
            return reports->loadHiddenKeys();
        });
}

// Each setChild puts the next layer inside the one before. The returned theme scope has no parent
// yet; the constructor's layout adopts it.
QWidget *VantleApp::buildView()
{
    // Outside in: theme, strings, window chrome, keyboard boundary, text scale, the legal
    // consent gate, task notifications, content reporting, AI sharing, the image cache, viewport,
    // popovers, the router, the root navigator. The chrome sits inside the strings: its back
    // label, its strip's back button and the bars lifted into the strip speak the language.
    m_themeScope = new ThemeScope;
    m_stringsScope = new AppStringsScope;
    m_themeScope->setChild(m_stringsScope);
    m_chrome = new DesktopWindowChrome(m_messenger);
    m_stringsScope->setChild(m_chrome);
    auto *keyboard = new KeyboardDismissBoundary;
    m_chrome->setChild(keyboard);
    auto *textScale = new VantleTextScaleBoundary;
    keyboard->setChild(textScale);
    // Until the signed-in user accepted the outstanding agreements, nothing below is on stage.
    auto *consentGate =
        new LegalConsentGate(*m_authSession, *m_apiClient, *m_clock, AppLifecycle::instance());
    textScale->setChild(consentGate);
    auto *notifications = new TaskNotificationsScope;
    consentGate->setChild(notifications);
    auto *reporting = new ContentReportScope(m_contentReportService.get(), m_reportedContent.get());
    notifications->setChild(reporting);
    auto *sharing = new AiSharingScope(m_aiSharing.get());
    reporting->setChild(sharing);
    auto *images = new ImageCacheScope(m_imageCache.get());
    sharing->setChild(images);
    auto *viewport = new AppViewport;
    images->setChild(viewport);
    auto *popovers = new DesktopPopoverScope(nullptr, *m_clock);
    viewport->setChild(popovers);
    auto *routerScope = new AppRouterScope(m_router.get());
    popovers->setChild(routerScope);
    m_rootNavigator = new AppNavigator;
    m_rootNavigator->setObjectName(QStringLiteral("root-navigator"));
    routerScope->setChild(m_rootNavigator);
    // The chrome lies outside the navigator and is made first, so the two can be linked only now.
    m_chrome->setRootNavigator(m_rootNavigator);
    // The consent dialog opens over the root navigator's routes.
    m_aiSharing->setPrompt(aiSharingDialogPrompt(m_rootNavigator));

    const QPointer<VantleApp> self = this;
    // Control passes from the session start to the version check and then to buildShell. Both
    // gates take functions instead of finished widgets, so what lies behind them can be built
    // later. By then the root may be gone, and the functions still have to return a widget, hence
    // the empty one.
    auto *gate = new LaunchGate(
        awaitShared(m_startup),
        [self]() -> QWidget * {
            if (!self)
                return new QWidget;
            // The version service is a member, and the destructor deletes the widgets before the
            // members, so the gate may hold a plain pointer to it.
            AppVersionService *versions = self->m_appVersionService.get();
            return new AppVersionGate(
                [versions] { return versions->check(); },
                [self]() -> QWidget * { return self ? self->buildShell() : new QWidget; },
                true);
        },
        &m_messenger,
        nullptr,
        LaunchGate::Timing{},
        *m_clock);
    m_rootNavigator->push(AppRoute::page(gate, QStringLiteral("home")));
    return m_themeScope;
}

void VantleApp::followAppearance()
{
    // The host may have applied the stored theme already: the palette before it is the
    // desktop's.
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    const VantleBrightness desktop = DesktopBrightness::beforeFirstTheme().value_or(
        dark ? VantleBrightness::Dark : VantleBrightness::Light);
    m_platformBrightness = std::make_unique<PlatformBrightness>(desktop);
    m_platformBrightness->followDesktop(QDBusConnection::sessionBus());
    // Made from the brightness object and declared after it in the class, so the binding is
    // destroyed first.
    m_appearanceBinding = std::make_unique<AppearanceBinding>(
        *m_appearance, *m_platformBrightness, m_themeScope, m_stringsScope);
    m_appearanceBinding->setAppliesToApplication(true);
    connect(
        m_appearance.get(), &VantleAppearanceController::changed, this, &VantleApp::followLanguage);
    // The preferences were loaded before the connection above existed, so the first language has
    // to be applied by hand.
    followLanguage();
}

// Runs on each change the appearance controller signals, whether or not the language is what
// changed, so repeating it with the same locale must do no harm.
void VantleApp::followLanguage()
{
    const QLocale locale = AppLocalePreferences::resolve(m_appearance->localePreference());
    // Affects QLocale objects default-constructed from now on; existing ones keep their locale.
    QLocale::setDefault(locale);
    // Qt's own dialogs and context menus follow the language too.
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
    m_qtTranslator = std::make_unique<QTranslator>();
    // Qt tries the more specific file first, for example qtbase_de_DE before qtbase_de. If none
    // loads, nothing is installed and Qt's own texts stay in their built-in English; removing that
    // unused translator next time has no effect.
    if (m_qtTranslator->load(locale,
                             QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(m_qtTranslator.get());
}
