#include "features/chat/chat_module.h"

#include "core/app_config.h"
#include "core/app_services.h"
#include "core/build_settings.h"
#include "core/http/api_transport.h"
#include "features/chat/chat_send_shortcut.h"
#include "features/chat/chat_service.h"
#include "features/chat/live_kit_session_service.h"

ChatModule::ChatModule(AppServices &services, AppAreaRegistry &)
    : m_chat(std::make_unique<ChatService>(services.api, services.clock))
    , m_liveKit(std::make_unique<LiveKitSessionService>(services.api))
    , m_sendShortcut(std::make_unique<ChatSendShortcut>(&services.preferences))
    , m_providerIconHost(
          BuildSettings::environmentValues(services.config.environment).providerIconHost)
    , m_plainHttp(createApiTransport())
    , m_photoLibrary(services.photoLibrary)
{}

ChatModule::~ChatModule()
{
    // Requests still running end before the client goes.
    m_plainHttp->close(true);
}
