#include "features/developer/developer_docs_service.h"

DeveloperDocsService::DeveloperDocsService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
