#include "features/account/org_management_service.h"

OrgManagementService::OrgManagementService(ApiClient &apiClient) : m_apiClient(apiClient)
{}
