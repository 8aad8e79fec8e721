#pragma once

class ApiClient;

// The client of the developer platform's account data. Created once by the root; pages borrow it.
class DeveloperService
{
public:
    explicit DeveloperService(ApiClient &apiClient);

    ApiClient &apiClient() const { return m_apiClient; }

private:
    ApiClient &m_apiClient;
};
