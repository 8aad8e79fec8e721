#pragma once

#include "core/app_version_info.h"
#include "core/shared_task.h"
#include "platform/navigation/settings_page_builders.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class AuthSessionController;
class ChatService;
class LiveKitSessionService;
class QWidget;
class VantleAppearanceController;

// Everything the root hands to the chat shell: the services it borrows, the openers of the
// areas (each pushes its page on the content navigator) and the appearance choices.
struct ChatShellInputs
{
    using Opener = std::function<void()>;

    AuthSessionController *session = nullptr;
    ChatService *chatService = nullptr;
    LiveKitSessionService *liveKitSessionService = nullptr;

    Opener openLogin;
    Opener openRegister;
    Opener openMarketplace;
    Opener openStudio;
    Opener openImage;
    Opener openVideo;
    Opener openStorage;
    Opener openAiDevelopment;

    Opener openBilling;
    Opener openBalanceRequired;
    Opener openReferral;
    Opener openDashboard;
    Opener openUsage;
    Opener openDeveloper;
    Opener openDeveloperDocs;
    Opener openMemberQuotas;
    Opener openAuditLog;
    Opener openPermissions;
    Opener openAccountDeletion;

    SettingsPageBuilders settingsBuilders;

    // The theme and language choices the settings show and change.
    VantleAppearanceController *appearance = nullptr;
    // The settings panel of a signed-in user, made under parent.
    std::function<QWidget *(QWidget *parent)> signedInSettingsPage;
    // The organisation menu of the rail; returnToChat is the shell's way back to the chat.
    std::function<QWidget *(AuthSessionController &session, std::function<bool()> returnToChat,
                            QWidget *parent)>
        organizationMenu;

    // The link printed on a shared conversation image.
    std::function<QCoro::Task<QString>()> referralAddressLoader;
    SharedTask<AppVersionInfo> versionInfo;
};
