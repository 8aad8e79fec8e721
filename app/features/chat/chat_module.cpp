/*
 * Builds and owns what the conversation screens run on: the chat and voice services, the send
 * shortcut, an HTTP client of its own and the camera backend. Which camera and which voice client
 * are used is settled while the module is constructed. The voice factory made here refers to the
 * module's LiveKit service and the application's clock, so both must outlive its calls and the
 * controllers it makes.
 */
#include "features/chat/chat_module.h"

#include "core/app_clock.h"
#include "core/app_config.h"
#include "core/app_services.h"
#include "core/build_settings.h"
#include "core/http/api_transport.h"
#include "features/chat/chat_send_shortcut.h"
#include "features/chat/chat_service.h"
#include "features/chat/voice/live_kit_session_service.h"

#include "features/chat/voice/live_kit_voice_conversation_controller.h"

#include "platform/camera/fake_camera_backend.h"
#include "platform/voice/scripted_voice_room_client.h"
#include "platform/voice/web_rtc_voice_room_client.h"

namespace {

// Development builds can try the scanner on a machine without a camera.
std::unique_ptr<CameraBackend> chooseCameraBackend(const AppConfig &config)
{
    // Outside the dev environment the variable is not even read, so it cannot switch a release to
    // the fake camera.
    if (config.environment == AppEnvironment::dev &&
        qEnvironmentVariable("KESTRIN_FAKE_CAMERA") == u"1")
        return std::make_unique<FakeCameraBackend>();
    return CameraBackend::createSystem();
}

// Calls run on the web engine's WebRTC; development builds can play a canned call instead.
ChatModule::VoiceControllerFactory defaultVoiceControllerFactory(LiveKitSessionService &service,
                                                                 AppServices &services)
{
    // The closure gets the clock's address and copies of the settings instead of the services
    // object. The canned choice is therefore fixed here; changing the variable later has no
    // effect.
    AppClock *clock = &services.clock;
    const bool canned = services.config.environment == AppEnvironment::dev &&
                        qEnvironmentVariable("KESTRIN_CANNED_VOICE") == u"1";
    const QString returnScheme = services.config.stripeReturnScheme;
    return [&service, clock, canned, returnScheme](VoiceConversationRequest request) {
        // Made anew in each call, so two conversations do not share a room client.
        std::shared_ptr<VoiceRoomClient> client;
        if (canned) {
            client = std::make_shared<ScriptedVoiceRoomClient>(
                [clock](ScriptedVoiceAgentSession &session) {
                    ScriptedVoiceRoomClient::playCannedCall(session, *clock);
                });
        } else {
            client = std::make_shared<WebRtcVoiceRoomClient>(returnScheme);
        }
        return createLiveKitVoiceConversationController(
            service, std::move(client), *clock, std::move(request));
    };
}

} // namespace

// Members are initialised in the order the class declares them. The voice factory dereferences
// m_liveKit, so that member has to stay declared before it.
ChatModule::ChatModule(AppServices &services, AppAreaRegistry &)
    : m_chat(std::make_unique<ChatService>(services.api, services.clock))
    , m_liveKit(std::make_unique<LiveKitSessionService>(services.api))
    , m_sendShortcut(std::make_unique<ChatSendShortcut>(&services.preferences))
    , m_providerIconHost(
          BuildSettings::environmentValues(services.config.environment).providerIconHost)
    , m_plainHttp(createApiTransport())
    , m_photoLibrary(services.photoLibrary)
    , m_cameraBackend(chooseCameraBackend(services.config))
    , m_voiceControllerFactory(defaultVoiceControllerFactory(*m_liveKit, services))
{}

void ChatModule::setVoiceControllerFactory(VoiceControllerFactory factory)
{
    m_voiceControllerFactory = std::move(factory);
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
// The body runs before any member is destroyed.
ChatModule::~ChatModule()
{
    // Requests still running end before the client goes.
    m_plainHttp->close(true);
}
