#pragma once

#include "core/app_version_info.h"
#include "core/shared_task.h"
#include "platform/controls/shell_glyphs.h"
#include "platform/navigation/app_route.h"
#include "platform/navigation/desktop_rail_destination.h"
#include "platform/scope_follower.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppAreaRegistry;
class AuthSessionController;
class DesktopNavigationRail;
class DesktopRailButton;
class VantleAppearanceController;

// The shell's navigation: the rail with one button per area, the organisation menu of a user
// with several memberships, and the settings button at the foot. It keeps no state of its
// own: the entries follow the session controller, the highlight follows what the shell
// pushes in (the chat highlight and the rail destination of the content navigator).
class AppDrawer : public QWidget
{
    Q_OBJECT

public:
    using Action = std::function<void()>;
    // Called with the settings route; pushes it unless a settings route is open already. A
    // route it neither pushes nor keeps is deleted when it returns.
    using OpenSettings = std::function<void(AppRoute route)>;
    // Back to the chat home; false when an open page refused to close.
    using ReturnToChat = std::function<bool()>;
    using OrganizationMenuFactory = std::function<QWidget *(
        AuthSessionController &session, ReturnToChat returnToChat, QWidget *parent)>;
    // The settings page of a signed-in user, made under parent.
    using SettingsPageBuilder = std::function<QWidget *(QWidget *parent)>;

    // Opens an area's page from the rail, by area id.
    using OpenArea = std::function<void(const QString &areaId)>;

    struct Actions
    {
        Action newChat;
        OpenArea openArea;
        // Without it the settings route goes on the nearest navigator.
        OpenSettings openSettings;
        ReturnToChat returnToChat;
    };

    struct SettingsInputs
    {
        SettingsPageBuilder signedInPage;
        // The version label of the signed-out settings shows nothing without a task.
        SharedTask<AppVersionInfo> versionInfo;
    };

    // One navigation entry: what its rail button shows and does.
    struct Entry
    {
        QString key; // the button's objectName
        ShellGlyphs::Glyph glyph;
        QString label;
        Action action;
        bool selected = false;
    };

    // session, appearance and areas must outlive the drawer and its settings pages; the rail's
    // entries are the areas' rail places. Without a factory the rail has no organisation menu.
    AppDrawer(AuthSessionController &session,
              VantleAppearanceController &appearance,
              const AppAreaRegistry &areas,
              Actions actions,
              SettingsInputs settings,
              OrganizationMenuFactory organizationMenu = {},
              QWidget *parent = nullptr);
    ~AppDrawer() override;

    void setChatHighlighted(bool highlighted);
    bool chatHighlighted() const { return m_chatHighlighted; }
    void setCurrentDestination(std::optional<DesktopRailDestination> destination);
    const std::optional<DesktopRailDestination> &currentDestination() const
    {
        return m_destination;
    }

    // The entries above the foot, top to bottom, for the user now signed in (or not).
    QList<Entry> navigation() const;
    // The settings button's action: builds the settings route and hands it over.
    void openSettings();

    DesktopNavigationRail *rail() const { return m_rail; }
    DesktopRailButton *button(const QString &key) const;
    DesktopRailButton *settingsButton() const;
    // Null when the rail has none.
    QWidget *organizationMenu() const { return m_organizationMenu; }

private:
    struct Shape
    {
        bool signedIn = false;
        bool organizationMenu = false;
        bool operator==(const Shape &) const = default;
    };

    Shape currentShape() const;
    void rebuild();
    void refreshSelection();
    Action areaAction(const QString &areaId) const;

    QPointer<AuthSessionController> m_session;
    QPointer<VantleAppearanceController> m_appearance;
    const AppAreaRegistry &m_areas;
    Actions m_actions;
    SettingsInputs m_settings;
    OrganizationMenuFactory m_organizationMenuFactory;
    bool m_chatHighlighted = false;
    std::optional<DesktopRailDestination> m_destination;
    std::optional<Shape> m_shape;
    QPointer<DesktopNavigationRail> m_rail;
    QPointer<QWidget> m_organizationMenu;
    // Labels and icons come from the scopes the drawer sits in; the drawer may be built before
    // it is placed in the window.
    ScopeFollower m_scopes{
        this, ScopeFollower::both([this] { rebuild(); }), {.onlyOnChange = true}};
};
