// The pages the chat module builds, here beside them: the module's own folder stays below
// the page folder.
#include "features/chat/chat_module.h"

#include "features/chat/page/chat_page.h"
#include "features/chat/voice/voice_conversation_page.h"

#include "platform/speech/system_chat_speech_input.h"

// Fills in from the module whatever the caller left unset, so a caller can replace single
// services. The page receives plain pointers and a callback that captures the module, so the
// module must outlive the page.
QWidget *ChatModule::createPage(ChatPageInputs inputs, QWidget *parent) const
{
    if (!inputs.chatService)
        inputs.chatService = m_chat.get();
    if (!inputs.sendShortcut)
        inputs.sendShortcut = m_sendShortcut.get();
    if (!inputs.speechInputFactory)
        inputs.speechInputFactory = [] {
            return std::make_unique<SystemChatSpeechInput>();
        };
    if (!inputs.plainHttp)
        inputs.plainHttp = m_plainHttp.get();
    if (!inputs.photoLibrary)
        inputs.photoLibrary = m_photoLibrary;
    if (!inputs.cameraBackend)
        inputs.cameraBackend = m_cameraBackend.get();
    if (!inputs.voiceConversationPageBuilder)
        inputs.voiceConversationPageBuilder = [this](VoiceConversationRequest request) {
            // The request is moved on, as it is used for one controller.
            return createVoiceConversationPage(std::move(request));
        };
    if (inputs.providerIconHost.isEmpty())
        inputs.providerIconHost = m_providerIconHost;
    return new ChatPage(std::move(inputs), parent);
}

// Each request gets a controller of its own. The page is made without a parent; the chat page's
// voice hook pushes it on the navigator.
QWidget *ChatModule::createVoiceConversationPage(VoiceConversationRequest request) const
{
    return new VoiceConversationPage(m_voiceControllerFactory(std::move(request)));
}
