#pragma once

#include "core/app_version_info.h"
#include "core/shared_task.h"
#include "platform/controls/select_gallery_image.h"
#include "platform/navigation/settings_page_builders.h"
#include "shell/settings_cache_access.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AuthSessionController;
class QWidget;
class VantleAppearanceController;

// What the signed-in settings take from the root besides the session controller.
struct DrawerSettingsInputs
{
    using Opener = std::function<void()>;
    // The page of a legal document ("terms" or "privacy"); the caller takes ownership.
    using LegalDocumentBuilder =
        std::function<QWidget *(AuthSessionController &session, const QString &documentKey)>;

    // The details of the two-pane form (help, billing, dashboard, usage, developer, member
    // quotas, audit log, referral, account deletion).
    SettingsPageBuilders builders;
    // Opens a destination's page from the single list, through the root.
    std::function<void(SettingsDestination destination)> open;
    // Whether the signed-in user may see a destination's row; the roles' rules when empty.
    std::function<bool(SettingsDestination destination)> allows;
    // The shell's sign-out; the settings page closes first.
    Opener signOut;
    // Theme and language: the values shown and the setters. Must outlive the page.
    QPointer<VantleAppearanceController> appearance;
    // The version label shows nothing without a task.
    SharedTask<AppVersionInfo> versionInfo;
    // No cache figures when unset.
    std::optional<SettingsCacheAccess> cache;
    // The avatar picker; the platform's file dialog when empty.
    ImageSelector imageSelector;
    // A placeholder page when empty.
    LegalDocumentBuilder legalDocumentPage;
};
