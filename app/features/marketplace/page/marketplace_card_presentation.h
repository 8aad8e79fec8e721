#pragma once

#include "features/marketplace/catalog/marketplace_app.h"

#include <QList>

// What a catalogue card shows for its app, worked out apart from the widget: the status
// chip, the primary button and the trailing control with its menu.
namespace MarketplaceCardPresentation {

enum class StatusIcon { spinner, check, status, pause, download };
enum class Tone { tertiary, secondary, primary, muted };
enum class Status {
    starting,
    yourApp,
    subscribed,
    alwaysOnline,
    running,
    paused,
    activating,
    available
};
enum class PrimaryLabel {
    openApp,
    subscribe,
    appDetails,
    resumeApp,
    retryInstall,
    activating,
    comingSoon,
    installApp
};
enum class PrimaryIcon { open, plus, info, play, refresh, spinner, download };
enum class Trailing { manage, privateMenu, details };
enum class MenuAction { pause, resume, upgrade, autoPause, uninstall };

struct StatusPresentation
{
    Status status;
    StatusIcon icon;
    Tone tone;
    bool operator==(const StatusPresentation &) const = default;
};

struct MenuEntry
{
    MenuAction action;
    // For autoPause: whether it shows a check mark.
    bool checked = false;
    bool operator==(const MenuEntry &) const = default;
};

StatusPresentation statusOf(const MarketplaceApp &app, bool starting);
PrimaryLabel primaryLabel(const MarketplaceApp &app);
PrimaryIcon primaryIcon(const MarketplaceApp &app);
bool primaryDisabled(const MarketplaceApp &app, bool busy, bool starting);
// hasManage: the page gives a manage action (an active subscription).
Trailing trailing(const MarketplaceApp &app, bool hasManage);
QList<MenuEntry> menuEntries(const MarketplaceApp &app);

} // namespace MarketplaceCardPresentation
