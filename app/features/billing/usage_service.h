#pragma once

class ApiClient;

// The client of the organisation's usage figures. Created once by the root; pages borrow it.
class UsageService
{
public:
    explicit UsageService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
