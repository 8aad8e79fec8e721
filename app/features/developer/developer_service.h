#pragma once

class ApiClient;

// The client of the developer platform's account data. Created once by the root; pages borrow it.
class DeveloperService
{
public:
    explicit DeveloperService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
