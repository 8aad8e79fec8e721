/*
 * Turns the enums of a card's presentation into words from the given string table. Each function
 * wraps the table in MarketplaceTexts and picks a getter by switch. One enumerator per switch
 * breaks out to the return at the end, which also covers a value outside the enum. With no default
 * label, a compiler that warns about unhandled enumerators can point out a newly added one.
 */
#include "features/marketplace/page/marketplace_status_texts.h"

#include "features/marketplace/texts/marketplace_texts.h"

namespace MarketplaceStatusTexts {

using namespace MarketplaceCardPresentation;

QString status(Status status, const AppStrings &strings)
{
    const MarketplaceTexts texts(strings);
    switch (status) {
    case Status::starting:
        return texts.statusStarting();
    case Status::yourApp:
        return texts.statusYourApp();
    case Status::subscribed:
        return texts.statusSubscribed();
    case Status::alwaysOnline:
        return texts.statusAlwaysOnline();
    case Status::running:
        return texts.statusRunning();
    case Status::paused:
        return texts.statusPaused();
    case Status::activating:
        return texts.statusActivating();
    case Status::available:
        break;
    }
    return texts.statusAvailable();
}

QString primary(PrimaryLabel label, const AppStrings &strings)
{
    const MarketplaceTexts texts(strings);
    switch (label) {
    case PrimaryLabel::openApp:
        return texts.primaryOpenApp();
    case PrimaryLabel::subscribe:
        return texts.primarySubscribe();
    case PrimaryLabel::appDetails:
        return texts.appDetails();
    case PrimaryLabel::resumeApp:
        return texts.primaryResumeApp();
    case PrimaryLabel::retryInstall:
        return texts.primaryRetryInstall();
    // Borrows the status wording, so the button and the status of an activating app read the same.
    case PrimaryLabel::activating:
        return texts.statusActivating();
    case PrimaryLabel::comingSoon:
        return texts.primaryComingSoon();
    case PrimaryLabel::installApp:
        break;
    }
    return texts.primaryInstallApp();
}

QString menu(MenuAction action, const AppStrings &strings)
{
    const MarketplaceTexts texts(strings);
    switch (action) {
    case MenuAction::pause:
        return texts.menuPause();
    // Shares its text with the primary button's resumeApp; a change of that wording shows in both
    // places.
    case MenuAction::resume:
        return texts.primaryResumeApp();
    case MenuAction::upgrade:
        return texts.menuUpdate();
    case MenuAction::autoPause:
        return texts.menuAutoPause();
    case MenuAction::uninstall:
        break;
    }
    return texts.menuUninstall();
}

} // namespace MarketplaceStatusTexts
