#pragma once

#include "platform/navigation/app_module.h"

#include <memory>

class ChatService;
class LiveKitSessionService;

// Conversations: the chat and live-voice services the shell's home shows.
class ChatModule : public AppModule
{
public:
    ChatModule(AppServices &services, AppAreaRegistry &registry);
    ~ChatModule() override;

    ChatService &chat() const { return *m_chat; }
    LiveKitSessionService &liveKit() const { return *m_liveKit; }

private:
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<LiveKitSessionService> m_liveKit;
};
