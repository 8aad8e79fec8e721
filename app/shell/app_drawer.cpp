#include "shell/app_drawer.h"

#include "core/auth/auth_session_controller.h"
#include "core/strings/app_strings_scope.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/desktop/desktop_navigation_rail.h"
#include "platform/desktop/desktop_rail_button.h"
#include "platform/navigation/app_navigator.h"
#include "shell/drawer_settings_route_page.h"
#include "shell/signed_out_settings_page.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kSettingsKey = u"app-drawer-settings"_s;

} // namespace

AppDrawer::AppDrawer(AuthSessionController &session,
                     VantleAppearanceController &appearance,
                     Actions actions,
                     SettingsInputs settings,
                     OrganizationMenuFactory organizationMenu,
                     QWidget *parent)
    : QWidget(parent)
    , m_session(&session)
    , m_appearance(&appearance)
    , m_actions(std::move(actions))
    , m_settings(std::move(settings))
    , m_organizationMenuFactory(std::move(organizationMenu))
{
    setObjectName(u"app-drawer"_s);
    setFixedWidth(DesktopNavigationRail::kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&session, &AuthSessionController::changed, this, [this] {
        if (currentShape() != m_shape)
            rebuild();
    });
    rebuild();
}

AppDrawer::~AppDrawer() = default;

void AppDrawer::setChatHighlighted(bool highlighted)
{
    if (highlighted == m_chatHighlighted)
        return;
    m_chatHighlighted = highlighted;
    refreshSelection();
}

void AppDrawer::setCurrentDestination(std::optional<DesktopRailDestination> destination)
{
    if (destination == m_destination)
        return;
    m_destination = destination;
    refreshSelection();
}

QList<AppDrawer::Entry> AppDrawer::navigation() const
{
    using Glyph = ShellGlyphs::Glyph;
    using Destination = DesktopRailDestination;
    const AppStrings &texts = strings(this);
    const auto at = [this](Destination destination) {
        return m_destination == destination;
    };
    if (!currentShape().signedIn) {
        return {
            {u"app-drawer-login"_s,
             Glyph::login,
             texts.loginLabel(),
             m_actions.login,
             at(Destination::login)},
            {u"app-drawer-register"_s,
             Glyph::registerAccount,
             texts.registerLabel(),
             m_actions.registerAccount,
             at(Destination::register_)},
        };
    }
    QList<Entry> entries{
        {u"app-drawer-new-chat"_s,
         Glyph::newChat,
         texts.createChatLabel(),
         m_actions.newChat,
         m_chatHighlighted},
        {u"app-drawer-image"_s,
         Glyph::image,
         texts.generateImagesLabel(),
         m_actions.image,
         at(Destination::image)},
        {u"app-drawer-video"_s,
         Glyph::video,
         texts.createVideosLabel(),
         m_actions.video,
         at(Destination::video)},
        {u"app-drawer-studio"_s,
         Glyph::studio,
         texts.dramaStudioLabel(),
         m_actions.studio,
         at(Destination::studio)},
        {u"app-drawer-storage"_s,
         Glyph::storage,
         texts.storageTitle(),
         m_actions.storage,
         at(Destination::storage)},
        {u"app-drawer-marketplace"_s,
         Glyph::marketplace,
         texts.marketplaceRailLabel(),
         m_actions.marketplace,
         at(Destination::marketplace)},
    };
    if (m_actions.aiDevelopment) {
        entries.append({u"app-drawer-ai-development"_s,
                        Glyph::aiDevelopment,
                        texts.aiDevelopmentLabel(),
                        m_actions.aiDevelopment,
                        at(Destination::aiDevelopment)});
    }
    return entries;
}

void AppDrawer::openSettings()
{
    if (!m_session)
        return;
    // The route's page may outlive this drawer, so it keeps copies of what it needs.
    const Action login = m_actions.login;
    const Action registerAccount = m_actions.registerAccount;
    const QPointer<VantleAppearanceController> appearance = m_appearance;
    const SharedTask<AppVersionInfo> versionInfo = m_settings.versionInfo;
    auto signedOut =
        [login, registerAccount, appearance, versionInfo](QWidget *parent) -> QWidget * {
        if (!appearance)
            return nullptr;
        return new SignedOutSettingsPage(login, registerAccount, *appearance, versionInfo, parent);
    };
    auto *page =
        new DrawerSettingsRoutePage(*m_session, std::move(signedOut), m_settings.signedInPage);
    const QPointer<QWidget> handedOver = page;
    AppRoute route = AppRoute::page(
        page, u"settings"_s, DesktopRail::routeArgument(DesktopRailDestination::settings));
    if (m_actions.openSettings)
        m_actions.openSettings(std::move(route));
    else if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->push(std::move(route));
    // Refused: nobody took the page.
    if (handedOver && !handedOver->parent())
        delete handedOver.data();
}

DesktopRailButton *AppDrawer::button(const QString &key) const
{
    return m_rail ? m_rail->findChild<DesktopRailButton *>(key) : nullptr;
}

DesktopRailButton *AppDrawer::settingsButton() const
{
    return button(kSettingsKey);
}

AppDrawer::Shape AppDrawer::currentShape() const
{
    Shape shape;
    shape.signedIn = m_session && m_session->user().has_value();
    shape.organizationMenu =
        shape.signedIn && m_organizationMenuFactory && m_session->organizations().size() > 1;
    return shape;
}

void AppDrawer::rebuild()
{
    m_shape = currentShape();
    if (m_rail) {
        // Later: the change may come from one of the old rail's own buttons.
        m_rail->hide();
        m_rail->deleteLater();
    }
    constexpr int kIcon = DesktopRailButton::kIconSize;
    QList<QWidget *> items;
    for (const Entry &entry : navigation()) {
        auto *button = new DesktopRailButton(ShellGlyphs::railIcon(entry.glyph, kIcon, this),
                                             entry.label,
                                             entry.action,
                                             entry.selected);
        button->setObjectName(entry.key);
        items.append(button);
    }
    auto *settings = new DesktopRailButton(
        ShellGlyphs::railIcon(ShellGlyphs::Glyph::settings, kIcon, this),
        strings(this).settingsLabel(),
        [self = QPointer<AppDrawer>(this)] {
            if (self)
                self->openSettings();
        },
        m_destination == DesktopRailDestination::settings);
    settings->setObjectName(kSettingsKey);
    m_organizationMenu = nullptr;
    if (m_shape->organizationMenu)
        m_organizationMenu = m_organizationMenuFactory(*m_session, m_actions.returnToChat, this);
    m_rail = new DesktopNavigationRail(items, settings, m_organizationMenu, this);
    layout()->addWidget(m_rail);
    m_rail->show();
}

void AppDrawer::refreshSelection()
{
    for (const Entry &entry : navigation()) {
        if (DesktopRailButton *rail = button(entry.key))
            rail->setSelected(entry.selected);
    }
    if (DesktopRailButton *settings = settingsButton())
        settings->setSelected(m_destination == DesktopRailDestination::settings);
}
