#pragma once

class ApiClient;

// The client of the organisation's dashboard summary. Created once by the root; pages borrow it.
class DashboardService
{
public:
    explicit DashboardService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
