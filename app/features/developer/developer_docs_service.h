#pragma once

class ApiClient;

// The client of the developer documentation index. Created once by the root; pages borrow it.
class DeveloperDocsService
{
public:
    explicit DeveloperDocsService(ApiClient &apiClient);

private:
    ApiClient &m_apiClient;
};
