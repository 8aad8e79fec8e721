#pragma once

class ApiClient;

// The client of organisation members, quotas and the audit log. Created once by the root; pages
// borrow it.
class OrgManagementService
{
public:
    explicit OrgManagementService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
