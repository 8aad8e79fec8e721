/*
 * Keeps a reference to the API client, which must outlive the service.
 */
#include "features/studio/studio_service.h"

StudioService::StudioService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
