#pragma once

#include "features/chat/voice/voice_conversation_request.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppClock;
class CameraBackend;
class AuthSessionController;
class ChatSendShortcut;
class ChatService;
class ChatSpeechInput;
class HttpClient;
class PhotoLibrary;
class QWidget;

// What the shell hands the conversation screen. The services and the clock outlive it.
struct ChatPageInputs
{
    AuthSessionController *session = nullptr;
    ChatService *chatService = nullptr;
    // Which key sends; the module's when none.
    ChatSendShortcut *sendShortcut = nullptr;
    // The throttle of stream updates; none is Qt's.
    AppClock *clock = nullptr;
    std::function<void()> openLogin;
    std::function<void()> openRegister;
    // Billing, with its notice that a balance is required.
    std::function<void()> openBilling;
    // Asks the shell to reload the conversation history (it debounces).
    std::function<void()> conversationChanged;
    // Makes the page's dictation input once, when the page is made; none: no dictation.
    std::function<std::unique_ptr<ChatSpeechInput>()> speechInputFactory;
    // Where the provider logos of the model picker come from (scheme and host).
    QString providerIconHost;
    // None for a new conversation.
    std::optional<QString> sessionId;
    // The shell's key of the page: a new key is a fresh page.
    QString key;

    // The link a conversation share image leads to (the user's referral link).
    std::function<QCoro::Task<QString>()> loadShareUrl;
    // Where saved images and run media go; none refuses saving as a denied library.
    const PhotoLibrary *photoLibrary = nullptr;
    // Plain GETs of answer images, without the service's headers; none refuses them.
    HttpClient *plainHttp = nullptr;
    // The object scanner's cameras; the module's when none.
    CameraBackend *cameraBackend = nullptr;
    // Builds the live voice conversation page; the module's when none.
    std::function<QWidget *(VoiceConversationRequest request)> voiceConversationPageBuilder;
};
