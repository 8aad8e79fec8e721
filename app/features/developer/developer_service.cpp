#include "features/developer/developer_service.h"

DeveloperService::DeveloperService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
