/*
 * Builds the navigation rail from the session and the registered areas, and replaces it when its
 * shape changes. navigation() supplies the entries: rebuild() turns them into buttons named by
 * key, and refreshSelection() finds those buttons by the same keys to update only the highlight.
 * The highlight is kept in the drawer, so a new rail starts with the current selection. The
 * settings button stands apart from the entries and opens a route made by openSettings().
 */
#include "shell/app_drawer.h"

#include "core/auth/auth_session_controller.h"
#include "core/strings/app_strings_scope.h"
#include "platform/appearance/vantle_appearance_controller.h"
#include "platform/desktop/desktop_navigation_rail.h"
#include "platform/desktop/desktop_rail_button.h"
#include "platform/navigation/app_area_registry.h"
#include "platform/navigation/app_navigator.h"
#include "shell/drawer_settings_route_page.h"
#include "shell/shell_texts.h"
#include "shell/signed_out_settings_page.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kSettingsKey = u"app-drawer-settings"_s;

} // namespace

AppDrawer::AppDrawer(AuthSessionController &session,
                     VantleAppearanceController &appearance,
                     const AppAreaRegistry &areas,
                     Actions actions,
                     SettingsInputs settings,
                     OrganizationMenuFactory organizationMenu,
                     QWidget *parent)
    : QWidget(parent)
    , m_session(&session)
    , m_appearance(&appearance)
    , m_areas(areas)
    , m_actions(std::move(actions))
    , m_settings(std::move(settings))
    , m_organizationMenuFactory(std::move(organizationMenu))
{
    setObjectName(u"app-drawer"_s);
    setFixedWidth(DesktopNavigationRail::kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only a change of shape replaces the rail; a signal that leaves both flags as they were keeps
    // the existing buttons.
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
    const AppStrings &texts = strings(this);
    const bool signedIn = currentShape().signedIn;
    QList<Entry> entries;
    if (signedIn) {
        entries.append({u"app-drawer-new-chat"_s,
                        ShellGlyphs::Glyph::newChat,
                        texts.createChatLabel(),
                        m_actions.newChat,
                        m_chatHighlighted});
    }
    // With the session controller gone, signedIn is false too, so the list returned here is empty.
    if (!m_session)
        return entries;
    for (const AppArea *area : m_areas.railAreas(signedIn, *m_session)) {
        // Both sides can be empty: an area without a rail destination would equal an empty
        // m_destination and light up, so its own destination is tested first.
        entries.append({u"app-drawer-"_s + area->rail->key,
                        area->rail->glyph,
                        area->railLabel(texts),
                        areaAction(area->id),
                        area->railDestination && m_destination == area->railDestination});
    }
    return entries;
}

AppDrawer::Action AppDrawer::areaAction(const QString &areaId) const
{
    // Copies the callback and the id instead of capturing the drawer, because openSettings() puts
    // these actions into a page that may outlive it.
    return [open = m_actions.openArea, areaId] {
        if (open)
            open(areaId);
    };
}

void AppDrawer::openSettings()
{
    if (!m_session)
        return;
    // The route's page may outlive this drawer, so it keeps copies of what it needs.
    const Action login = areaAction(u"login"_s);
    const Action registerAccount = areaAction(u"register"_s);
    // Weak, so a builder run after the controller is gone returns null instead of touching it.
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
    // Follows the page through the hand-over. If the receiver has already deleted it, this pointer
    // is null and the delete below is skipped; if the page has a parent, that parent owns it.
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
    // Looks only in the current rail, so buttons of a replaced rail that still awaits deletion are
    // not found under the same names.
    return m_rail ? m_rail->findChild<DesktopRailButton *>(key) : nullptr;
}

DesktopRailButton *AppDrawer::settingsButton() const
{
    return button(kSettingsKey);
}

// Reduces the session to the two facts that shape the rail. A user with one organisation gives
// {true, false}; joining a second gives {true, true} when a factory is set, so the rail is
// rebuilt. Signed out, both are false.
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
    // Recorded first: the menu step below reads it, and the next session signal is compared with
    // it.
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
    // Cleared because the weak pointer would go on naming the old menu until that is destroyed,
    // even when the new rail has none.
    m_organizationMenu = nullptr;
    if (m_shape->organizationMenu)
        m_organizationMenu = m_organizationMenuFactory(*m_session, m_actions.returnToChat, this);
    m_rail = new DesktopNavigationRail(items, settings, m_organizationMenu, this);
    layout()->addWidget(m_rail);
    m_rail->show();
}

// Computes the entries afresh but applies only their selected flag. The buttons stay, so nothing
// is deleted when a click on one of them leads here.
void AppDrawer::refreshSelection()
{
    for (const Entry &entry : navigation()) {
        if (DesktopRailButton *rail = button(entry.key))
            rail->setSelected(entry.selected);
    }
    if (DesktopRailButton *settings = settingsButton())
        settings->setSelected(m_destination == DesktopRailDestination::settings);
}
