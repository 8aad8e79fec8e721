#pragma once

#include "core/strings/area_texts.h"

// The texts of the application's frame (shell_texts.inc), in the language of the nearest
// AppStringsScope: ShellTexts::of(widget).searchChatsHint().
class ShellTexts : public AreaTexts<ShellTexts>
{
public:
    using AreaTexts::AreaTexts;

    // Rail, drawer and conversation history
    QString appearanceLabel() const;
    QString brandTitle() const;
    QString searchChatsHint() const;
    QString noMatchingChatsLabel() const;

    // Settings destinations and areas not in this build yet
    QString settingsBillingLabel() const;
    QString settingsAccountLabel() const;
    QString settingsRewardsLabel() const;
    QString settingsCacheLabel() const;
    QString settingsDataSharingLabel() const;

    // Cache settings
    QString cacheDetailTitle() const;
    QString clearingCacheLabel() const;
    QString calculatingCacheUsage() const;
    QString cacheUsageUnavailable() const;
    QString clearCacheTitle() const;
    QString clearCacheMessage() const;
    QString clearCacheCancelLabel() const;
    QString clearCacheConfirmLabel() const;
    QString cacheClearedMessage() const;
    QString cacheClearFailed() const;
};
