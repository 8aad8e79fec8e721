// How pages reach the areas: the content navigator rule, the openers of the areas through the
// router, and what the chat shell and the settings panel are handed.
#include "shell/vantle_app.h"

#include "core/auth/auth_session_controller.h"
#include "core/detached_task.h"
#include "core/images/image_file_cache.h"
#include "core/media/media_file_cache.h"
#include "core/strings/app_strings_scope.h"
#include "features/account/desktop_organization_menu.h"
#include "features/appearance/appearance_preference_section.h"
#include "features/chat/chat_module.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/controls/settings_action_row.h"
#include "platform/desktop/desktop_window_chrome.h"
#include "platform/navigation/app_navigator.h"
#include "platform/navigation/app_router.h"
#include "shell/chat_shell_page.h"
#include "shell/chat_shell_state.h"
#include "shell/desktop_settings_layout.h"
#include "shell/drawer_settings_page.h"

#include <QAbstractButton>

using namespace Qt::StringLiterals;

// Turns requests from pages into navigation and wires the chat shell to the rest of the
// application. The area openers translate their parameters into a route id and an argument map for
// m_router, while openPage builds a page itself and pushes it on the navigator that
// contentNavigatorFor picks. buildShell records the shell and its content navigator, which changes
// the answer of contentNavigatorFor from then on. Callbacks handed to the settings pages hold a
// QPointer to the application and check it before each use. m_chat must be set before chatService
// or buildShell runs.
ChatService &VantleApp::chatService() const
{
    return m_chat->chat();
}

// The navigator found for the context wins, except that the root navigator is replaced by the
// content navigator once one is set. A null context therefore gives the root before buildShell and
// the content navigator after it, while a widget under some other navigator keeps that one. The
// result is null when there is no navigator at all, so callers check it.
AppNavigator *VantleApp::contentNavigatorFor(const QWidget *context) const
{
    AppNavigator *nearest = context ? AppNavigator::of(context) : nullptr;
    if (!nearest)
        nearest = m_rootNavigator;
    if (nearest == m_rootNavigator && m_contentNavigator)
        return m_contentNavigator;
    return nearest;
}

// An empty builder is ignored. The builder must return a page, because its object name is read for
// the route.
void VantleApp::openPage(const QWidget *context, const PageBuilder &builder)
{
    if (!builder)
        return;
    QWidget *page = builder();
    AppNavigator *navigator = contentNavigatorFor(context);
    if (!navigator) {
        // The page was built before the navigator was looked up and nothing owns it yet, so it
        // would leak without this.
        delete page;
        return;
    }
    navigator->push(AppRoute::page(page, page->objectName()));
}

void VantleApp::openStorage(const QWidget *context)
{
    m_router->open(u"storage"_s, {}, context);
}

void VantleApp::openVideoCreation(const QWidget *context)
{
    m_router->open(u"video"_s, {}, context);
}

void VantleApp::openImageCreation(const QWidget *context)
{
    m_router->open(u"image"_s, {}, context);
}

void VantleApp::openStudio(const QWidget *context)
{
    m_router->open(u"studio"_s, {}, context);
}

void VantleApp::openMarketplace(const QWidget *context)
{
    m_router->open(u"marketplace"_s, {}, context);
}

// The flag changes only the origin the router is told: rail when tagged, page otherwise.
void VantleApp::openLogin(const QWidget *context, bool tagged)
{
    m_router->open(
        u"login"_s, {}, context, tagged ? AppRouter::Origin::rail : AppRouter::Origin::page);
}

void VantleApp::openRegister(const QWidget *context)
{
    m_router->open(u"register"_s, {}, context);
}

// The slug key is added only when a value was given, so no slug and an empty slug reach the router
// as different arguments.
void VantleApp::openDeveloperDocs(const QWidget *context, std::optional<QString> initialSlug)
{
    QVariantMap arguments;
    if (initialSlug)
        arguments.insert(u"slug"_s, *initialSlug);
    m_router->open(u"developer-docs"_s, arguments, context);
}

// balanceRequired is sent even when false; the message key is left out unless the caller supplied
// one.
void VantleApp::openBilling(const QWidget *context,
                            bool balanceRequired,
                            std::optional<QString> balanceRequiredMessage)
{
    QVariantMap arguments{{u"balanceRequired"_s, balanceRequired}};
    if (balanceRequiredMessage)
        arguments.insert(u"balanceRequiredMessage"_s, *balanceRequiredMessage);
    m_router->open(u"billing"_s, arguments, context);
}

