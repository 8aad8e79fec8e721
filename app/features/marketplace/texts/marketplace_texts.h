/*
 * Offers the marketplace's texts as const getters on top of AreaTexts. An object is made over a
 * given AppStrings, as the status texts do, through of(context), as the state views do, or through
 * forLocale(). The getters without arguments get their bodies from the .inc list expanded in the
 * .cpp, and the two that take a value are written out there.
 */
#pragma once

#include "core/strings/area_texts.h"

// The app marketplace: its texts (marketplace_texts.inc), in the language of the nearest
// AppStringsScope; the desktop apps panel's in the language of the system locale.
class MarketplaceTexts : public AreaTexts<MarketplaceTexts>
{
public:
    using AreaTexts::AreaTexts;

    // In the language of QLocale(): the desktop apps panel follows the locale, not the table
    // in force.
    static MarketplaceTexts forLocale();

    // The names from here on must match those in the .inc list. An entry without a declaration
    // here does not compile, and a declaration without a body fails at link time once something
    // calls it.
    QString marketplaceRailLabel() const;
    QString lineupPreviousPage() const;
    QString lineupNextPage() const;
    QString desktopCategoryDefault() const;
    QString desktopPillWorking() const;
    QString desktopPillDownloading() const;
    QString desktopPillInstalled() const;
    QString desktopPillReady() const;
    QString desktopHintDiskImage() const;
    QString desktopHintInstaller() const;
    QString desktopActionOpen() const;
    QString desktopActionWorking() const;
    QString desktopActionDownloading() const;
    QString desktopActionReopenInstaller() const;
    QString desktopActionContinueInstallation() const;
    QString desktopChooseDownload() const;
    QString desktopNoCompatibleInstallers() const;
    QString desktopFailureOpen() const;
    QString desktopFailureInstall() const;
    QString desktopFailureTimeout() const;
    QString desktopFailureConnection() const;
    QString desktopFailureDownload() const;
    QString desktopDownloadAndInstall() const;
    QString desktopLatest() const;
    QString desktopVersionHistory() const;
    QString desktopNoInstallersForVersion() const;
    QString desktopFilterInstalled() const;
    QString desktopDownloadManager() const;
    QString desktopCheckAgain() const;
    QString desktopLoadingDownloads() const;
    QString desktopDeleteFailed() const;
    QString desktopDownloadsFailed() const;
    QString desktopNoDownloads() const;
    QString desktopUnknownApp() const;
    QString desktopDeleteInstaller() const;
    QString desktopConnecting() const;
    QString desktopVerifying() const;
    QString desktopCancelDownload() const;
    QString desktopLoadingApps() const;
    QString desktopDiskImageOpened() const;
    QString desktopInstallerOpened() const;
    QString pageHero() const;
    QString metricCatalog() const;
    QString metricRunning() const;
    QString metricManaged() const;
    QString searchHint() const;
    QString searchClear() const;
    QString tabAll() const;
    QString tabDesktop() const;
    QString tabApps() const;
    QString tabWorkflows() const;
    // Also the label of a card's primary button when that is PrimaryLabel::appDetails.
    QString appDetails() const;
    QString manageApp() const;
    // The status getters are chosen by MarketplaceStatusTexts::status(), with statusAvailable as
    // its fallback.
    QString statusStarting() const;
    QString statusYourApp() const;
    QString statusSubscribed() const;
    QString statusAlwaysOnline() const;
    QString statusRunning() const;
    QString statusPaused() const;
    // Serves two places: the card's status and the primary button while the app is activating.
    QString statusActivating() const;
    QString statusAvailable() const;
    QString primaryOpenApp() const;
    QString primarySubscribe() const;
    // Used for the primary button and for the resume entry of the card's menu, so the wording has
    // to suit both.
    QString primaryResumeApp() const;
    QString primaryRetryInstall() const;
    QString primaryComingSoon() const;
    QString primaryInstallApp() const;
    QString menuPause() const;
    // The text for MenuAction::upgrade; the enum and the getter use different words for the same
    // entry.
    QString menuUpdate() const;
    QString menuAutoPause() const;
    QString menuUninstall() const;
    QString pricingPayAsYouGo() const;
    QString detailsCapabilities() const;
    // emptyState() shows this one when apps exist but none match, and emptyCatalog otherwise.
    QString emptyFiltered() const;
    QString emptyCatalog() const;
    // Stands under the title in the login view; that title and the button's label come from
    // AppStrings instead.
    QString loginPrompt() const;
    QString desktopLoadFailed() const;
    QString desktopNotOfferedOnLinux() const;
    QString desktopNoneInstalled() const;
    QString marketplaceUnavailable() const;
    QString installNoFee() const;
    QString installNoCompatibleModel() const;
    QString keyTitle() const;
    QString keyWarning() const;
    QString keyCopy() const;
    QString keyCopied() const;
    QString usagePricing() const;
    QString usagePaid() const;
    QString usageFree() const;
    QString usageFreeUsage() const;
    QString usageCalls() const;
    QString usageCharged() const;
    QString manageUnsubscribe() const;
    QString manageRotateKey() const;
    QString subscribeTitle() const;
    QString subscribeText() const;
    QString uninstallTitle() const;
    QString uninstallText() const;
    QString launchRefused() const;
    // Formatted values: a percentage or a size with one decimal.
    QString desktopDownloadingPercent(const QString &value) const;
    // The value arrives as text, so digits and decimal sign are settled by the caller.
    QString desktopSizeMegabytes(const QString &value) const;
};
