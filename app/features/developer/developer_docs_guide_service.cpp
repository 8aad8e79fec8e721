#include "features/developer/developer_docs_guide_service.h"

DeveloperDocsGuideService::DeveloperDocsGuideService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
