#include "features/developer/api_key_service.h"

ApiKeyService::ApiKeyService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
