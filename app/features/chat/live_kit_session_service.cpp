/*
 * Binds the service to an ApiClient held by reference, which must outlive it.
 */
#include "features/chat/live_kit_session_service.h"

LiveKitSessionService::LiveKitSessionService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
