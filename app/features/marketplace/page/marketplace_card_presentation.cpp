/*
 * Turns an app's state into the choices a card displays, without keeping any state of its own.
 * Shared apps are judged by publisher and subscription, other apps by their private deployment
 * when they have one. The functions are separate views of the same app, so a new deployment status
 * has to be considered in each switch over it. The primary icon is the exception: it follows from
 * the primary label.
 */
#include "features/marketplace/page/marketplace_card_presentation.h"

namespace MarketplaceCardPresentation {

namespace {

using PrivateStatus = MarketplacePrivateAppStatus;

bool isShared(const MarketplaceApp &app)
{
    return app.kind == MarketplaceAppKind::sharedApp;
}

} // namespace

// The first match wins: a start in progress hides any other state, and being the publisher comes
// before being a subscriber. A publisher who also subscribes therefore sees yourApp, with the
// check icon as the only sign of the subscription.
StatusPresentation statusOf(const MarketplaceApp &app, bool starting)
{
    if (starting)
        return {Status::starting, StatusIcon::spinner, Tone::tertiary};
    if (isShared(app)) {
        if (app.publisherSelf)
            return {Status::yourApp,
                    app.isSubscribed() ? StatusIcon::check : StatusIcon::status,
                    Tone::secondary};
        if (app.isSubscribed())
            return {Status::subscribed, StatusIcon::check, Tone::secondary};
        return {Status::alwaysOnline, StatusIcon::status, Tone::secondary};
    }
    if (app.privateApp) {
        switch (app.privateApp->status) {
        case PrivateStatus::ready:
            return {Status::running, StatusIcon::check, Tone::secondary};
        case PrivateStatus::paused:
            return {Status::paused, StatusIcon::pause, Tone::tertiary};
        case PrivateStatus::provisioning:
            return {Status::activating, StatusIcon::spinner, Tone::primary};
        // A failed deployment shows the same chip as one not started; the failure appears in
        // primaryLabel, as retryInstall.
        case PrivateStatus::notStarted:
        case PrivateStatus::failed:
            break;
        }
    }
    return {Status::available, StatusIcon::download, Tone::muted};
}

PrimaryLabel primaryLabel(const MarketplaceApp &app)
{
    if (isShared(app))
        return app.publisherSelf || app.isSubscribed() ? PrimaryLabel::openApp
                                                       : PrimaryLabel::subscribe;
    if (!app.privateApp)
        return PrimaryLabel::appDetails;
    switch (app.privateApp->status) {
    case PrivateStatus::ready:
        return PrimaryLabel::openApp;
    case PrivateStatus::paused:
        return PrimaryLabel::resumeApp;
    case PrivateStatus::failed:
        return PrimaryLabel::retryInstall;
    case PrivateStatus::provisioning:
        return PrimaryLabel::activating;
    case PrivateStatus::notStarted:
        break;
    }
    // The access reason is read only for an app not yet started; a paused or failed one keeps its
    // own label even when the reason is "coming_soon".
    return app.privateApp->access.reason == u"coming_soon" ? PrimaryLabel::comingSoon
                                                           : PrimaryLabel::installApp;
}

// Derived from the label rather than the app, so that the button's text and icon cannot disagree.
PrimaryIcon primaryIcon(const MarketplaceApp &app)
{
    switch (primaryLabel(app)) {
    case PrimaryLabel::openApp:
        return PrimaryIcon::open;
    case PrimaryLabel::subscribe:
        return PrimaryIcon::plus;
    case PrimaryLabel::appDetails:
        return PrimaryIcon::info;
    case PrimaryLabel::resumeApp:
        return PrimaryIcon::play;
    case PrimaryLabel::retryInstall:
        return PrimaryIcon::refresh;
    case PrimaryLabel::activating:
        return PrimaryIcon::spinner;
    case PrimaryLabel::comingSoon:
    case PrimaryLabel::installApp:
        break;
    }
    return PrimaryIcon::download;
}

// A running action or start blocks the button whatever the app's state. Without a private
// deployment it is otherwise enabled, as it is for ready, paused and failed ones.
bool primaryDisabled(const MarketplaceApp &app, bool busy, bool starting)
{
    if (busy || starting)
        return true;
    if (!app.privateApp)
        return false;
    switch (app.privateApp->status) {
    case PrivateStatus::provisioning:
        return true;
    case PrivateStatus::notStarted:
        // Both permissions are needed: canActivate alone does not enable an install which the
        // access rules refuse.
        return !(app.privateApp->canActivate && app.privateApp->access.installable);
    case PrivateStatus::ready:
    case PrivateStatus::paused:
    case PrivateStatus::failed:
        break;
    }
    return false;
}

// A manage action takes precedence over the menu. The menu needs an appSpecId as well as a ready
// or paused deployment; otherwise the card offers its details.
Trailing trailing(const MarketplaceApp &app, bool hasManage)
{
    if (hasManage)
        return Trailing::manage;
    if (app.privateApp && app.privateApp->appSpecId &&
        (app.privateApp->status == PrivateStatus::ready ||
         app.privateApp->status == PrivateStatus::paused))
        return Trailing::privateMenu;
    return Trailing::details;
}

// The order of appending is the order of the entries. A ready app with an update gives pause,
// upgrade, autoPause, uninstall; a failed one without an update gives only the last two. No
// private deployment gives an empty list.
QList<MenuEntry> menuEntries(const MarketplaceApp &app)
{
    QList<MenuEntry> entries;
    if (!app.privateApp)
        return entries;
    const MarketplacePrivateApp &deployment = *app.privateApp;
    if (deployment.status == PrivateStatus::ready)
        entries.append({MenuAction::pause});
    if (deployment.status == PrivateStatus::paused)
        entries.append({MenuAction::resume});
    if (deployment.updateAvailable)
        entries.append({MenuAction::upgrade});
    entries.append({MenuAction::autoPause, deployment.autoPauseEnabled});
    entries.append({MenuAction::uninstall});
    return entries;
}

} // namespace MarketplaceCardPresentation