// Each builder returns a widget in every case: when the application is gone or the router builds
// nothing, the caller gets an empty QWidget and needs no null check.
SettingsPageBuilders VantleApp::settingsPageBuilders()
{
    const QPointer<VantleApp> self = this;
    return m_areas.settingsPageBuilders([self](const AppArea &area) -> QWidget * {
        QWidget *page = self ? self->m_router->build(area, {}, nullptr) : nullptr;
        return page ? page : new QWidget;
    });
}

DrawerSettingsInputs VantleApp::drawerSettingsInputs()
{
    const QPointer<VantleApp> self = this;
    DrawerSettingsInputs inputs;
    inputs.builders = settingsPageBuilders();
    inputs.open = [self](SettingsDestination destination) {
        if (!self)
            return;
        // A destination without a matching area does nothing.
        if (const AppArea *area = self->m_areas.findSettings(destination))
            self->m_router->open(area->id);
    };
    inputs.allows = [self](SettingsDestination destination) {
        return self && self->m_areas.settingsAllowed(destination, *self->m_authSession);
    };
    // Sign-out goes through the state of the chat shell, so it has no effect until buildShell has
    // set m_chatShell. It is started detached because this callback returns at once and cannot
    // wait for the task.
    inputs.signOut = [self] {
        if (self && self->m_chatShell)
            runDetached(self->m_chatShell->state().signOut(), u"sign-out"_s);
    };
    // Passed as a plain pointer: the application stays the owner, so the settings page must not
    // outlive it.
    inputs.appearance = m_appearance.get();
    inputs.versionInfo = m_versionInfo;
    inputs.cache = SettingsCacheAccess::of(*m_imageCache, *m_mediaCache);
    // The session argument is not used, as the router builds the page. Unlike the settings
    // builders, this one returns null when the application is gone.
    inputs.legalDocumentPage = [self](AuthSessionController &,
                                      const QString &documentKey) -> QWidget * {
        return self ? self->m_router->build(u"legal-document"_s, {{u"documentKey"_s, documentKey}})
                    : nullptr;
    };
    return inputs;
}

QWidget *VantleApp::buildShell()
{
    const QPointer<VantleApp> self = this;
    ChatShellInputs inputs;
    inputs.session = m_authSession.get();
    inputs.chatService = &m_chat->chat();
    inputs.liveKitSessionService = &m_chat->liveKit();
    inputs.clock = m_clock;
    inputs.areas = &m_areas;
    inputs.router = m_router.get();
    inputs.appearance = m_appearance.get();
    inputs.signedInSettingsPage = [self](QWidget *parent) -> QWidget * {
        if (!self)
            return new QWidget(parent);
        // The drawer inputs are gathered when the page is built, not when the shell is, so each
        // settings page starts from the values of that moment.
        return new DrawerSettingsPage(*self->m_authSession, self->drawerSettingsInputs(), parent);
    };
    inputs.organizationMenu = [](AuthSessionController &session,
                                 std::function<bool()> returnToChat,
                                 QWidget *parent) -> QWidget * {
        return new DesktopOrganizationMenu(session, std::move(returnToChat), parent);
    };
    inputs.versionInfo = m_versionInfo;
    inputs.referralAddressLoader = m_areas.referralAddressLoader();
    // This builder and the voice one below capture the module's bare pointer rather than the
    // guarded self, so the chat module has to outlive the shell.
    inputs.chatPage = [chat = m_chat](ChatPageInputs page) {
        return chat->createPage(std::move(page));
    };
    inputs.voiceConversationPageBuilder = [chat = m_chat](VoiceConversationRequest request) {
        return chat->createVoiceConversationPage(std::move(request));
    };

    auto *shell = new ChatShellPage(std::move(inputs));
    // From here on sign-out from the settings finds a shell, and pages that would have gone to the
    // root navigator go to the content navigator. The window chrome is given the same navigator so
    // that both follow one page stack.
    m_chatShell = shell;
    m_contentNavigator = shell->contentNavigator();
    m_chrome->setContentNavigator(m_contentNavigator);
    return shell;
}
