#pragma once

#include "core/app_version_info.h"
#include "core/shared_task.h"
#include "features/chat/chat_page_inputs.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class AppAreaRegistry;
class AppClock;
class AppRouter;
class AuthSessionController;
class ChatService;
class LiveKitSessionService;
class QWidget;
class VantleAppearanceController;

// Everything the root hands to the chat shell: the services it borrows, the areas of the rail
// with the router that opens them, and the appearance choices.
struct ChatShellInputs
{
    AuthSessionController *session = nullptr;
    ChatService *chatService = nullptr;
    LiveKitSessionService *liveKitSessionService = nullptr;
    // The time of the shell's debounce and of its history's day labels; none is Qt's.
    AppClock *clock = nullptr;

    // The areas of the rail and their opener (both outlive the shell).
    const AppAreaRegistry *areas = nullptr;
    AppRouter *router = nullptr;

    // The theme and language choices the settings show and change.
    VantleAppearanceController *appearance = nullptr;
    // The settings panel of a signed-in user, made under parent.
    std::function<QWidget *(QWidget *parent)> signedInSettingsPage;
    // The organisation menu of the rail; returnToChat is the shell's way back to the chat.
    std::function<QWidget *(
        AuthSessionController &session, std::function<bool()> returnToChat, QWidget *parent)>
        organizationMenu;

    // Builds the conversation screen of the chat area; none shows an empty area.
    std::function<QWidget *(ChatPageInputs inputs)> chatPage;
    // Builds the live voice conversation page the chat page opens.
    std::function<QWidget *(VoiceConversationRequest request)> voiceConversationPageBuilder;
    // The link printed on a shared conversation image.
    std::function<QCoro::Task<QString>()> referralAddressLoader;
    SharedTask<AppVersionInfo> versionInfo;
};
