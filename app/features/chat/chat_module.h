#pragma once

#include "features/chat/chat_page_inputs.h"

#include "platform/navigation/app_module.h"

#include <memory>

class ChatSendShortcut;
class ChatService;
class HttpClient;
class PhotoLibrary;
class LiveKitSessionService;
class QWidget;

// Conversations: the chat and live-voice services the shell's home shows.
class ChatModule : public AppModule
{
public:
    ChatModule(AppServices &services, AppAreaRegistry &registry);
    ~ChatModule() override;

    ChatService &chat() const { return *m_chat; }
    LiveKitSessionService &liveKit() const { return *m_liveKit; }
    ChatSendShortcut &sendShortcut() const { return *m_sendShortcut; }
    // The conversation screen for the shell's chat area ("chat-page", its key() the
    // inputs' key); the chat service and the send shortcut are this module's when the
    // inputs name none.
    QWidget *createPage(ChatPageInputs inputs, QWidget *parent = nullptr) const;

private:
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<LiveKitSessionService> m_liveKit;
    std::unique_ptr<ChatSendShortcut> m_sendShortcut;
    QString m_providerIconHost;
    // Plain GETs of answer images, apart from the service API client.
    std::unique_ptr<HttpClient> m_plainHttp;
    const PhotoLibrary *m_photoLibrary = nullptr;
};
