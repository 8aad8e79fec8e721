#pragma once

#include "platform/controls/shell_glyphs.h"
#include "platform/navigation/desktop_rail_destination.h"
#include "platform/navigation/settings_destination.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class AppNavigator;
class AppStrings;
class AuthSessionController;
class QWidget;

// What a page of an area is opened with: the widget it was asked from (or none, from the
// root level), the navigator it will be pushed on, and the area's own arguments.
struct AppAreaContext
{
    const QWidget *origin = nullptr;
    AppNavigator *navigator = nullptr;
    QVariantMap arguments;
};

// Who may see an area's settings row.
enum class AppAreaRights {
    anyone,
    // An admin or owner of an organisation account.
    organizationManager,
    // An admin of the current organisation or workspace.
    memberQuotaManager,
};

bool appAreaRightsAllow(AppAreaRights rights, const AuthSessionController &session);

// One area of the application as the shell sees it: how it is named, where it stands on the
// rail and in the settings panel, and how its page is made.
struct AppArea
{
    using Title = std::function<QString(const AppStrings &strings)>;
    // Makes a fresh page; the caller takes ownership.
    using PageFactory = std::function<QWidget *(const AppAreaContext &context)>;
    using Visibility = std::function<bool(const AuthSessionController &session)>;
    // Asked before an ordinary pop of a page the factory made; false keeps it, silently.
    using PopGuard = std::function<bool(const QWidget *page)>;

    struct Rail
    {
        QString key; // the button's objectName is "app-drawer-" + key
        ShellGlyphs::Glyph glyph = ShellGlyphs::Glyph::brand;
        int order = 0;
        bool signedIn = true;
        bool signedOut = false;
        // The rail's own label when it differs from the title.
        Title label;
    };

    struct Settings
    {
        SettingsDestination destination = SettingsDestination::help;
        // The place in the root's builder map.
        int order = 0;
        AppAreaRights rights = AppAreaRights::anyone;
    };

    QString id;
    Title title;
    PageFactory page;
    // The rail destination its routes carry, so the rail highlights the area.
    std::optional<DesktopRailDestination> railDestination;
    // Routes opened from a page rather than the rail carry no destination.
    bool tagsOnlyFromRail = false;
    std::optional<Rail> rail;
    std::optional<Settings> settings;
    // Empty: always visible.
    Visibility visible;
    // Empty: the page's route may always be popped.
    PopGuard allowPop;

    QString railLabel(const AppStrings &strings) const;
    bool visibleTo(const AuthSessionController &session) const;
};
